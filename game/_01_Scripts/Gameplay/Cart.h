// Cart: the gameplay side of the cart the player pushes: whether it carries the sprayer,
// the mounted sprayer model and its spray effect. Its motion is a separate effect.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
class ParticleEffect;
}  // namespace engine

namespace farm {
void RegisterSprayerTypes();  // SprayerTypes.cpp
}

namespace farm::_01_Scripts::Gameplay {

/// The player's cart, with or without the sprayer.
class Cart : public engine::Component {
public:
    /// The sprayer mounted on the cart; active exactly while it is equipped.
    engine::Ref<engine::GameObject> sprayerObj;
    /// The spray effect.
    engine::Ref<engine::ParticleEffect> sprayerParticle;

    bool IsSprayerEquipped() const { return _isSprayerEquipped; }
    void SetIsSprayerEquipped(bool value) { _isSprayerEquipped = value; }

    /// Mounts (true) or removes (false) the sprayer.
    void EquipSprayer(bool value);
    /// Plays (true) or stops (false) the spray effect.
    void ActivateSprayer(bool value);

private:
    friend void farm::RegisterSprayerTypes();

    bool _isSprayerEquipped = false;
};

}  // namespace farm::_01_Scripts::Gameplay
