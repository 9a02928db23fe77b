/*
 * Maps C++ member types to JSON and back through FieldCodec specialisations chosen at compile
 * time. Fields::add wraps a member pointer and its codec into type-erased load and dump functions,
 * and ComponentRegistry keeps one such list with a factory under each registered name. Plain
 * values load at once, but non-null references only queue a closure in LoadContext::deferred,
 * which has to run after the objects they name exist. Until then the components being loaded and
 * the context must stay at the same addresses.
 */
#pragma once
// Component fields declared once, in one list used both to load scene data
// and to dump it (dumps also serve to copy objects for instantiate).
//
//   struct Lamp : Component {
//       float power = 1; Ref<GameObject> target;
//       static void fields(Fields& f) { f.add("power", &Lamp::power).add("target", &Lamp::target); }
//   };
//   ComponentRegistry::instance().add<Lamp>("lampScript");
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.hpp"
#include "engine/curve.hpp"
#include "engine/datetime.hpp"
#include "engine/mathutil.hpp"
#include "engine/object.hpp"

namespace engine {

using json = nlohmann::json;
// Only declared here. The full definition is included near the end, after ComponentRegistry is
// complete, and the body of pick waits for it.
class GameObject;

// Bad data in one field; the loader adds the file and object.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct LoadContext {
    // Finds an object or component by its id in the data being loaded.
    std::function<Object*(const std::string& id)> resolve;
    // Reference fields resolve once every object of the file exists.
    std::vector<std::function<void()>> deferred;
    // Changes as loading moves on, so a deferred load captures its own copy and puts it back
    // before resolving.
    std::string where;  // "object 'a/b': component 'x': field 'y'" for deferred errors
};

struct DumpContext {
    // A target missing from this map is dumped as a $handle, not as an id.
    std::unordered_map<const Object*, std::string> ids;  // objects inside the dump
};

std::string jsonTypeName(const json& j);

// Left undefined on purpose of the design: adding a field whose type has no specialisation fails
// to compile. The second parameter lets the numeric specialisations select whole families of types
// with enable_if.
template <class T, class = void>
struct FieldCodec;

// Expects the JSON value to be called j in the calling function. The message is only built when
// the condition fails.
#define ENGINE_EXPECT(cond, what) \
    if (!(cond)) throw FieldError(std::string("expected ") + (what) + ", got " + jsonTypeName(j))

template <>
struct FieldCodec<bool> {
    static void load(bool& v, const json& j, LoadContext&) {
        ENGINE_EXPECT(j.is_boolean(), "true or false");
        v = j.get<bool>();
    }
    static json dump(const bool& v, DumpContext&) { return v; }
};

// Covers every integer type except bool, which has its own codec above. JSON keeps floats,
// unsigned and signed integers apart, so each is range-checked in its own type before the cast.
// 300 for a uint8_t field throws instead of wrapping to 44.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void load(T& v, const json& j, LoadContext&) {
        // A float without a fraction counts as whole, so 3.0 loads as 3 while 3.5 is refused. NaN
        // fails too, since it never equals itself.
        ENGINE_EXPECT(j.is_number_integer() || (j.is_number_float() && j.get<double>() == std::floor(j.get<double>())),
                      "a whole number");
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d > static_cast<double>(std::numeric_limits<T>::max()))
                throw FieldError("number out of range");
            v = static_cast<T>(d);
            return;
        }
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) throw FieldError("number out of range");
            v = static_cast<T>(u);
            return;
        }
        auto s = j.get<int64_t>();
        // The s > 0 test keeps negative values out of the unsigned comparison. For an int8_t
        // field, -5 cast to uint64_t would be huge and look larger than 127.
        if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
            throw FieldError("number out of range");
        v = static_cast<T>(s);
    }
    static json dump(const T& v, DumpContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void load(T& v, const json& j, LoadContext&) {
        ENGINE_EXPECT(j.is_number(), "a number");
        double d = j.get<double>();
        // 1e308 is a finite double but no float.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            throw FieldError("number " + j.dump() + " is out of range");
        v = static_cast<T>(d);
    }
    static json dump(const T& v, DumpContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static void load(std::string& v, const json& j, LoadContext&) {
        ENGINE_EXPECT(j.is_string(), "a string");
        v = j.get<std::string>();
    }
    static json dump(const std::string& v, DumpContext&) { return v; }
};

// Positions, sizes and offsets stay within this many units: far beyond any scene, and far
// inside what the physics and the renderer can compute with.
inline constexpr float kMaxCoordinate = 1e6f;

// Each number finite as a float and, when `limit` is given, within -limit..limit.
void loadFloats(const json& j, float* out, size_t minCount, size_t maxCount, const char* what, float limit = 0);

template <>
struct FieldCodec<Vec2> {
    static void load(Vec2& v, const json& j, LoadContext&) { loadFloats(j, &v.x, 2, 2, "[x, y]", kMaxCoordinate); }
    static json dump(const Vec2& v, DumpContext&) { return json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
    static void load(Vec3& v, const json& j, LoadContext&) {
        // The third slot starts at 0 and not at v.z, so [3, 4] loads as (3, 4, 0) whatever depth
        // the field had before.
        float f[3] = {v.x, v.y, 0};
        loadFloats(j, f, 2, 3, "[x, y] or [x, y, z]", kMaxCoordinate);
        v = {f[0], f[1], f[2]};
    }
    static json dump(const Vec3& v, DumpContext&) { return json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Color> {
    // [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    static void load(Color& v, const json& j, LoadContext&);
    static json dump(const Color& v, DumpContext&) { return json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldCodec<AnimationCurve> {
    static void load(AnimationCurve& v, const json& j, LoadContext&);
    static json dump(const AnimationCurve& v, DumpContext&) {
        json out;
        to_json(out, v);
        return out;
    }
};
template <>
struct FieldCodec<DateTime> {
    static void load(DateTime& v, const json& j, LoadContext&);
    static json dump(const DateTime& v, DumpContext&) { return v.toString(); }
};

// A reference by id: the id of an object or component of the same file
// (an object id stands for its component of the field's type), or null.
Object* resolveReference(const json& j, LoadContext& ctx, bool wantObject, const std::function<Object*(Object*)>& pick,
                         const char* typeLabel);
json dumpReference(const Object* target, DumpContext& ctx);

// Holds references as ids in JSON. Null takes effect during load. Anything else waits, because the
// target may come later in the same data.
template <class T>
struct FieldCodec<Ref<T>> {
    static void load(Ref<T>& v, const json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        ENGINE_EXPECT(j.is_string() || j.is_object(), "an id or null");
        std::string where = ctx.where;
        // The closure keeps the address of v and of ctx but copies j and where. The field must not
        // move or be freed before the queue has run, and the JSON document itself may go earlier.
        ctx.deferred.push_back([&v, j, &ctx, where] {
            ctx.where = where;
            Object* o = resolveReference(j, ctx, std::is_same_v<T, GameObject>, &pick, typeid(T).name());
            // A null result, from a handle whose object is gone, leaves the reference empty.
            v = Ref<T>(static_cast<T*>(o));
        });
    }
    static json dump(const Ref<T>& v, DumpContext& ctx) { return dumpReference(v.get(), ctx); }
    static Object* pick(Object* o);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void load(std::vector<T>& v, const json& j, LoadContext& ctx) {
        ENGINE_EXPECT(j.is_array(), "a list");
        // Clearing first makes each entry start from the default value of T, so nothing from the
        // previous list shows through in fields that a codec leaves alone.
        v.clear();
        v.resize(j.size());  // sized first: deferred reference loads keep pointers into it
        std::string where = ctx.where;
        for (size_t i = 0; i < j.size(); ++i) {
            // Nested lists extend the text step by step, so a deferred reference in the second
            // inner list's first place reports "[1][0]" after the field name.
            ctx.where = where + "[" + std::to_string(i) + "]";
            try {
                FieldCodec<T>::load(v[i], j[i], ctx);
            } catch (const FieldError& e) {
                // An error thrown during load gets its index here, one prefix per level, such as
                // "[1]: [0]: expected a number, got null".
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        ctx.where = where;
    }
    static json dump(const std::vector<T>& v, DumpContext& ctx) {
        json out = json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::dump(e, ctx));
        return out;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void load(std::array<T, N>& v, const json& j, LoadContext& ctx) {
        // The length must match exactly, since a fixed array can neither grow nor mark entries as
        // absent.
        ENGINE_EXPECT(j.is_array() && j.size() == N, "a list of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i) FieldCodec<T>::load(v[i], j[i], ctx);
    }
    static json dump(const std::array<T, N>& v, DumpContext& ctx) {
        json out = json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::dump(e, ctx));
        return out;
    }
};

#undef ENGINE_EXPECT

// The fields of one component type in the order they were added. It stores no values, only
// functions that reach into a component passed to them.
class Fields {
public:
    struct Field {
        std::string name;
        std::function<void(Component&, const json&, LoadContext&)> load;
        std::function<json(const Component&, DumpContext&)> dump;
    };
    // Returns the list itself so that calls can be chained. The codec is fixed here from the
    // member's type, which is the last point where that type is known.
    template <class C, class T>
    Fields& add(std::string name, T C::*member) {
        static_assert(std::is_base_of_v<Component, C>);
        list_.push_back(Field{std::move(name),
                              [member](Component& c, const json& j, LoadContext& ctx) {
                                  // The downcast is unchecked: the component passed in must really
                                  // be a C. Pairing create and fieldsOf under the same registry
                                  // name keeps that true.
                                  FieldCodec<T>::load(static_cast<C&>(c).*member, j, ctx);
                              },
                              [member](const Component& c, DumpContext& ctx) {
                                  return FieldCodec<T>::dump(static_cast<const C&>(c).*member, ctx);
                              }});
        return *this;
    }
    const std::vector<Field>& list() const { return list_; }
    // The pointer goes into the vector, so a later add can invalidate it. With duplicate names the
    // first one added is found.
    const Field* find(std::string_view name) const;

private:
    std::vector<Field> list_;
};

class ComponentRegistry {
public:
    static ComponentRegistry& instance();

    template <class C>
    void add(const std::string& name) {
        Entry e;
        e.create = [] { return std::unique_ptr<Component>(new C()); };
        // A type without a static fields function is still registered, with an empty list.
        if constexpr (requires(Fields& f) { C::fields(f); }) C::fields(e.fields);
        // Registering a name again replaces its factory and fields. A type registered under two
        // names can be created by both, but nameOf reports the later one.
        entries_[name] = std::move(e);
        names_[std::type_index(typeid(C))] = name;
    }
    bool has(const std::string& name) const { return entries_.contains(name); }
    std::unique_ptr<Component> create(const std::string& name) const;
    const Fields* fieldsOf(const std::string& name) const;
    std::string nameOf(std::type_index type) const;

private:
    struct Entry {
        std::function<std::unique_ptr<Component>()> create;
        Fields fields;
    };
    // Map nodes do not move, so a pointer from fieldsOf stays valid while other names are added.
    std::map<std::string, Entry> entries_;
    std::unordered_map<std::type_index, std::string> names_;
};

}  // namespace engine

#include "engine/game_object.hpp"

namespace engine {
// Lets an id stand for its counterpart. A GameObject field given a component takes the object that
// owns it, and a component field given an object takes its first live component of type T. Null
// means neither fits, which resolveReference turns into an error.
template <class T>
Object* FieldCodec<Ref<T>>::pick(Object* o) {
    if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* g = dynamic_cast<GameObject*>(o)) return g;
        if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
        return nullptr;
    } else {
        if (auto* t = dynamic_cast<T*>(o)) return t;
        if (auto* g = dynamic_cast<GameObject*>(o)) return g->getComponent<T>();
        return nullptr;
    }
}
}  // namespace engine
