// Unlocker: the base of every unlock tile (paid with money or with items). Other components
// hold this type when all they need is the unlock announcement. Also home of the money
// flight that tiles and upgrade zones share.
#pragma once

#include <functional>

#include "engine/base/Event.h"
#include "engine/core/Component.h"

namespace engine {
class ObjectTemplate;
}
namespace farm {
void RegisterUnlockTypes();
}
namespace farm::DataSystem {
class GameEvent;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class TweenSettingsValue;
}

namespace farm::_01_Scripts::Gameplay {

/// An unlock tile: announces its unlock in code (Unlocked) and to the scene (OnUnlockerUnlocked).
class Unlocker : public engine::Component {
public:
    /// Raised with the tile's own object when it unlocks; must be set on every tile.
    DataSystem::GameEvent* OnUnlockerUnlocked = nullptr;
    /// Called once when the tile unlocks; subscribers add themselves when enabled.
    engine::Event<> Unlocked;

    /// True while the tile's unlocked content is active (also after a restart).
    virtual bool IsUnlocked() const { return false; }

    void OnEnable() override;
    void OnDisable() override;

    /// Money is seen flying: it leaves a carrier at chest height, where the stack is held,
    /// and arcs this high over the straight line between its ends (metres).
    static constexpr float kNoteChestHeight = 1.0f;
    static constexpr float kNoteArc = 1.2f;

    /// Flies one money model from `from`'s chest height, in an arc, to where `to` is now,
    /// over the tuning's money flight, then returns it to the pool and calls onLanded. Without a model the unit
    /// still lands after the flight time, so no payment is ever lost.
    static void MoneyFlight(engine::Component& owner, const engine::ObjectTemplate* moneyModel,
                            const GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue,
                            engine::Transform& from, engine::Transform& to, std::function<void()> onLanded);

    /// True when owner's currentPrice came back from the save as 0 at the last load: the
    /// last unit had left its payer and was still in the air when the game was saved. Such
    /// units count as paid, so the purchase is completed rather than charged again.
    static bool RestoredPaidInFull(const engine::Component& owner, int currentPrice);

private:
    void UnlockerUnlocked();
};

}  // namespace farm::_01_Scripts::Gameplay
