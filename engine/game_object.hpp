#pragma once
// Scene objects: a name, a tag, activity, a parent and children, a transform
// and components. Owned by their World; hold them by Ref<GameObject>.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/mathutil.hpp"
#include "engine/object.hpp"

namespace engine {

class World;

// A 2D affine placement with a z that only orders: world = parent * local.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;  // columns (a,b) and (c,d)
    float tx = 0, ty = 0, tz = 0;
    float sz = 1;  // z scale, carried through
    static Affine2 trs(Vec3 pos, float rotationDeg, Vec3 scale);
    Affine2 operator*(const Affine2& o) const;
    Vec3 apply(Vec3 p) const;
    Affine2 inverse() const;
    float determinant() const { return a * d - b * c; }
};

class GameObject : public Object {
public:
    ~GameObject() override;

    World& world() const { return *world_; }
    std::string name;
    std::string tag;

    // "Root/child/grandchild".
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool isTemplate() const { return template_; }

    // Survives scene loads (roots only; a child goes with its root).
    bool dontDestroyOnLoad = false;

    // ---- hierarchy
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // keepWorld keeps the world position, rotation and scale (mirrored parents included).
    void setParent(GameObject* parent, bool keepWorld = true);
    GameObject* findChild(std::string_view name) const;  // direct child, active or not
    GameObject* findPath(std::string_view path) const;   // "a/b" below this object
    GameObject* root();
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();

    // ---- transform
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    float localRotation() const { return localRotation_; }  // degrees about z
    void setLocalRotation(float degrees);
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    float rotation() const;  // world, degrees
    Vec3 lossyScale() const;
    Affine2 localToWorld() const { return worldMatrix(); }
    const Affine2& worldMatrix() const;  // cached until this object or one above it moves

    // ---- components
    template <class T>
    T* addComponent();
    Component* addComponentByName(const std::string& typeName);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class SceneLoader;
    GameObject();
    Component* attach(std::unique_ptr<Component> c, const std::string& typeName);
    void refreshActive(bool parentActive);
    // The local placement or the parent changed: the cached matrices of this object
    // and of everything below it no longer hold.
    void transformChanged();
    bool worldCurrent() const;
    const Affine2& localMatrix() const;
    void decomposeWorld() const;
    void markDestroyed();  // with all children and components

    World* world_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool awoken_ = false;  // components got their set-up
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
    // Transform caches. A change stamps changedAt_ from a process-wide counter; a
    // cached world matrix holds while no object up its chain changed after it was made.
    uint64_t changedAt_;
    mutable uint64_t worldAt_ = 0;
    mutable bool localValid_ = false, worldValid_ = false, decomposed_ = false;
    mutable Affine2 localMatrix_, worldMatrix_;
    mutable float worldRotation_ = 0;
    mutable Vec3 worldScale_{1, 1, 1};
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy_)
        if (auto* t = getComponent<T>()) return t;
    for (GameObject* child : children_)
        if (!child->destroyed())
            if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace engine

#include "engine/world.hpp"

namespace engine {
template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(attach(std::make_unique<T>(), ComponentRegistry::instance().nameOf(typeid(T))));
}
}  // namespace engine
