#include "_01_Scripts/Gameplay/MoneyStack.h"

#include "StatNames.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/ObjectPool.h"

#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

using Characters::Customer;
using Characters::Player;

namespace {

constexpr double kNoteInterval = 0.1;  // seconds between the notes of one payment
constexpr double kRetryDelay = 2.0;    // seconds between tries of a payment that does not fit

}  // namespace

int MoneyStack::Capacity() const { return SlotGrid::SlotCount(*this); }

void MoneyStack::Start() {
    const std::string where = gameObject()->Path() + ": MoneyStack ";
    if (!moneyModel) engine::Log::Get().Warning(where + "has no moneyModel; its notes are not shown");
    if (!tweenSettingsValue) engine::Log::Get().Warning(where + "has no tweenSettingsValue; notes move at once");

    _placingZones = SlotGrid::CalculatePlacingZones(*this);
    const int capacity = Capacity();
    _placedMoneyModels.reserve(static_cast<size_t>(capacity));
    _placedNotes.reserve(static_cast<size_t>(capacity));
    // Money laid before the first frame (the pile just switched on) stays on it.
    _freeSlots = std::max(0, capacity - _nextPlacingIndex);
    _currentPlayerCached = Player::Instance();
    const float layerPitch = cellSize + heightSpacing;
    _stackRise = transform().TransformPoint({0, layerPitch * static_cast<float>(std::max(0, height)), 0}) -
                 transform().TransformPoint({0, 0, 0});

    // The money balance reads these even before the first note.
    auto& counters = world().Service<engine::Stats>();
    counters.Declare(stats::kMoneyPaidByCustomers);
    counters.Declare(stats::kMoneyInFlight);
    counters.Declare(stats::kNotesDropped);
}

void MoneyStack::LateUpdate() {
    if (_noteSources.empty()) return;
    // Runs before the frame's destructions, so a source removed this frame is read here last.
    std::erase_if(_noteSources, [](const std::weak_ptr<NoteSource>& weak) {
        const std::shared_ptr<NoteSource> source = weak.lock();
        if (!source) return true;
        if (const engine::Transform* target = source->target.Get()) source->lastKnown = target->position();
        return false;
    });
}

void MoneyStack::OnDestroy() {
    // Whatever the pile still holds or owes is gone with it; the balance must say so.
    int lost = _pendingNotes + _notesToPlayer;
    int inAir = _notesToPlayer;
    for (const auto* list : {&_placedNotes, &_leavingNotes}) {
        for (const auto& note : *list) {
            ++lost;
            if (note->flyingIn) ++inAir;
        }
    }
    if (lost == 0) return;
    auto& counters = world().Service<engine::Stats>();
    counters.Add(stats::kNotesDropped, lost);
    if (inAir) counters.Add(stats::kMoneyInFlight, -inAir);
}

int MoneyStack::MoneyOnPile() const {
    int resting = 0;
    for (const auto* list : {&_placedNotes, &_leavingNotes})
        for (const auto& note : *list)
            if (!note->flyingIn) ++resting;
    return resting;
}

void MoneyStack::ChangeMoneyInFlight(int amount) {
    world().Service<engine::Stats>().Add(stats::kMoneyInFlight, amount);
}

// ---- customers ----------------------------------------------------------------------

void MoneyStack::TriggerEnterCustomer(engine::Transform* other) {
    if (isCustomerInRange) return;
    Customer* customer = Interfaces::RoleOn<Customer>(other);
    // A customer on its way out has paid already; walking through a pile must not make it
    // pay again (nor make the register drop the customer behind it).
    if (!customer || !customer->IsTaskCompleted() || customer->ShouldBeDestroyed()) return;
    isCustomerInRange = true;
    _currentCustomer = customer;
    const int owed = customer->AmountOfMoneyToGive();
    if (owed > Capacity())
        engine::Log::Get().Warning(gameObject()->Path() + ": MoneyStack holds " + std::to_string(Capacity()) +
                                   " notes; a payment of " + std::to_string(owed) + " never fits");
    TakeMoneyFromCustomer(customer);
}

void MoneyStack::TriggerExitCustomer(engine::Transform*) {}

void MoneyStack::TakeMoneyFromCustomer(engine::Ref<Customer> customer) {
    Customer* c = customer.Get();
    if (!c) {  // gone while waiting: nobody to take money from
        _currentCustomer = nullptr;
        isCustomerInRange = false;
        return;
    }
    if (c->AmountOfMoneyToGive() > _freeSlots) {
        world().DelayedCall(
            kRetryDelay, [this, customer] { TakeMoneyFromCustomer(customer); }, this);
        return;
    }
    world().DelayedCall(
        customerWaitTimeToGiveMoney, [this, customer] { GiveCustomerMoney(customer); }, this);
}

void MoneyStack::GiveCustomerMoney(engine::Ref<Customer> customer) {
    Customer* c = customer.Get();
    if (!c) {
        _currentCustomer = nullptr;
        isCustomerInRange = false;
        return;
    }
    const int owed = c->AmountOfMoneyToGive();
    if (owed > 0) world().Service<engine::Stats>().Add(stats::kMoneyPaidByCustomers, owed);
    AddMoney(owed, &c->transform(), nullptr);
    c->ExitTheStore();
    _currentCustomer = nullptr;
    isCustomerInRange = false;
    OnCustomerIsDone.Invoke();
}

// ---- filling ------------------------------------------------------------------------

void MoneyStack::AddMoney(int amount, engine::Transform* fromTarget, std::function<void()> onComplete) {
    if (amount <= 0) {
        // Nothing to lay, so "the last note has started" is now; a caller waiting for it
        // (the ship before it sails) must not wait for ever.
        if (onComplete) onComplete();
        return;
    }
    auto source = std::make_shared<NoteSource>();
    source->target = fromTarget;
    source->lastKnown = fromTarget ? fromTarget->position() : transform().position();
    auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
    if (amount > 1 && fromTarget) _noteSources.push_back(source);

    _pendingNotes += amount;
    for (int i = 1; i < amount; ++i) {
        const bool last = i == amount - 1;
        world().DelayedCall(
            kNoteInterval * i,
            [this, source, done, last] {
                --_pendingNotes;
                PlaceNote(*source);
                if (last && *done) (*done)();
            },
            this);
    }
    // The first note leaves at the moment of payment.
    --_pendingNotes;
    PlaceNote(*source);
    if (amount == 1 && *done) (*done)();

    if (isPlayerInRange) {
        const double delay = amount * kNoteInterval - 1.0;
        if (delay <= 0)
            GiveStep();
        else
            world().DelayedCall(
                delay, [this] { GiveStep(); }, this);
    }
}

SlotPlacement MoneyStack::NextSlot() const {
    const int capacity = Capacity();
    if (capacity == 0) return SlotPlacement{transform().position(), transform().rotation()};
    if (_nextPlacingIndex < capacity) return SlotGrid::GetPlacingZoneValue(_placingZones, _nextPlacingIndex);
    // A note that comes due on a full pile (payments committed at the same time) is kept,
    // stacked over the grid, rather than lost.
    SlotPlacement slot = SlotGrid::GetPlacingZoneValue(_placingZones, _nextPlacingIndex % capacity);
    slot.position += _stackRise * static_cast<float>(_nextPlacingIndex / capacity);
    return slot;
}

void MoneyStack::PlaceNote(NoteSource& source) {
    if (const engine::Transform* from = source.target.Get()) source.lastKnown = from->position();
    const SlotPlacement slot = NextSlot();
    auto note = std::make_shared<Note>();

    engine::GameObject* model =
        moneyModel ? world().Service<engine::ObjectPool>().Take(*moneyModel, source.lastKnown) : nullptr;
    if (model) {
        const GameDataSystemScripts::TweenSettingsValue* tuning = tweenSettingsValue;
        auto& tweens = engine::Tweens(world());
        engine::Transform& t = model->transform();
        tweens.Rotate(t, slot.rotation, tuning ? tuning->itemPlacingRotationDuration : 0.0f)
            .SetEase(tuning ? tuning->itemPlacingRotationEase : engine::Ease::OutQuad);
        note->model = model;
        note->flyingIn = true;
        note->flightIn = tweens.Jump(t, slot.position, Unlocker::kNoteArc, 1, tuning ? tuning->moneyFlyDuration : 0.0f)
                             .SetEase(tuning ? tuning->moneyFlyEase : engine::Ease::OutQuad)
                             .OnComplete([self = engine::Ref<MoneyStack>(this), note] {
                                 if (MoneyStack* pile = self.Get()) pile->NoteLanded(note);
                             });
        model->SetParent(gameObject(), true);
        ChangeMoneyInFlight(1);
    }
    _placedMoneyModels.emplace_back(model);
    _placedNotes.push_back(std::move(note));
    _nextPlacingIndex += 1;
    if (_freeSlots > 0) _freeSlots -= 1;
}

void MoneyStack::NoteLanded(const std::shared_ptr<Note>& note) {
    if (!note->flyingIn) return;
    note->flyingIn = false;
    ChangeMoneyInFlight(-1);
    CallSound::PlayAt(&CallSound::coinDrop, transform().position());
}

// ---- emptying -----------------------------------------------------------------------

void MoneyStack::TriggerEnterPlayer(engine::Transform* other) {
    Player* player = Interfaces::RoleOn<Player>(other);
    if (!player) return;
    if (!_currentPlayerCached) _currentPlayerCached = player;
    isPlayerInRange = true;
    _editedMoneyCallDelay = givingMoneyBaseDelay;
    GiveStep();
}

void MoneyStack::TriggerExitPlayer(engine::Transform* other) {
    if (isPlayerInRange && Interfaces::RoleOn<Player>(other)) isPlayerInRange = false;
}

void MoneyStack::GiveStep() {
    if (_placedNotes.empty()) {
        _nextPlacingIndex = 0;
        _freeSlots = Capacity();
        return;
    }
    std::shared_ptr<Note> note = std::move(_placedNotes.back());
    _placedNotes.pop_back();
    _placedMoneyModels.pop_back();
    _leavingNotes.push_back(note);
    world().DelayedCall(
        _editedMoneyCallDelay,
        [this, note] {
            SendNoteToPlayer(note);
            GiveStep();
        },
        this);
}

void MoneyStack::SendNoteToPlayer(const std::shared_ptr<Note>& note) {
    std::erase(_leavingNotes, note);
    Player* player = _currentPlayerCached.Get();
    if (!player) _currentPlayerCached = player = Player::Instance();
    if (!player) {
        // Nobody to pay: the note lies where it was, back on top of the pile.
        _placedMoneyModels.push_back(note->model);
        _placedNotes.push_back(note);
        return;
    }
    if (note->flyingIn) {
        // Picked while still landing: it turns toward the player without touching down.
        note->flightIn.Kill();
        note->flyingIn = false;
    } else {
        ChangeMoneyInFlight(1);
    }
    ++_notesToPlayer;

    const GameDataSystemScripts::TweenSettingsValue* tuning = tweenSettingsValue;
    const float duration = tuning ? tuning->moneyFlyDuration : 0.0f;
    if (engine::GameObject* model = note->model.Get()) {
        auto& tweens = engine::Tweens(world());
        tweens.KillAll(model->transform());
        // Up in an arc into the stack the player holds at his chest.
        tweens
            .Jump(model->transform(), player->transform().position() + glm::vec3(0, Unlocker::kNoteChestHeight, 0),
                  Unlocker::kNoteArc, 1, duration)
            .SetEase(tuning ? tuning->moneyFlyEase : engine::Ease::OutQuad)
            .OnComplete([self = engine::Ref<MoneyStack>(this), note] {
                if (MoneyStack* pile = self.Get()) pile->NoteReachedPlayer(note);
            });
    } else {
        // No model to show: the unit still takes the flight's time.
        world().DelayedCall(
            duration, [this, note] { NoteReachedPlayer(note); }, this);
    }
}

void MoneyStack::NoteReachedPlayer(const std::shared_ptr<Note>& note) {
    --_notesToPlayer;
    ChangeMoneyInFlight(-1);
    if (Player* player = _currentPlayerCached.Get())
        player->GiveMoney(1);
    else
        world().Service<engine::Stats>().Add(stats::kNotesDropped);
    if (engine::GameObject* model = note->model.Get()) world().Service<engine::ObjectPool>().Return(model);
    const float speedUp = tweenSettingsValue ? static_cast<float>(tweenSettingsValue->moneySpeedUpPercent) : 0.0f;
    _editedMoneyCallDelay *= 1.0f - speedUp / 100.0f;
}

}  // namespace farm::_01_Scripts::Gameplay
