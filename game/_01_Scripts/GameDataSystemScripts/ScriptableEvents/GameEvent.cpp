/*
 * Delivers a raise in three steps: to the registered relays, to the event's own handlers, then to
 * DefaultGameEventTOCall. RegisterListener and UnregisterListener edit the same list that a raise
 * walks, so ForEachListener works from a copy and checks it against the live list. The chained
 * event gets RaiseEmpty whatever the payload, so values do not travel past the event that was
 * raised.
 */
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"

#include <algorithm>

#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEventListeners.h"
#include "engine/base/Log.h"

namespace farm::DataSystem {

// Newest relay first. A handler may enable or disable relays during the raise: relays
// that have unregistered meanwhile are skipped and none is reached twice.
template <class Fn>
void GameEvent::ForEachListener(Fn&& fn) {
    // Handlers can change listeners while this loop runs, which would upset the indexes. A relay
    // newly registered during the raise is not in the copy and waits for the next one.
    const std::vector<engine::Ref<GameEventListeners>> snapshot = listeners;
    // The test comes before the decrement, which suits an unsigned index: three relays are visited
    // as 2, 1, 0, and an empty list is skipped.
    for (size_t i = snapshot.size(); i-- > 0;) {
        GameEventListeners* l = snapshot[i].Get();
        if (!l || std::find(listeners.begin(), listeners.end(), l) == listeners.end()) continue;
        fn(*l);
    }
}

void GameEvent::ForwardToDefault() {
    GameEvent* next = DefaultGameEventTOCall;
    if (!next) return;
    // forwarding_ marks an event whose forward is still running. If two events point at each
    // other, the first marks itself and raises the second, which finds the first marked and stops.
    // An event that points at itself is not marked yet at this point, hence the second test.
    if (next->forwarding_ || next == this) {
        engine::Log::Get().Warning("GameEvent \"" + assetName() + "\": DefaultGameEventTOCall \"" + next->assetName() +
                                   "\" leads back into its own chain; not forwarded");
        return;
    }
    // The old mark is restored, not cleared: a handler down the chain may raise this event again,
    // and that inner call must not unmark it while the outer forward is running.
    const bool outer = forwarding_;
    forwarding_ = true;
    next->RaiseEmpty();
    forwarding_ = outer;
}

void GameEvent::RaiseEmpty() {
    ForEachListener([](GameEventListeners& l) { l.RaiseEmpty(); });
    if (OnRaiseEmpty.HasHandlers()) OnRaiseEmpty.Invoke();
    ForwardToDefault();
}

void GameEvent::RaiseVector3(glm::vec3 position) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseVector3(position); });
    if (OnRaiseVector3.HasHandlers()) OnRaiseVector3.Invoke(position);
    ForwardToDefault();
}

void GameEvent::RaiseInt(int value) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseInt(value); });
    if (OnRaiseInt.HasHandlers()) OnRaiseInt.Invoke(value);
    ForwardToDefault();
}

void GameEvent::RaiseFloat(float value) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseFloat(value); });
    if (OnRaiseFloat.HasHandlers()) OnRaiseFloat.Invoke(value);
    ForwardToDefault();
}

void GameEvent::RaiseString(std::string value) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseString(value); });
    if (OnRaiseString.HasHandlers()) OnRaiseString.Invoke(value);
    ForwardToDefault();
}

void GameEvent::RaiseBool(bool value) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseBool(value); });
    if (OnRaiseBool.HasHandlers()) OnRaiseBool.Invoke(value);
    ForwardToDefault();
}

void GameEvent::RaiseSceneObject(engine::GameObject* go) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseSceneObject(go); });
    // Code subscribes to this payload through OnSomeoneDied, unlike the other raises, whose event
    // shares the method's name.
    if (OnSomeoneDied.HasHandlers()) OnSomeoneDied.Invoke(go);
    ForwardToDefault();
}

void GameEvent::RaiseIntVector3(int value1, glm::vec3 pos) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseIntVector3(value1, pos); });
    if (OnRaiseIntVector3.HasHandlers()) OnRaiseIntVector3.Invoke(value1, pos);
    ForwardToDefault();
}

void GameEvent::RaiseStringVector3(std::string value1, glm::vec3 pos) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseStringVector3(value1, pos); });
    if (OnRaiseStringVector3.HasHandlers()) OnRaiseStringVector3.Invoke(value1, pos);
    ForwardToDefault();
}

void GameEvent::RaiseTransform(engine::Transform* value) {
    ForEachListener([&](GameEventListeners& l) { l.RaiseTransform(value); });
    if (OnRaiseTransform.HasHandlers()) OnRaiseTransform.Invoke(value);
    ForwardToDefault();
}

void GameEvent::RegisterListener(GameEventListeners* listener) {
    if (!listener) return;
    // Records each object name once, and only if the list is present. Unregistering does not
    // remove names.
    if (registeredListeners && listener->gameObject()) {
        const std::string& name = listener->gameObject()->name();
        if (std::find(registeredListeners->begin(), registeredListeners->end(), name) == registeredListeners->end())
            registeredListeners->push_back(name);
    }
    // Drop relays destroyed without unregistering so the list cannot grow stale.
    std::erase_if(listeners, [](const engine::Ref<GameEventListeners>& r) { return !r; });
    // A second registration is ignored, so a relay is not raised twice. New relays go last, which
    // makes them first in a raise.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.emplace_back(listener);
}

void GameEvent::UnregisterListener(GameEventListeners* listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

}  // namespace farm::DataSystem
