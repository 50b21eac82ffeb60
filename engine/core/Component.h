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

#include <string>

#include "engine/base/Object.h"
#include "engine/base/Transform.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

class GameObject;
class World;
class Collider;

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
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
}  // namespace engine
