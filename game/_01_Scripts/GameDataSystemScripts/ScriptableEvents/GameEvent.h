// An announcement channel: announcers raise it, relays in the scene (and code handlers)
// hear it. Being an asset, announcer and listeners need not know each other.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"

namespace farm::DataSystem {

class GameEventListeners;

/// Channel asset. A raise reaches the relays newest first, then the code handlers, then
/// signals DefaultGameEventTOCall with an empty raise.
class GameEvent : public engine::DataAsset {
public:
    std::string MethodToCall;  // authoring note
    /// Enabled relays, in registration order.
    std::vector<engine::Ref<GameEventListeners>> listeners;
    engine::Event<> OnRaiseEmpty;
    engine::Event<glm::vec3> OnRaiseVector3;
    engine::Event<int> OnRaiseInt;
    engine::Event<float> OnRaiseFloat;
    engine::Event<std::string> OnRaiseString;
    engine::Event<bool> OnRaiseBool;
    engine::Event<engine::GameObject*> OnSomeoneDied;
    engine::Event<int, glm::vec3> OnRaiseIntVector3;
    engine::Event<std::string, glm::vec3> OnRaiseStringVector3;
    engine::Event<engine::Transform*> OnRaiseTransform;
    engine::Event<engine::Object*, std::any> OnRequestedComponent;  // authoring aid, never raised
    bool methodSet = false;                                         // authoring aid
    int lockedMethod = 0;                                           // authoring aid
    /// Names of the scene objects that have registered (inspection); absent when null.
    std::optional<std::vector<std::string>> registeredListeners{std::vector<std::string>{}};
    GameEvent* DefaultGameEventTOCall = nullptr;
    std::vector<std::string> references;  // authoring aid

    void RaiseEmpty();
    void RaiseVector3(glm::vec3 position);
    void RaiseInt(int value);
    void RaiseFloat(float value);
    void RaiseString(std::string value);
    void RaiseBool(bool value);
    void RaiseSceneObject(engine::GameObject* go);
    void RaiseIntVector3(int value1, glm::vec3 pos);
    void RaiseStringVector3(std::string value1, glm::vec3 pos);
    void RaiseTransform(engine::Transform* value);

    /// Records the relay's object name and adds the relay once.
    void RegisterListener(GameEventListeners* listener);
    void UnregisterListener(GameEventListeners* listener);
    const std::string& GetMethodToCall() const { return MethodToCall; }

private:
    template <class Fn>
    void ForEachListener(Fn&& fn);
    void ForwardToDefault();

    bool forwarding_ = false;  // inside our own forward: a chain that loops back stops here
};

}  // namespace farm::DataSystem
