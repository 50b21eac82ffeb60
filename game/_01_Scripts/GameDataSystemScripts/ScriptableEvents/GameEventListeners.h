// The scene relay of a channel: turns each raise of its GameEvent into the handlers bound
// on this object, optionally delaying empty and int raises.
#pragma once

#include <string>
#include <vector>

#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEventTypes.h"
#include "engine/core/Component.h"

namespace farm::DataSystem {

/// Relay component; registers with its channel while enabled.
class GameEventListeners : public engine::Component {
public:
    /// Seconds (game time) by which empty and int raises are held back when > 0.
    float delay = 0;
    GameEvent* Event = nullptr;
    engine::SceneEvent<> OnRaiseEmpty;
    EventVector3 OnRaiseVector3;
    EventInt OnRaiseInt;
    EventFloat OnRaiseFloat;
    EventString OnRaiseString;
    EventBool OnRaiseBool;
    EventSomeoneDied OnRaiseSceneObject;
    EventIntIntVector3 OnRaiseIntVector3;
    EventStringVector3 OnRaiseStringVector3;
    EventTransform OnRaiseTransform;
    std::string MethodToCall;  // authoring note

    void RaiseEmpty();
    void RaiseVector3(glm::vec3 position);
    void RaiseInt(int value);
    void RaiseFloat(float value);
    void RaiseBool(bool value);
    void RaiseString(std::string value);
    void RaiseSceneObject(engine::GameObject* go);
    void RaiseIntVector3(int value1, glm::vec3 pos);
    void RaiseStringVector3(std::string value1, glm::vec3 pos);
    void RaiseTransform(engine::Transform* value);

    /// Waits `delay` seconds of game time, then runs the delivery.
    engine::Routine Delay(OnDelay delayDelegate);

    void OnEnable() override;
    void OnDisable() override;

private:
    void StartDelayed(OnDelay delivery);

    std::vector<engine::RoutineHandle> _pendingDeliveries;
};

}  // namespace farm::DataSystem
