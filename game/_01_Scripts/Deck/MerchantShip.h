// MerchantShip: the ship that calls at the dock once the dock tile is paid. Each visit it
// sails in along a path while the camera follows it, gives its deck zones one task each,
// counts down once docked, pays one money unit per delivered item when every task is
// fulfilled (through the dock's delivery) or leaves empty-handed when time runs out, then
// jumps back offshore, clears its deck and returns after a random pause.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"

namespace engine {
class PlayCamera;
class TextLabel;
}  // namespace engine
namespace farm {
void RegisterDeckTypes();
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
}
namespace farm::_01_Scripts::Gameplay {
class GroundUnlockerItem;
}

namespace farm::_01_Scripts::Deck {

class DeckPlacingZone;

/// Runs the merchant ship's visits. One per scene.
class MerchantShip : public engine::Component {
public:
    /// The shared input permission; off while the camera follows the ship.
    GameDataSystemScripts::BoolValue* canUseInput = nullptr;
    /// The camera whose follow target the showcases change.
    engine::Ref<engine::PlayCamera> currentPlayCam;
    /// The countdown display.
    engine::Ref<engine::GameObject> timeCanvas;
    /// Shows the remaining whole seconds.
    engine::Ref<engine::TextLabel> timerTxt;
    /// The ship's visible part; shown once the dock is paid.
    engine::Ref<engine::GameObject> myHolder;
    /// The dock tile whose unlock starts the visits.
    engine::Ref<Gameplay::GroundUnlockerItem> dockUnlocker;
    /// The deck zones, in task order.
    std::vector<engine::Ref<DeckPlacingZone>> placingZones;
    /// The camera's follow target before the showcase now running.
    engine::Ref<engine::Transform> _originalFollow;
    /// Seconds the ship stays docked.
    int waitingTime = 0;
    /// Seconds between locking input and the camera move.
    float initialCamDelay = 0;
    /// Seconds the camera follows the arriving ship.
    float camArrivalFollowTime = 0;
    /// Seconds the camera follows the departing ship.
    float camDepartureFollowTime = 0;
    /// Fewest and most tasks per visit (the most is lowered to the number of zones).
    int tasksMinAmount = 0;
    int tasksMaxAmount = 0;
    /// Smallest and largest amount per task (the largest is lowered to the first zone's capacity).
    int minAmountPerTask = 0;
    int maxAmountPerTask = 0;
    /// Seconds of the arrival path.
    float arrivalDuration = 0;
    engine::Ease arrivalEase = engine::Ease::OutQuad;
    std::vector<engine::Ref<engine::Transform>> travelPointsArrival;
    /// World positions of travelPointsArrival, taken at start.
    std::vector<glm::vec3> _pathPointsArrival;
    /// Seconds of the departure path.
    float departureDuration = 0;
    engine::Ease departureEase = engine::Ease::OutQuad;
    std::vector<engine::Ref<engine::Transform>> travelPointsDeparture;
    /// World positions of travelPointsDeparture, taken at start.
    std::vector<glm::vec3> _pathPointsDeparture;
    /// Shortest and longest pause before a visit, seconds (real time).
    float spawnMinSecondsSinceLastSpawn = 0;
    float spawnMaxSecondsSinceLastSpawn = 0;

    /// A departure may start.
    bool shipCanLeaveDock = false;
    /// The visit is over; the ship leaves as soon as it is allowed to.
    bool shipShouldLeaveDock = false;

    /// Called with the reward (one unit per delivered item) when every task is fulfilled.
    engine::Event<int> OnTaskCompletedRewardAmount;

    /// The ship lies at the dock.
    bool IsShipDocked() const { return _isShipDocked; }
    void SetIsShipDocked(bool value) { _isShipDocked = value; }
    /// The deck accepts deliveries.
    bool CanTakeItems() const { return _canTakeItems; }
    void SetCanTakeItems(bool value) { _canTakeItems = value; }

    /// Allows (or forbids) the departure; allowing it once the visit is over starts it.
    void ShipCanLeaveDock(bool value);

    int AmountOfTasksGenerated() const { return _amountOfTasksGenerated; }
    int AmountOfTasksCompleted() const { return _amountOfTasksCompleted; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend void farm::RegisterDeckTypes();

    void DockUnlocked();
    void SendShipToDockAfterPause();
    void SendShipToDock();
    void CreateTask();
    void Docked();
    engine::Routine CountTime();
    void OnZoneTaskCompleted();
    void SendShipToRestartIfPossible();
    void Departed();
    engine::Routine CameraShowCase(engine::Ref<engine::Transform> target, float followTime);
    void EndShowcase();
    static std::vector<glm::vec3> PositionsOf(const std::vector<engine::Ref<engine::Transform>>& points);

    bool _isShipDocked = false;
    bool _canTakeItems = false;
    int _amountOfTasksGenerated = 0;
    int _amountOfTasksCompleted = 0;
    glm::vec3 _originalPosition{0};
    engine::RoutineHandle _timeCorouine;
    int _showcasesRunning = 0;
    /// The visits have begun (by the dock's unlock or at start); they begin once.
    bool _cycleStarted = false;
};

}  // namespace farm::_01_Scripts::Deck
