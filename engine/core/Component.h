// Component: a piece of behaviour or state attached to a scene object.
//
// The world calls the hooks at fixed points of the component's life:
//   Awake        once, when its object is first active in the hierarchy
//   OnEnable     each time it becomes enabled and active
//   Start        once, before its first Update
//   Update       every frame;  FixedUpdate every physics step;  LateUpdate after all Updates
//   OnDisable    when it stops being enabled and active
//   OnDestroy    when it is destroyed (only if it had woken)
//   OnTriggerEnter / OnTriggerExit   for a trigger on its object
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Transform.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

class GameObject;
class World;
class Collider;

namespace detail {
// Every type that components are looked up by (a class or an interface) gets a small index.
size_t NewLookupIndex();
template <class T>
size_t LookupIndex() {
    static const size_t index = NewLookupIndex();
    return index;
}
// The frame hooks a component class overrides; the world calls only those.
enum : uint8_t { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4, kAllHooks = 7 };
// What the engine keeps per component class: per lookup index, where that type sits in it
// (from the first lookup), and its hooks (all, for a class never seen by its static type).
inline constexpr std::ptrdiff_t kCastUnknown = std::numeric_limits<std::ptrdiff_t>::min();
inline constexpr std::ptrdiff_t kCastNone = kCastUnknown + 1;
struct ClassData {
    std::vector<std::ptrdiff_t> casts;
    uint8_t hooks = kAllHooks;
    size_t id = 0;  // small and dense, in the order classes were first seen
};
ClassData& ClassDataOf(const std::type_info& type);
}  // namespace detail

/// Base of every component.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;

    /// This component as T (a class or an interface), or null: a dynamic_cast whose answer
    /// each component class remembers, since lookups by type run every frame.
    template <class T>
    T* As() {
        if constexpr (std::is_base_of_v<T, Component>) {
            return this;
        } else {
            std::vector<std::ptrdiff_t>& row = Class().casts;
            const size_t i = detail::LookupIndex<T>();
            if (i >= row.size()) row.resize(i + 1, detail::kCastUnknown);
            std::ptrdiff_t& offset = row[i];
            if (offset == detail::kCastUnknown) {
                T* t = dynamic_cast<T*>(this);
                offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this) : detail::kCastNone;
                return t;
            }
            return offset == detail::kCastNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset);
        }
    }

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// The registered type name (content and the state dump use it), or "" when unregistered.
    const std::string& TypeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

private:
    friend class World;
    friend class GameObject;
    friend class Content;

    detail::ClassData& Class() {
        if (!class_) class_ = &detail::ClassDataOf(typeid(*this));
        return *class_;
    }

    detail::ClassData* class_ = nullptr;  // shared by every component of its class
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable called and OnDisable not since
    bool startPending_ = false;
    bool destroyed_ = false;               // Destroy requested
    int32_t hookIndex_[3] = {-1, -1, -1};  // slots in the world's Update, FixedUpdate, LateUpdate lists
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
namespace detail {
// Which frame hooks T overrides, from its static type: &T::Update names the class that
// declared it. An override the engine cannot see (not public) counts as one.
template <class T>
constexpr uint8_t HooksOf() {
    uint8_t m = 0;
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    } else {
        m |= kHookUpdate;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    } else {
        m |= kHookFixedUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    } else {
        m |= kHookLateUpdate;
    }
    return m;
}
/// Tells the engine the hooks of class T (once per class).
template <class T>
void NoteHooks() {
    static const bool noted = (ClassDataOf(typeid(T)).hooks = HooksOf<T>(), true);
    (void)noted;
}
template <class T>
T* ComponentAs(Component* c) {
    return c->template As<T>();
}
}  // namespace detail
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
}  // namespace engine
