/*
 * Turns JSON values into field values and object references, and builds FieldError texts that
 * quote the offending value. Number lists and colours go through loadFloats. References go through
 * dumpReference when dumping and resolveReference when loading, and the two must agree on the same
 * forms: an id string or a $handle pair. The registry lookups at the end map type names to
 * factories and field lists, and answer an unknown name with null instead of throwing.
 */
#include "engine/fields.hpp"

#include <cfloat>
#include <cmath>

#include "engine/world.hpp"

namespace engine {

std::string jsonTypeName(const json& j) {
    if (j.is_string()) return "the string \"" + j.get<std::string>() + "\"";
    if (j.is_number()) return "the number " + j.dump();
    if (j.is_boolean()) return j.get<bool>() ? "true" : "false";
    return j.type_name();
}

void loadFloats(const json& j, float* out, size_t minCount, size_t maxCount, const char* what, float limit) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        throw FieldError(std::string("expected ") + what + ", got " + jsonTypeName(j));
    // A limit of 0 or less means that only the float range applies, so a finite double such as
    // 1e308 is still refused before the cast.
    const double bound = limit > 0 ? static_cast<double>(limit) : static_cast<double>(FLT_MAX);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            throw FieldError(std::string("expected ") + what + " of numbers, got " + jsonTypeName(j[i]));
        const double d = j[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > bound)
            throw FieldError(std::string("expected ") + what + " of numbers within " + json(bound).dump() +
                             ", got " + j[i].dump());
        // Entries are stored as they pass, so a bad second entry throws with out[0] already
        // overwritten. Slots past j.size() keep the caller's values.
        out[i] = static_cast<float>(d);
    }
}

void FieldCodec<Color>::load(Color& v, const json& j, LoadContext&) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [&](size_t at) -> float {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        // The size is tested first so that s[0] exists, and the digit test leaves stoi nothing to
        // fail on. "#ff8000" then loads as 1, 128/255 (about 0.502), 0 and alpha 1.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + jsonTypeName(j));
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    // The fourth slot starts at 1 so that a list of three numbers gives an opaque colour.
    float f[4] = {1, 1, 1, 1};
    loadFloats(j, f, 3, 4, "a colour [r, g, b, a]");
    v = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<AnimationCurve>::load(AnimationCurve& v, const json& j, LoadContext&) {
    try {
        // Whatever the curve parser throws is rethrown as FieldError, because the list codec
        // catches only that type when it adds the index of the bad entry.
        from_json(j, v);
    } catch (const std::exception& e) {
        throw FieldError(std::string("bad curve: ") + e.what());
    }
}

void FieldCodec<DateTime>::load(DateTime& v, const json& j, LoadContext&) {
    if (!j.is_string()) throw FieldError("expected a date-time \"YYYY-MM-DD HH:MM:SS\", got " + jsonTypeName(j));
    auto d = DateTime::parse(j.get<std::string>());
    if (!d) throw FieldError("expected a date-time \"YYYY-MM-DD HH:MM:SS\", got " + jsonTypeName(j));
    v = *d;
}

Object* resolveReference(const json& j, LoadContext& ctx, bool wantObject, const std::function<Object*(Object*)>& pick,
                         const char* typeLabel) {
    Object* target = nullptr;
    if (j.is_object() && j.contains("$handle")) {
        // A live object outside a copied tree.
        const auto& h = j["$handle"];
        target = Ref<Object>::fromRaw(h.at(0).get<uint32_t>(), h.at(1).get<uint32_t>()).get();
        // A handle whose object is gone loads as an empty reference, while an unknown id string
        // below is an error in the data.
        if (!target) return nullptr;
    } else if (j.is_string()) {
        target = ctx.resolve(j.get<std::string>());
        if (!target) throw FieldError("no object or component with id \"" + j.get<std::string>() + "\"");
    } else {
        throw FieldError("expected an id or null, got " + jsonTypeName(j));
    }
    // pick converts what was found to what the field holds, such as an object to one of its
    // components. Null here means the target exists but does not fit.
    Object* picked = pick(target);
    if (!picked)
        throw FieldError("\"" + (j.is_string() ? j.get<std::string>() : std::string("?")) + "\" is not " +
                         (wantObject ? std::string("an object") : std::string("and has no component ") + typeLabel));
    return picked;
}

json dumpReference(const Object* target, DumpContext& ctx) {
    if (!target || target->destroyed()) return nullptr;
    // Targets inside the dump are written by id, so a copy points at its own copies. Others become
    // slot and generation, which lead back to the same live object.
    if (auto it = ctx.ids.find(target); it != ctx.ids.end()) return it->second;
    return json{{"$handle", json::array({target->slot(), target->generation()})}};
}

const Fields::Field* Fields::find(std::string_view name) const {
    for (const auto& f : list_)
        if (f.name == name) return &f;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::instance() {
    // Built on the first call, so code that registers types during static initialisation can
    // already use it.
    static ComponentRegistry r;
    return r;
}

std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    return it->second.create();
}

const Fields* ComponentRegistry::fieldsOf(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second.fields;
}

std::string ComponentRegistry::nameOf(std::type_index type) const {
    auto it = names_.find(type);
    return it == names_.end() ? std::string(type.name()) : it->second;
}

}  // namespace engine
