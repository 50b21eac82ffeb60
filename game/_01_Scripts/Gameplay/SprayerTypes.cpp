/*
 * Binds name strings to members of the spot and the cart, so that content can set their fields and
 * call their methods by name.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/ParticleEffect.h"

#include "_01_Scripts/Gameplay/Cart.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"

namespace farm {

// The sprayer's parking spot and the cart it rides on.
void RegisterSprayerTypes() {
    using namespace farm::_01_Scripts::Gameplay;

    // _sprayerStored is private; binding it relies on the friend declaration in SprayerSpot.
    engine::Register<SprayerSpot>("SprayerSpot")
        .Field("playerLayer", &SprayerSpot::playerLayer)
        .Field("sprayerCart", &SprayerSpot::sprayerCart)
        .Field("regularCart", &SprayerSpot::regularCart)
        .Field("_sprayerStored", &SprayerSpot::_sprayerStored)
        .Method("TriggerEntered", &SprayerSpot::TriggerEntered);

    // The name IsSprayerEquipped differs from its member, _isSprayerEquipped; content depends on
    // the string.
    engine::Register<Cart>("Cart")
        .Field("sprayerObj", &Cart::sprayerObj)
        .Field("sprayerParticle", &Cart::sprayerParticle)
        .Field("IsSprayerEquipped", &Cart::_isSprayerEquipped)
        .Method("EquipSprayer", &Cart::EquipSprayer)
        .Method("ActivateSprayer", &Cart::ActivateSprayer);
}

}  // namespace farm
