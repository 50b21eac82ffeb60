// SprayerSpot: where the sprayer is parked. Every entry of the player swaps: it takes the
// sprayer when it is parked here and puts it back when the player has it.
#pragma once

#include <cstdint>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace farm {
void RegisterSprayerTypes();  // SprayerTypes.cpp
}

namespace farm::_01_Scripts::Gameplay {

/// The sprayer's parking spot.
class SprayerSpot : public engine::Component {
public:
    /// Physics layers (bit mask) whose colliders can use the spot.
    uint32_t playerLayer = 0;
    /// Shown parked here while the sprayer is stored.
    engine::Ref<engine::GameObject> sprayerCart;
    /// Shown here while the player has the sprayer.
    engine::Ref<engine::GameObject> regularCart;
    /// Raised each time the sprayer is put back.
    engine::Event<> OnSprayerStored;

    /// True while the sprayer is parked here.
    bool SprayerStored() const { return _sprayerStored; }

    /// For a trigger relay on another object; the spot's own trigger calls this itself.
    void TriggerEntered(engine::Transform* other);

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    friend void farm::RegisterSprayerTypes();

    void Entered(engine::GameObject* other);

    bool _sprayerStored = true;
};

}  // namespace farm::_01_Scripts::Gameplay
