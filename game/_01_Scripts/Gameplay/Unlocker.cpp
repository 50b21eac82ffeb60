/*
 * Passes a tile's unlock on to the scene: while enabled, a tile listens to its own Unlocked event
 * and answers by raising OnUnlockerUnlocked with its object. The two static helpers use none of
 * that state and take the owner as a parameter, so a component that is no Unlocker, such as
 * UpgradeZone, can call them.
 */
#include "_01_Scripts/Gameplay/Unlocker.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/ObjectPool.h"

#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"

namespace farm::_01_Scripts::Gameplay {

void Unlocker::OnEnable() { Unlocked.Add(this, &Unlocker::UnlockerUnlocked); }

// Undoes the Add in OnEnable, so switching a tile off and on does not leave it subscribed twice.
void Unlocker::OnDisable() { Unlocked.Remove(this, &Unlocker::UnlockerUnlocked); }

void Unlocker::UnlockerUnlocked() {
    // A tile without its channel would otherwise take the whole unlock down with it.
    if (!OnUnlockerUnlocked) {
        engine::Log::Get().Warning("OnUnlockerUnlocked not assigned on " + gameObject()->Path() + "!");
        return;
    }
    OnUnlockerUnlocked->RaiseSceneObject(gameObject());
}

bool Unlocker::RestoredPaidInFull(const engine::Component& owner, int currentPrice) {
    // Zero alone proves nothing, as a price that was never set can be 0 too; it must also have
    // come from the save.
    if (currentPrice != 0) return false;
    const engine::Persistence* p = owner.world().FindService<engine::Persistence>();
    return p && p->Restored(owner, "currentPrice");
}

void Unlocker::MoneyFlight(engine::Component& owner, const engine::ObjectTemplate* moneyModel,
                           const GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue, engine::Transform& from,
                           engine::Transform& to, std::function<void()> onLanded) {
    const float duration = tweenSettingsValue ? tweenSettingsValue->moneyFlyDuration : 0.0f;
    const engine::Ease ease = tweenSettingsValue ? tweenSettingsValue->moneyFlyEase : engine::Ease::OutQuad;
    const glm::vec3 destination = to.position();  // where the receiver is at launch
    engine::World& world = owner.world();
    engine::Ref<engine::Component> receiver = &owner;
    // If the owner is destroyed during the flight, onLanded is skipped, so it may safely use the
    // owner.
    auto land = [receiver, onLanded = std::move(onLanded)] {
        if (receiver) onLanded();
    };

    engine::GameObject* note = moneyModel ? world.Service<engine::ObjectPool>().Take(
                                                *moneyModel, from.position() + glm::vec3(0, kNoteChestHeight, 0))
                                          : nullptr;
    if (!note) {
        world.DelayedCall(duration, land, &owner, false, engine::Clock::Game);
        return;
    }
    engine::Ref<engine::GameObject> noteRef = note;
    engine::Tweens(world)
        .Jump(note->transform(), destination, kNoteArc, 1, duration)
        .SetEase(ease)
        .OnComplete([noteRef, &world, land] {
            // The note goes back to the pool even when the receiver is gone.
            if (engine::GameObject* n = noteRef.Get()) world.Service<engine::ObjectPool>().Return(n);
            land();
        });
}

}  // namespace farm::_01_Scripts::Gameplay
