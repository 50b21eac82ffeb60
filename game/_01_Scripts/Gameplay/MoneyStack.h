// MoneyStack: the pile of notes at a register. A paying customer's money flies into it one
// note per unit (only once the whole payment fits), other payers add to it through
// AddMoney, and the player empties it by walking in: the notes fly to him one after another,
// faster with every note, until the pile is empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/content/SceneEvent.h"
#include "engine/tween/TweenScheduler.h"

#include "_01_Scripts/Gameplay/SlotGrid.h"

namespace engine {
class ObjectTemplate;
}
namespace farm {
void RegisterCheckoutTypes();
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class TweenSettingsValue;
}
namespace farm::_01_Scripts::Characters {
class Customer;
class Player;
}  // namespace farm::_01_Scripts::Characters

namespace farm::_01_Scripts::Gameplay {

/// A register's money pile: takes payments into its slot grid and hands them to the player.
class MoneyStack : public engine::Component {
public:
    // The slot grid; capacity = width x depth x height notes. One offset per layer.
    int width = 1;
    float widthSpacing = 0;
    int depth = 1;
    float depthSpacing = 0;
    int height = 1;
    float heightSpacing = 0;
    std::vector<glm::vec3> layerOffsets;
    float cellSize = 0;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// One note; instances come from the object pool and go back to it.
    const engine::ObjectTemplate* moneyModel = nullptr;

    /// The player is inside the pile's player trigger.
    bool isPlayerInRange = false;
    engine::Ref<Characters::Player> _currentPlayerCached;
    /// A customer's payment is in progress.
    bool isCustomerInRange = false;
    engine::Ref<Characters::Customer> _currentCustomer;
    /// Seconds between accepting a customer and taking its money.
    float customerWaitTimeToGiveMoney = 0;
    /// Seconds before the first note flies to the player.
    float givingMoneyBaseDelay = 0;
    /// Current seconds between notes flying to the player.
    float _editedMoneyCallDelay = 0;
    /// Raised when a customer has paid; the register drops it and moves its queue up.
    engine::SceneEvent<> OnCustomerIsDone;

    /// Notes in the pile in placing order; the last is the top.
    std::vector<engine::Ref<engine::GameObject>> _placedMoneyModels;
    SlotGrid::PlacingZones _placingZones;
    /// Slot of the next note.
    int _nextPlacingIndex = 0;

    /// Slots not yet used since the pile was last found empty.
    int FreeSlots() const { return _freeSlots; }

    /// Bound to the player trigger relay around the pile.
    void TriggerEnterPlayer(engine::Transform* other);
    void TriggerExitPlayer(engine::Transform* other);
    /// Bound to the customer trigger relay on the register's customer spot.
    void TriggerEnterCustomer(engine::Transform* other);
    void TriggerExitCustomer(engine::Transform* other);

    /// Lays `amount` notes into the pile, one every 0.1 s, each starting from where
    /// fromTarget is when it comes due (its last known position once it is gone), and calls
    /// onComplete right after the last has started (at once when there is nothing to lay).
    void AddMoney(int amount, engine::Transform* fromTarget, std::function<void()> onComplete);

    /// Units of money lying on the pile now: landed notes, including those the player's
    /// collection has picked but not yet sent off. Notes in the air are counted by the
    /// moneyInFlight statistic instead; notes not yet due by PendingNotes.
    int MoneyOnPile() const;
    /// Notes of AddMoney calls that have not come due yet.
    int PendingNotes() const { return _pendingNotes; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend void farm::RegisterCheckoutTypes();

    /// One note's bookkeeping, shared with its tween callbacks.
    struct Note {
        engine::Ref<engine::GameObject> model;  // null when there is no model to show
        engine::Tween flightIn;                 // the flight into its slot
        bool flyingIn = false;
    };
    /// Where the notes of one AddMoney call start from.
    struct NoteSource {
        engine::Ref<engine::Transform> target;
        glm::vec3 lastKnown{0};
    };

    int Capacity() const;
    void TakeMoneyFromCustomer(engine::Ref<Characters::Customer> customer);
    void GiveCustomerMoney(engine::Ref<Characters::Customer> customer);
    void PlaceNote(NoteSource& source);
    SlotPlacement NextSlot() const;
    void NoteLanded(const std::shared_ptr<Note>& note);
    void GiveStep();
    void SendNoteToPlayer(const std::shared_ptr<Note>& note);
    void NoteReachedPlayer(const std::shared_ptr<Note>& note);
    void ChangeMoneyInFlight(int amount);

    int _freeSlots = 0;
    /// In step with _placedMoneyModels.
    std::vector<std::shared_ptr<Note>> _placedNotes;
    /// Taken off the pile by a give step, waiting for its flight to the player.
    std::vector<std::shared_ptr<Note>> _leavingNotes;
    int _notesToPlayer = 0;
    int _pendingNotes = 0;
    /// Sources with notes still to come, followed each frame so that a source destroyed
    /// meanwhile leaves its last position behind.
    std::vector<std::weak_ptr<NoteSource>> _noteSources;
    /// Rise of one whole grid, for notes laid beyond the capacity.
    glm::vec3 _stackRise{0};
};

}  // namespace farm::_01_Scripts::Gameplay
