/*
 * Passes each raise on to the matching scene event of this object, either at once or, for empty
 * and int raises with a positive delay, through a routine. Enabling puts the relay on its
 * channel's list; disabling takes it off and cancels what still waits. StartDelayed and OnDisable
 * share _pendingDeliveries: one adds the handles, the other stops them.
 */
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEventListeners.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace farm::DataSystem {

// Takes the delegate by value so that the coroutine frame owns it across the wait; a reference
// could dangle by the time it is called.
engine::Routine GameEventListeners::Delay(OnDelay delayDelegate) {
    co_await engine::WaitSeconds{delay};
    delayDelegate();
}

void GameEventListeners::StartDelayed(OnDelay delivery) {
    engine::RoutineScheduler& routines = world().routines();
    // Finished routines leave their handles behind, so sweep them out here; otherwise the list
    // would grow with each delayed raise.
    std::erase_if(_pendingDeliveries, [&](engine::RoutineHandle h) { return !routines.IsRunning(h); });
    _pendingDeliveries.push_back(StartRoutine(Delay(std::move(delivery))));
}

void GameEventListeners::RaiseEmpty() {
    if (delay > 0)
        StartDelayed([this] { OnRaiseEmpty.Invoke(); });
    else
        OnRaiseEmpty.Invoke();
}

// With a delay of 2, raises of 5 at second 0 and 7 at second 1 arrive near seconds 2 and 3.
void GameEventListeners::RaiseInt(int value) {
    // Each raise keeps its own value: a later raise must not overwrite a pending one.
    if (delay > 0)
        StartDelayed([this, value] { OnRaiseInt.Invoke(value); });
    else
        OnRaiseInt.Invoke(value);
}

void GameEventListeners::RaiseVector3(glm::vec3 position) { OnRaiseVector3.Invoke(position); }
void GameEventListeners::RaiseFloat(float value) { OnRaiseFloat.Invoke(value); }
void GameEventListeners::RaiseBool(bool value) { OnRaiseBool.Invoke(value); }
void GameEventListeners::RaiseString(std::string value) { OnRaiseString.Invoke(std::move(value)); }
void GameEventListeners::RaiseSceneObject(engine::GameObject* go) { OnRaiseSceneObject.Invoke(go); }
void GameEventListeners::RaiseIntVector3(int value1, glm::vec3 pos) { OnRaiseIntVector3.Invoke(value1, pos); }
void GameEventListeners::RaiseStringVector3(std::string value1, glm::vec3 pos) {
    OnRaiseStringVector3.Invoke(std::move(value1), pos);
}
void GameEventListeners::RaiseTransform(engine::Transform* value) { OnRaiseTransform.Invoke(value); }

void GameEventListeners::OnEnable() {
    if (!Event) {
        engine::Log::Get().Warning("GameEventListeners on \"" + gameObject()->Path() + "\" has no Event to listen to");
        return;
    }
    Event->RegisterListener(this);
}

void GameEventListeners::OnDisable() {
    if (Event) Event->UnregisterListener(this);
    // A relay switched off drops what it was still holding back.
    for (engine::RoutineHandle h : _pendingDeliveries) StopRoutine(h);
    _pendingDeliveries.clear();
}

}  // namespace farm::DataSystem
