/*
 * Switches the cart's sprayer model and its spray effect independently: equipping makes no call on
 * the effect, and spraying does not consult the equipped flag.
 */
#include "_01_Scripts/Gameplay/Cart.h"

#include "engine/core/GameObject.h"
#include "engine/services/ParticleEffect.h"

namespace farm::_01_Scripts::Gameplay {

// The flag is set even when the model reference is empty.
void Cart::EquipSprayer(bool value) {
    _isSprayerEquipped = value;
    if (engine::GameObject* sprayer = sprayerObj.Get()) sprayer->SetActive(value);
}

void Cart::ActivateSprayer(bool value) {
    engine::ParticleEffect* particle = sprayerParticle.Get();
    if (!particle) return;
    if (value)
        particle->Play();
    else
        particle->Stop();
}

}  // namespace farm::_01_Scripts::Gameplay
