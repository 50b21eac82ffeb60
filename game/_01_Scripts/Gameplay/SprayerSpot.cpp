/*
 * Swaps the sprayer between this spot and whoever enters. The component's own trigger and the
 * relay method both end in Entered, which filters by layer, then by the sprayer interface, and
 * flips _sprayerStored with the two cart objects switched to match.
 */
#include "_01_Scripts/Gameplay/SprayerSpot.h"

#include "engine/core/GameObject.h"
#include "engine/core/physics/Collider.h"

#include "_01_Scripts/GameDataSystemScripts/Utility.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

// Overrides any value set through the registered _sprayerStored field; both cart objects stay as
// the scene has them.
void SprayerSpot::Start() { _sprayerStored = true; }

void SprayerSpot::OnTriggerEnter(engine::Collider& other) { Entered(other.gameObject()); }

void SprayerSpot::TriggerEntered(engine::Transform* other) { Entered(Interfaces::ObjectOf(other)); }

void SprayerSpot::Entered(engine::GameObject* other) {
    if (!other || !GameDataSystemScripts::Utility::IsInMask(other->layer(), playerLayer)) return;
    // Something on the player's layer that cannot carry the sprayer leaves it where it is.
    Interfaces::IFieldSprayer* sprayer = other->GetComponent<Interfaces::IFieldSprayer>();
    if (!sprayer) return;
    if (_sprayerStored) {
        sprayer->EquipSprayer(true);
        _sprayerStored = false;
        if (engine::GameObject* parked = sprayerCart.Get()) parked->SetActive(false);
        if (engine::GameObject* regular = regularCart.Get()) regular->SetActive(true);
        return;
    }
    sprayer->EquipSprayer(false);
    _sprayerStored = true;
    if (engine::GameObject* parked = sprayerCart.Get()) parked->SetActive(true);
    if (engine::GameObject* regular = regularCart.Get()) regular->SetActive(false);
    // Raised last, so handlers already find SprayerStored() true and the carts switched.
    if (OnSprayerStored.HasHandlers()) OnSprayerStored.Invoke();
}

}  // namespace farm::_01_Scripts::Gameplay
