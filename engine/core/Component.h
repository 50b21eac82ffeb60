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
// Per component class, by lookup index: where that type sits in it, from the first lookup.
inline constexpr std::ptrdiff_t kCastUnknown = std::numeric_limits<std::ptrdiff_t>::min();
inline constexpr std::ptrdiff_t kCastNone = kCastUnknown + 1;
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
            std::vector<std::ptrdiff_t>& row = casts_ ? *casts_ : CastRow();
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

    std::vector<std::ptrdiff_t>& CastRow();

    std::vector<std::ptrdiff_t>* casts_ = nullptr;  // shared by every component of its class
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable called and OnDisable not since
    bool startPending_ = false;
    bool destroyed_ = false;    // Destroy requested
    int32_t updateIndex_ = -1;  // slot in the world's update list
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T>
T* detail::ComponentAs(Component* c) {
    return c->template As<T>();
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
}  // namespace engine
