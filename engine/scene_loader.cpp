// Scene files and object copies: both go through the same field lists.
#include <fstream>
#include <unordered_map>

#include "engine/json_file.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {

// Thrown for an error whose text already names the file and the object. The handlers in this class
// that add an object's name catch FieldError only, so a SceneError passes them unchanged.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The busiest shipped object has 8.
constexpr size_t kMaxComponentsPerObject = 64;

// One loader serves one load. Call build() once or more, then resolveReferences(), then
// checkComponents() for a scene. An error on the way leaves half-built objects in the world until
// discard() removes them. The ids and the list of created objects last across build() calls, which
// lets a later part refer to an earlier one.
class SceneLoader {
public:
    SceneLoader(World& w, std::string source) : world_(w), source_(std::move(source)) {
        // The lambda holds a pointer to this loader and searches ids_ when it is called, so it
        // also finds objects registered after this point. The loader must therefore stay at one
        // address; its users keep it as a local. An unknown id gives nullptr.
        ctx_.resolve = [this](const std::string& id) -> Object* {
            auto it = ids_.find(id);
            return it == ids_.end() ? nullptr : it->second;
        };
    }

    // Builds the objects of `list` (inactive until activate()). Throws SceneError.
    // A root of a scene part may hang under an object of an earlier part ("parent": its id);
    // such a root is not returned, since its parent's activation reaches it.
    std::vector<GameObject*> build(const json& list, GameObject* parent, bool isTemplate, const char* listName,
                                   bool rootsMayNameParent = false) {
        std::vector<GameObject*> roots;
        if (list.is_null()) return roots;
        if (!list.is_array()) fail(std::string("'") + listName + "' must be a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            GameObject* under = parent;
            // A "parent" key is followed only on a list entry, and only when the caller allows it.
            // On a child or in a copied tree it goes on to buildObject(), which refuses it as an
            // unknown key.
            if (rootsMayNameParent && list[i].is_object() && list[i].contains("parent"))
                under = namedParent(list[i]["parent"], isTemplate, i);
            GameObject* o = buildObject(list[i], under, isTemplate, i, under != parent);
            if (under == parent) roots.push_back(o);
        }
        return roots;
    }

    // Errors after this name the part being read.
    void setSource(std::string source) { source_ = std::move(source); }

    void resolveReferences() {
        // These lookups wait until all lists are built, because a field may name an id that comes
        // later in the file or in a later part. A FieldError is turned into a SceneError so that
        // the message says where the reference stood.
        for (size_t i = 0; i < ctx_.deferred.size(); ++i) {
            try {
                ctx_.deferred[i]();
            } catch (const FieldError& e) {
                // `where` carries the file it was read from: references are resolved after every part.
                throw SceneError(ctx_.where + ": " + e.what());
            }
        }
        ctx_.deferred.clear();
    }

    // Data a component cannot run with refuses the scene; the first refusal names its object.
    void checkComponents() const {
        // Each check gets the same list of all new scene objects, so a component can look across
        // the whole scene. Templates are neither checked nor listed.
        std::vector<GameObject*> objects;
        for (GameObject* o : created_)
            if (!o->template_) objects.push_back(o);
        for (GameObject* o : objects)
            for (auto& c : o->components_)
                if (const std::string why = c->checkLoaded(objects); !why.empty())
                    throw SceneError(source_ + ": object '" + o->path() + "': component '" + c->typeName() +
                                     "': " + why);
    }

    // Removes everything built so far (after an error).
    void discard() {
        ctx_.deferred.clear();
        for (GameObject* o : created_) {
            // Unhooks a new object only from a parent that existed before this load, such as the
            // one given to instantiate(). A new parent is freed together with its child, so its
            // child list needs no repair.
            if (o->parent_ && !o->parent_->destroyed() &&
                std::find(created_.begin(), created_.end(), o->parent_) == created_.end())
                std::erase(o->parent_->children_, o);
            for (auto& c : o->components_) c->invalidate();
            o->invalidate();
        }
        std::erase_if(world_.objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
        std::erase_if(world_.templates_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
        world_.objectsFreed();
    }

    [[noreturn]] void fail(const std::string& message) { throw SceneError(source_ + ": " + message); }

private:
    GameObject* namedParent(const json& id, bool isTemplate, size_t index) {
        const std::string label = "object #" + std::to_string(index);
        if (!id.is_string()) fail(label + ": 'parent' must be the id of an object of an earlier part");
        auto it = ids_.find(id.get<std::string>());
        // The id may belong to a component; the cast then gives null and the name is refused. The
        // template flag must match as well: a template hangs only under a template, a scene object
        // only under a scene object.
        auto* parent = it == ids_.end() ? nullptr : dynamic_cast<GameObject*>(it->second);
        if (!parent || parent->template_ != isTemplate)
            fail(label + ": 'parent' \"" + id.get<std::string>() + "\" is no " + (isTemplate ? "template" : "scene") +
                 " object of an earlier part");
        return parent;
    }

    GameObject* buildObject(const json& desc, GameObject* parent, bool isTemplate, size_t index,
                            bool parentNamed = false) {
        const std::string parentPath = parent ? parent->path() + "/" : std::string();
        // Until the name is known to be valid, errors use the parent's path and the list position:
        // the third child of an object with path Root is called "Root/#2".
        std::string label = parentPath + "#" + std::to_string(index);
        if (!desc.is_object()) fail("object '" + label + "': expected an object, got " + jsonTypeName(desc));
        if (!desc.contains("name") || !desc["name"].is_string())
            fail("object '" + label + "': needs a \"name\" string");
        GameObject* o = world_.newObject(desc["name"].get<std::string>(), parent, isTemplate);
        // Recorded before anything else can throw, so discard() finds the object whatever fails
        // later in its description.
        created_.push_back(o);
        const std::string where = "object '" + o->path() + "'";
        static const std::vector<std::string> known = {"id",    "name",     "tag",        "active",
                                                       "transform", "components", "children", "dontDestroyOnLoad"};
        // An unlisted key stops the load instead of being ignored, so a misspelt "componets"
        // cannot silently drop an object's components. "parent" passes only on a root whose parent
        // namedParent() has already found.
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (std::find(known.begin(), known.end(), it.key()) == known.end() && !(parentNamed && it.key() == "parent"))
                fail(where + ": unknown key \"" + it.key() + "\"");
        try {
            if (desc.contains("id")) registerId(desc["id"], o, where);
            if (desc.contains("tag")) o->tag = expectString(desc["tag"], "tag");
            if (desc.contains("active")) {
                if (!desc["active"].is_boolean()) throw FieldError("'active' must be true or false");
                o->activeSelf_ = desc["active"].get<bool>();
            }
            if (desc.contains("dontDestroyOnLoad")) {
                if (!desc["dontDestroyOnLoad"].is_boolean()) throw FieldError("'dontDestroyOnLoad' must be true or false");
                o->dontDestroyOnLoad = desc["dontDestroyOnLoad"].get<bool>();
            }
            if (desc.contains("transform")) loadTransform(desc["transform"], *o);
        } catch (const FieldError& e) {
            fail(where + ": " + e.what());
        }
        if (desc.contains("components")) {
            const json& comps = desc["components"];
            if (!comps.is_array()) fail(where + ": 'components' must be a list");
            // Several per-frame lookups walk an object's components: thousands would cost minutes.
            if (comps.size() > kMaxComponentsPerObject)
                fail(where + ": " + std::to_string(comps.size()) + " components; an object holds at most " +
                     std::to_string(kMaxComponentsPerObject));
            for (const json& c : comps) buildComponent(c, *o, where);
        }
        if (desc.contains("children")) {
            const json& kids = desc["children"];
            if (!kids.is_array()) fail(where + ": 'children' must be a list");
            for (size_t i = 0; i < kids.size(); ++i) buildObject(kids[i], o, isTemplate, i);
        }
        return o;
    }

    void buildComponent(const json& desc, GameObject& o, const std::string& where) {
        if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
            fail(where + ": a component needs a \"type\" string");
        const std::string type = desc["type"].get<std::string>();
        const std::string here = where + ": component '" + type + "'";
        auto& registry = ComponentRegistry::instance();
        // The component is owned here until attach() takes it, so an unknown type or key throws
        // before the object has gained anything.
        std::unique_ptr<Component> c = registry.create(type);
        if (!c) fail(here + ": unknown component type");
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (it.key() != "type" && it.key() != "id" && it.key() != "enabled" && it.key() != "fields")
                fail(here + ": unknown key \"" + it.key() + "\"");
        Component* raw = o.attach(std::move(c), type);
        try {
            if (desc.contains("id")) registerId(desc["id"], raw, here);
            if (desc.contains("enabled")) {
                if (!desc["enabled"].is_boolean()) throw FieldError("'enabled' must be true or false");
                raw->enabled_ = desc["enabled"].get<bool>();
            }
        } catch (const FieldError& e) {
            fail(here + ": " + e.what());
        }
        if (!desc.contains("fields")) return;
        const json& fields = desc["fields"];
        if (!fields.is_object()) fail(here + ": 'fields' must be an object");
        const Fields* list = registry.fieldsOf(type);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const Fields::Field* f = list ? list->find(it.key()) : nullptr;
            ctx_.where = source_ + ": " + here + ": field '" + it.key() + "'";
            if (!f) throw SceneError(ctx_.where + ": no such field");
            try {
                // Catches std::exception and not just FieldError, so a type error from the JSON
                // library also comes out with the file, object and field named.
                f->load(*raw, it.value(), ctx_);
            } catch (const std::exception& e) {
                throw SceneError(ctx_.where + ": " + e.what());
            }
        }
    }

    void registerId(const json& id, Object* o, const std::string& where) {
        if (!id.is_string()) throw FieldError("'id' must be a string");
        const std::string s = id.get<std::string>();
        // emplace() keeps the first owner and reports false for a repeat. Objects and components
        // share this one id space across all parts. The repeat is a SceneError, so the callers'
        // FieldError handlers do not add the object's name a second time.
        if (!ids_.emplace(s, o).second) fail(where + ": the id \"" + s + "\" is used twice");
    }

    static std::string expectString(const json& j, const char* what) {
        if (!j.is_string()) throw FieldError(std::string("'") + what + "' must be a string");
        return j.get<std::string>();
    }

    static void loadTransform(const json& t, GameObject& o) {
        if (!t.is_object()) throw FieldError("'transform' must be an object");
        // The members below are written directly and not through setters, so the change is
        // announced here.
        o.transformChanged();
        LoadContext none;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& k = it.key();
            try {
                if (k == "position") {
                    FieldCodec<Vec3>::load(o.localPosition_, it.value(), none);
                } else if (k == "scale") {
                    // Two numbers mean a flat scale, so z is put back to 1 whatever the codec
                    // stored: [2, 3] becomes (2, 3, 1). Loading into a local first means a bad
                    // value leaves localScale_ as it was.
                    Vec3 s{1, 1, 1};
                    FieldCodec<Vec3>::load(s, it.value(), none);
                    if (it.value().size() == 2) s.z = 1;
                    o.localScale_ = s;
                } else if (k == "rotation") {
                    FieldCodec<float>::load(o.localRotation_, it.value(), none);
                } else {
                    throw FieldError("unknown key \"" + k + "\"");
                }
            } catch (const FieldError& e) {
                throw FieldError("transform '" + k + "': " + e.what());
            }
        }
    }

    World& world_;
    std::string source_;
    LoadContext ctx_;
    std::unordered_map<std::string, Object*> ids_;
    std::vector<GameObject*> created_;
};

namespace {

void assignIds(const GameObject& o, DumpContext& ctx) {
    // Objects and components share one sequence, parents first: a root with two components takes
    // $0, $1 and $2, and its first child $3. The right side is evaluated before ids[] adds the
    // entry, so size() is the count without it.
    ctx.ids[&o] = "$" + std::to_string(ctx.ids.size());
    for (auto& c : o.components()) ctx.ids[c.get()] = "$" + std::to_string(ctx.ids.size());
    for (GameObject* child : o.children()) assignIds(*child, ctx);
}

json dumpObject(const GameObject& o, DumpContext& ctx) {
    json j;
    j["id"] = ctx.ids.at(&o);
    j["name"] = o.name;
    if (!o.tag.empty()) j["tag"] = o.tag;
    // Stores the object's own flag and not its state in the hierarchy, so a copy taken from under
    // an inactive parent can be active somewhere else.
    j["active"] = o.activeSelf();
    j["transform"] = {{"position", json::array({o.localPosition().x, o.localPosition().y, o.localPosition().z})},
                      {"scale", json::array({o.localScale().x, o.localScale().y, o.localScale().z})},
                      {"rotation", o.localRotation()}};
    json comps = json::array();
    for (auto& c : o.components()) {
        if (c->destroyed()) continue;
        json cj{{"type", c->typeName()}, {"id", ctx.ids.at(c.get())}, {"enabled", c->enabled()}};
        if (const Fields* f = ComponentRegistry::instance().fieldsOf(c->typeName())) {
            json fields = json::object();
            for (const auto& field : f->list()) fields[field.name] = field.dump(*c, ctx);
            cj["fields"] = std::move(fields);
        }
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    json kids = json::array();
    for (GameObject* child : o.children())
        if (!child->destroyed()) kids.push_back(dumpObject(*child, ctx));
    j["children"] = std::move(kids);
    return j;
}

}  // namespace

json dumpTree(const GameObject& root) {
    DumpContext ctx;
    // All ids must exist before the first field is dumped, because a field may refer to an object
    // further down the tree.
    assignIds(root, ctx);
    return dumpObject(root, ctx);
}

// ---- World's loading side ------------------------------------------------------

void World::activateLoaded(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) {
        if (r->template_ || r->destroyed()) continue;
        const bool parentActive = r->parent_ ? r->parent_->activeInHierarchy_ : true;
        // Clearing the flag first makes refreshActive() start from inactive, so an active root
        // goes through a real change. A root without a parent counts as standing under an active
        // one.
        r->activeInHierarchy_ = false;
        r->refreshActive(parentActive);
    }
}

// Copies by dumping the tree to JSON and building it again, so what the dump leaves out is not
// carried over. The "$" ids are looked up in the new loader's own map: references inside the tree
// end up on the copy, and repeated copies do not clash.
GameObject* World::instantiate(const GameObject* original, GameObject* parent) {
    if (!original || original->destroyed()) {
        logError("instantiate: the original no longer exists");
        return nullptr;
    }
    if (parent && parent->destroyed()) parent = nullptr;
    json desc = dumpTree(*original);
    desc["name"] = original->name + "(Clone)";
    return buildTree(json::array({desc}), parent, "copy of " + original->path());
}

// Shared by object copies and resource files. loading_ is true only while objects are built and
// references resolved; it is cleared before discard() or activation runs. On failure the new
// objects are removed, the error is logged and the result is nullptr.
GameObject* World::buildTree(const json& list, GameObject* parent, const std::string& source) {
    SceneLoader loader(*this, source);
    std::vector<GameObject*> roots;
    loading_ = true;
    try {
        roots = loader.build(list, parent, false, "objects");
        loader.resolveReferences();
    } catch (const std::exception& e) {
        loading_ = false;
        loader.discard();
        logError(e.what());
        return nullptr;
    }
    loading_ = false;
    activateLoaded(roots);
    // front() needs at least one root. Both callers pass a list of exactly one object, and build()
    // returns it because named parents are off here.
    return roots.front();
}

GameObject* World::instantiateResource(const std::string& path, GameObject* parent) {
    // The caller leaves out the extension: "enemies/slime" reads enemies/slime.json under the data
    // folder. Absolute paths and paths with a "." or ".." piece are refused before a file is
    // opened.
    const std::filesystem::path rel(path + ".json");
    for (const auto& piece : rel)
        if (piece == ".." || piece == "." || rel.is_absolute()) {
            logError("resource '", path, "': not a plain path under the data folder");
            return nullptr;
        }
    const std::filesystem::path file = dataDir_ / rel;
    std::ifstream in(file);
    if (!in) {
        logError("resource '", path, "': cannot read ", file.string());
        return nullptr;
    }
    const json data = json::parse(in, nullptr, false);
    if (data.is_discarded() || !data.is_object() || !data.contains("objects") || !data["objects"].is_array() ||
        data["objects"].size() != 1) {
        logError("resource '", path, "': expected {\"objects\": [one object]} in ", file.string());
        return nullptr;
    }
    if (parent && parent->destroyed()) parent = nullptr;
    return buildTree(data["objects"], parent, file.string());
}

GameObject* World::instantiate(const GameObject* original, Vec3 position, GameObject* parent) {
    GameObject* o = instantiate(original, parent);
    if (o) o->setPosition(position);
    return o;
}

namespace {

// A part's name stays inside the scenes folder: a plain relative path to a .json file.
bool safePartName(const std::string& name) {
    const std::filesystem::path p(name);
    if (name.empty() || p.is_absolute() || p.extension() != ".json") return false;
    for (const auto& piece : p)
        if (piece == ".." || piece == ".") return false;
    return true;
}

json readPart(const std::filesystem::path& file, SceneLoader& loader) {
    std::string error;
    std::optional<json> part = readJsonFile(file, error);
    if (!part && error == "cannot be read") loader.fail("cannot read the part " + file.string());
    if (!part) loader.fail("the part " + file.string() + " is " + error);
    return std::move(*part);
}

}  // namespace

bool World::loadSceneFromJson(const json& data, const std::string& sourceName) {
    return loadSceneFromJson(data, sourceName, dataDir_ / "scenes");
}

// The new scene is built next to the old one, and the old roots and templates stay until building,
// references and component checks have all passed. A failed load returns false and the old scene
// carries on.
bool World::loadSceneFromJson(const json& data, const std::string& sourceName, const std::filesystem::path& partsDir) {
    SceneLoader loader(*this, sourceName);
    std::vector<GameObject*> roots;
    // New templates are added behind the old ones, so this count later marks where the old ones
    // end.
    const size_t oldTemplates = templates_.size();
    loading_ = true;
    try {
        if (!data.is_object()) loader.fail("a scene file must hold an object with \"objects\" or \"parts\"");
        // One part: its templates and objects. A scene in parts reads them in the listed order into
        // one id space, so a reference may point into any part.
        auto buildPart = [&](const json& part, bool isPart) {
            if (!part.is_object()) loader.fail("a scene part must hold an object with \"objects\"");
            for (auto it = part.begin(); it != part.end(); ++it)
                if (it.key() != "objects" && it.key() != "templates") loader.fail("unknown key \"" + it.key() + "\"");
            // Either list may be missing and then counts as empty. The template roots are dropped
            // here because templates are not activated; only object roots are collected for
            // activateLoaded().
            loader.build(part.value("templates", json::array()), nullptr, true, "templates", isPart);
            auto built = loader.build(part.value("objects", json::array()), nullptr, false, "objects", isPart);
            roots.insert(roots.end(), built.begin(), built.end());
        };
        if (data.contains("parts")) {
            if (data.size() != 1) loader.fail("a scene in parts holds only \"parts\"");
            const json& parts = data["parts"];
            if (!parts.is_array() || parts.empty()) loader.fail("\"parts\" must be a list of part files");
            std::vector<std::string> seen;
            for (const json& name : parts) {
                if (!name.is_string() || !safePartName(name.get<std::string>()))
                    loader.fail("a part must be named by a relative path to a .json file, got " + name.dump());
                const std::string partName = name.get<std::string>();
                if (std::find(seen.begin(), seen.end(), partName) != seen.end())
                    loader.fail("the part " + partName + " is listed twice");
                seen.push_back(partName);
                const std::filesystem::path file = partsDir / partName;
                json part = readPart(file, loader);
                // Set only once the part has been read, so an unreadable part is reported under
                // the scene's name, while errors inside it carry the part's own file. The scene's
                // name returns afterwards for the next part and the final checks.
                loader.setSource(file.string());
                buildPart(part, true);
                loader.setSource(sourceName);
            }
        } else {
            buildPart(data, false);
        }
        loader.resolveReferences();
        loader.checkComponents();
    } catch (const std::exception& e) {
        loading_ = false;
        loader.discard();
        logError("scene not loaded: ", e.what());
        return false;
    }
    loading_ = false;

    // The old scene goes, but for what was marked to survive.
    for (auto& o : objects_) {
        GameObject* g = o.get();
        // Only roots are considered, so dontDestroyOnLoad has no effect here on a child. The new
        // roots are already in objects_ and must be skipped below. destroy() must not resize the
        // vector while this loop walks it.
        if (g->parent_ || g->destroyed() || g->dontDestroyOnLoad) continue;
        if (std::find(roots.begin(), roots.end(), g) != roots.end()) continue;
        destroy(g);
    }
    for (size_t i = 0; i < oldTemplates; ++i) templates_[i]->invalidate();
    templates_.erase(templates_.begin(), templates_.begin() + static_cast<std::ptrdiff_t>(oldTemplates));
    // Runs before activateLoaded(), so the destroys requested above are carried out before the new
    // roots wake.
    processDestroys();
    sceneName_ = sourceName;
    if (trace().enabled()) trace().event("scene_load", "", {{"scene", sourceName}});
    activateLoaded(roots);
    return true;
}

bool World::loadSceneNow(const std::string& name) {
    const std::filesystem::path file = dataDir_ / "scenes" / (name + ".json");
    std::string error;
    std::optional<json> data = readJsonFile(file, error);
    if (!data) {
        if (error == "cannot be read")
            logError("scene not loaded: cannot read ", file.string());
        else
            logError("scene not loaded: ", file.string(), ": ", error);
        return false;
    }
    // Parts are looked up beside the scene file: for "caves/one" that is scenes/caves. The load
    // sets sceneName_ to the file's path, and the line after this one replaces it with the plain
    // name.
    if (!loadSceneFromJson(*data, file.string(), file.parent_path())) return false;
    sceneName_ = name;
    logInfo("scene \"", name, "\" loaded");
    return true;
}

// Only keeps the name and loads nothing, so the caller's own objects are still there when it
// returns. A second request overwrites the first.
void World::loadScene(std::string name) { sceneRequest_ = std::move(name); }

}  // namespace engine
