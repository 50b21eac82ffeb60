/*
 * Runs a repeating visit in which each step schedules the next through a delayed call, a path's
 * completion or a routine. Two flags gate the departure: shipShouldLeaveDock means the visit is
 * over, shipCanLeaveDock means nothing holds the ship back. When time runs out the ship leaves by
 * itself; when all tasks are fulfilled it raises the reward event and relies on a handler to call
 * ShipCanLeaveDock(true) after paying. Departed then resets the ship and its deck and starts the
 * next pause.
 */
#include "_01_Scripts/Deck/MerchantShip.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/Deck/DeckPlacingZone.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Managers/CustomerTaskGiver.h"

namespace farm::_01_Scripts::Deck {

namespace {

constexpr int kPathResolution = 10;
constexpr float kLookAhead = 0.01f;                   // fraction of the path
constexpr glm::vec3 kShipForward{-1.0f, 0.0f, 0.0f};  // the hull points along its local -x

}  // namespace

// Keeps the order of the points but skips references that no longer resolve, so the result can be
// shorter than the input.
std::vector<glm::vec3> MerchantShip::PositionsOf(const std::vector<engine::Ref<engine::Transform>>& points) {
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const auto& point : points)
        if (const engine::Transform* t = point.Get()) out.push_back(t->position());
    return out;
}

void MerchantShip::OnEnable() {
    // Only a locked dock is listened to; one that is already unlocked is picked up by Start.
    if (Gameplay::GroundUnlockerItem* dock = dockUnlocker.Get(); dock && !dock->IsUnlocked())
        dock->Unlocked.Add(this, &MerchantShip::DockUnlocked);
    for (const auto& ref : placingZones)
        if (DeckPlacingZone* zone = ref.Get()) zone->OnTaskCompleted.Add(this, &MerchantShip::OnZoneTaskCompleted);
}

void MerchantShip::OnDisable() {
    // Removed whatever the tile's state: the tile must not call a ship that is gone.
    if (Gameplay::GroundUnlockerItem* dock = dockUnlocker.Get())
        dock->Unlocked.Remove(this, &MerchantShip::DockUnlocked);
    for (const auto& ref : placingZones)
        if (DeckPlacingZone* zone = ref.Get()) zone->OnTaskCompleted.Remove(this, &MerchantShip::OnZoneTaskCompleted);
    // Our object going away stops a showcase mid-way; the shared input flag outlives the
    // scene and must not stay off.
    if (_showcasesRunning > 0 && !gameObject()->activeInHierarchy()) EndShowcase();
}

void MerchantShip::Start() {
    // Position and both routes are read once, before the first sailing, so travel points that move
    // later do not change the course.
    _originalPosition = transform().position();
    _pathPointsArrival = PositionsOf(travelPointsArrival);
    _pathPointsDeparture = PositionsOf(travelPointsDeparture);

    Gameplay::GroundUnlockerItem* dock = dockUnlocker.Get();
    if (!dock) {
        engine::Log::Get().Warning(gameObject()->Path() + ": MerchantShip has no dockUnlocker; it never sails");
        return;
    }
    if (!dock->IsUnlocked()) return;  // waits for DockUnlocked
    // The unlock may have come between OnEnable and Start, in which case DockUnlocked already
    // began the visits and a second chain must not start.
    if (_cycleStarted) return;
    _cycleStarted = true;
    if (engine::GameObject* holder = myHolder.Get()) holder->SetActive(true);
    SendShipToDockAfterPause();
}

void MerchantShip::DockUnlocked() {
    if (_cycleStarted) return;
    _cycleStarted = true;
    if (engine::GameObject* holder = myHolder.Get()) holder->SetActive(true);
    // A fresh unlock sends the ship at once, while a dock found unlocked in Start waits out a
    // random pause first.
    SendShipToDock();
}

void MerchantShip::SendShipToDockAfterPause() {
    const float pause = world().random().Range(spawnMinSecondsSinceLastSpawn, spawnMaxSecondsSinceLastSpawn);
    world().DelayedCall(
        pause, [this] { SendShipToDock(); }, this);
}

void MerchantShip::SendShipToDock() {
    shipCanLeaveDock = false;
    shipShouldLeaveDock = false;
    if (engine::GameObject* canvas = timeCanvas.Get()) canvas->SetActive(true);
    if (engine::TextLabel* label = timerTxt.Get()) label->SetText(std::to_string(waitingTime));
    // The zones get their tasks while the ship is still at sea; deliveries stay closed until
    // Docked sets _canTakeItems.
    CreateTask();
    CallSound::Play(&CallSound::shipArriving);
    StartRoutine(CameraShowCase(&transform(), camArrivalFollowTime));
    engine::Tweens(world())
        .Path(transform(), _pathPointsArrival, arrivalDuration, engine::PathType::CatmullRom, kPathResolution)
        .SetEase(arrivalEase)
        .SetLookAt(kLookAhead, kShipForward)
        .OnComplete([self = engine::Ref<MerchantShip>(this)] {
            if (MerchantShip* ship = self.Get()) ship->Docked();
        });
}

void MerchantShip::CreateTask() {
    auto& log = engine::Log::Get();
    if (placingZones.empty()) {
        log.Warning("Placing zones not assigned!");
        return;
    }
    const int zoneCount = static_cast<int>(placingZones.size());
    if (zoneCount < tasksMaxAmount) {
        log.Warning("Tasks max amount doesn't mach placing zones count!");
        // Overwrites the setting itself, so the lowered value holds for later visits too: a
        // maximum of 6 with 4 zones becomes 4, and the warning is not repeated.
        tasksMaxAmount = zoneCount;
    }
    // Only the first zone's capacity is consulted, and the result limits the amount for every
    // zone.
    if (const DeckPlacingZone* first = placingZones.front().Get(); first && first->MaxSlots() < maxAmountPerTask) {
        log.Warning("Max amount for task doesn't match placing zone free places amount!");
        maxAmountPerTask = first->MaxSlots();
    }

    engine::Random& random = world().random();
    // The upper bound is exclusive, hence the + 1: limits of 2 and 4 draw 2, 3 or 4.
    int n = random.Range(tasksMinAmount, tasksMaxAmount + 1);
    Managers::CustomerTaskGiver* taskGiver = Managers::CustomerTaskGiver::Instance();
    const std::vector<Gameplay::CustomerTask*> noTasks;
    const std::vector<Gameplay::CustomerTask*>& tasksInUse = taskGiver ? taskGiver->GetTasksInUse() : noTasks;
    if (static_cast<int>(tasksInUse.size()) < n) n = static_cast<int>(tasksInUse.size());
    // A minimum above the number of zones must not index past the deck.
    n = std::clamp(n, 0, zoneCount);
    _amountOfTasksGenerated = n;

    for (int i = 0; i < zoneCount; ++i) {
        DeckPlacingZone* zone = placingZones[static_cast<size_t>(i)].Get();
        // With 4 zones and n = 2, zones 0 and 1 take tasks 0 and 1, and zones 2 and 3 are hidden,
        // which makes the delivery pass over them.
        if (i >= n) {
            if (zone) zone->gameObject()->SetActive(false);
            continue;
        }
        const int amount = random.Range(minAmountPerTask, maxAmountPerTask + 1);
        if (!zone) continue;
        zone->gameObject()->SetActive(true);
        zone->SetupTask(tasksInUse[static_cast<size_t>(i)], amount);
    }
}

void MerchantShip::Docked() {
    // The slot tables must be rebuilt before deliveries open, since the ship has moved since they
    // were last computed.
    for (const auto& ref : placingZones)
        if (DeckPlacingZone* zone = ref.Get()) zone->RecalculatePlacingZones();
    _isShipDocked = true;
    _canTakeItems = true;
    shipCanLeaveDock = true;
    _timeCorouine = StartRoutine(CountTime());
}

engine::Routine MerchantShip::CountTime() {
    // Counts on a copy so that waitingTime stays intact for the next visit. From 3 the label goes
    // to 2, 1 and 0, one second apart, and the visit ends as soon as 0 is written.
    int t = waitingTime;
    for (;;) {
        if (t <= 0) {
            _canTakeItems = false;
            shipShouldLeaveDock = true;
            SendShipToRestartIfPossible();
            co_return;
        }
        co_await engine::WaitSeconds{1.0f};
        t -= 1;
        if (engine::TextLabel* label = timerTxt.Get()) label->SetText(std::to_string(t));
    }
}

void MerchantShip::OnZoneTaskCompleted() {
    // An item that lands after the countdown ended the visit neither pays nor sends the
    // ship off a second time.
    if (!_isShipDocked || shipShouldLeaveDock) return;
    _amountOfTasksCompleted += 1;
    if (_amountOfTasksCompleted != _amountOfTasksGenerated) return;

    // Stops the countdown first, so it cannot send the ship off while the reward is still being
    // paid.
    StopRoutine(_timeCorouine);
    if (engine::GameObject* canvas = timeCanvas.Get()) canvas->SetActive(false);
    _canTakeItems = false;
    shipShouldLeaveDock = true;
    int reward = 0;
    // Adds up landed items: two zones filled with 3 and 5 give a reward of 8.
    for (const auto& ref : placingZones)
        if (const DeckPlacingZone* zone = ref.Get()) reward += zone->OccupiedSlots();
    CallSound::Play(&CallSound::shipReward);
    if (OnTaskCompletedRewardAmount.HasHandlers()) OnTaskCompletedRewardAmount.Invoke(reward);
}

void MerchantShip::ShipCanLeaveDock(bool value) {
    shipCanLeaveDock = value;
    // Before the visit is over this only records the permission.
    if (value && shipShouldLeaveDock) SendShipToRestartIfPossible();
}

void MerchantShip::SendShipToRestartIfPossible() {
    if (!shipCanLeaveDock) return;
    if (!_isShipDocked) return;  // already on its way out
    // Cleared before the path starts, so another permission during the departure stops at the
    // check above.
    _isShipDocked = false;
    _canTakeItems = false;
    StartRoutine(CameraShowCase(&transform(), camDepartureFollowTime));
    engine::Tweens(world())
        .Path(transform(), _pathPointsDeparture, departureDuration, engine::PathType::CatmullRom, kPathResolution)
        .SetEase(departureEase)
        .SetLookAt(kLookAhead, kShipForward)
        .OnComplete([self = engine::Ref<MerchantShip>(this)] {
            if (MerchantShip* ship = self.Get()) ship->Departed();
        });
}

void MerchantShip::Departed() {
    transform().SetPosition(_originalPosition);
    for (const auto& ref : placingZones)
        if (DeckPlacingZone* zone = ref.Get()) zone->DestroyAllItemsAndReset();
    _amountOfTasksGenerated = 0;
    // Completion is tested by equality, so a count left at 3 would never match a following visit
    // with 2 tasks.
    _amountOfTasksCompleted = 0;
    SendShipToDockAfterPause();
}

engine::Routine MerchantShip::CameraShowCase(engine::Ref<engine::Transform> target, float followTime) {
    // Our own arrival and departure may overlap: the second must not return to the ship.
    if (_showcasesRunning == 0) {
        engine::PlayCamera* cam = currentPlayCam.Get();
        _originalFollow = cam ? cam->FollowTarget() : nullptr;
    }
    ++_showcasesRunning;
    if (canUseInput) canUseInput->SetMyValue(false);
    co_await engine::WaitSeconds{initialCamDelay};
    if (engine::PlayCamera* cam = currentPlayCam.Get()) cam->SetFollowTarget(target.Get());
    co_await engine::WaitSeconds{followTime};
    if (engine::PlayCamera* cam = currentPlayCam.Get()) cam->SetFollowTarget(_originalFollow.Get());
    if (canUseInput) canUseInput->SetMyValue(true);
    // EndShowcase may already have set the count to zero, and it must not go negative.
    if (_showcasesRunning > 0) --_showcasesRunning;
}

// Does at once what the end of CameraShowCase would have done, for all running showcases together.
void MerchantShip::EndShowcase() {
    _showcasesRunning = 0;
    if (engine::PlayCamera* cam = currentPlayCam.Get()) cam->SetFollowTarget(_originalFollow.Get());
    if (canUseInput) canUseInput->SetMyValue(true);
}

}  // namespace farm::_01_Scripts::Deck
