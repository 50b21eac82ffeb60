// GameObject: a scene object. A name, a tag, a layer, an own active flag, a transform
// (which also holds the parent and the ordered children) and ordered components.
// The world owns every object; destroying one destroys its children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Transform.h"

namespace engine {

class Component;
class World;

namespace detail {
// Component::As and the hooks of a class, for code that sees Component incomplete.
template <class T>
T* ComponentAs(Component* c);
template <class T>
void NoteHooks();
}  // namespace detail

/// One object of the scene tree.
class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    /// Layer 0–31.
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        layer_ = layer & 31;
        transform_.NoteChange();  // colliders look at their layer when their object changed
    }

    bool activeSelf() const { return activeSelf_; }
    /// It and all its ancestors are active (and it is not being destroyed).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Runs OnEnable/OnDisable (and Awake the first time) down the tree as needed.
    void SetActive(bool active);
    /// Destroy was requested; the object goes away at the end of the frame.
    bool IsDestroying() const { return destroying_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }

    GameObject* parent() const;
    /// Child objects in order.
    size_t childCount() const { return transform_.childCount(); }
    GameObject* GetChild(size_t i) const;
    /// Reparents (null = scene root). Activation follows the new parent.
    bool SetParent(GameObject* parent, bool worldPositionStays = true);
    /// Names from the scene root joined by '/'; a name repeated among siblings gets
    /// "[n]" for its n-th repeat, so the path is unique and stable.
    std::string Path() const;
    /// The descendant at a relative path ("Canvas/Label"), or null.
    GameObject* Find(const std::string& relativePath) const;

    /// Adds a component constructed from args. If the object is active, the component
    /// wakes at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        detail::NoteHooks<T>();
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// Attaches a component without waking it (content building, then Wake).
    template <class T>
    T* AttachQuiet(std::unique_ptr<T> c) {
        detail::NoteHooks<T>();
        T* raw = c.get();
        AttachQuietBase(std::move(c));
        return raw;
    }
    /// First component of class T or implementing interface T, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (NotDestroyed(c.get()))
                if (auto* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (NotDestroyed(c.get()))
                if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }
    /// Depth-first search of this object and its descendants.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = GetComponent<T>()) return t;
        for (size_t i = 0; i < childCount(); ++i)
            if (T* t = GetChild(i)->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    friend class Content;

    void Attach(std::unique_ptr<Component> c);
    void AttachQuietBase(std::unique_ptr<Component> c);
    static bool NotDestroyed(const Component* c);

    // What a frame reads of most objects (the flags, then the transform's world values) comes
    // first, so it shares the first cache lines.
    World* world_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool awoken_ = false;
    bool destroying_ = false;
    bool building_ = false;  // created but not woken yet: no hooks
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
};

/// The object at a path whose first segment names one of roots ("Store/Shelves/Tomato"), or null.
GameObject* FindAtPath(const std::vector<GameObject*>& roots, const std::string& path);

}  // namespace engine

#include "engine/core/Component.h"
