// A dock built in code for the ship suite: the dock tile (paid with one crate), the ship with
// its visible part and two deck zones, the countdown display, the play camera on the player,
// a task giver, the dock's money pile and its delivery, and a carrying character standing
// in for the player or a stocker.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/Deck/DeckDelivery.h"
#include "_01_Scripts/Deck/DeckPlacingZone.h"
#include "_01_Scripts/Deck/MerchantShip.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Managers/CustomerTaskGiver.h"

namespace shiptest {

using farm::_01_Scripts::Deck::DeckDelivery;
using farm::_01_Scripts::Deck::DeckPlacingZone;
using farm::_01_Scripts::Deck::MerchantShip;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;
using farm::_01_Scripts::Gameplay::CustomerTask;
using farm::_01_Scripts::Gameplay::GroundUnlockerItem;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using farm::_01_Scripts::Gameplay::MoneyStack;
using farm::_01_Scripts::Managers::CustomerTaskGiver;
using testutil::ExpectNear;

constexpr double kFrame = engine::World::kHeadlessFrame;
constexpr float kFlight = 0.3f;  // an item's flight onto the deck
// Offshore position of the ship's root. Tests expect it before each arrival and again after each
// departure.
constexpr glm::vec3 kShipStart{40, 0, 0};
// Also the last arrival waypoint, so a docked ship must lie exactly here.
constexpr glm::vec3 kDockedAt{5, 0, 0};

/// Stands in for the player or a stocker: forwards to its carrier and logs what stations ask.
struct Giver : engine::Component, farm::_01_Scripts::Interfaces::IItemGiver {
    // Has to be set before a station talks to the giver, since the methods below use it without a
    // check.
    engine::Ref<ItemCarrier> carrier;
    // Both counters start again at 0 in BuyDock, so tests see just what was asked after the dock
    // was paid.
    int reordered = 0;
    int finished = 0;
    std::vector<std::pair<double, ItemType*>> given;  // world time and kind of each item handed out

    void FinishedGiving() override { ++finished; }
    void FinishedTrashing() override {}
    void ReorderItemsPositions() override {
        ++reordered;
        carrier->ReorderItemsPositions();
    }
    int GetCurrentAmountOfCarryingItems() override { return carrier->AmountOfCarryingItems(); }
    // Notes an entry only when the carrier really had such an item. A request that comes back
    // empty leaves the log as it was, so its size is the number of items handed out.
    Item* GetLastValidItem(ItemType* t) override {
        Item* item = carrier->GetLastValidItem(t);
        if (item) given.emplace_back(world().time(), t);
        return item;
    }
    Item* GetLastItem() override { return carrier->GetLastItem(); }
    bool CanGiveItem() override { return true; }
    engine::Transform* GetMyTransform() override { return &transform(); }
};

using testutil::NoteTemplate;

/// How the dock is built.
struct DockOptions {
    bool dockAlreadyBought = false;  // the tile comes back unlocked, as after a restart
    int waitingTime = 30;
    // Minimum and maximum are equal by default, here and for the amounts below, which makes the
    // random draw predictable: two tasks of three items. Tests of the draw itself widen the range.
    int tasksMinAmount = 2;
    int tasksMaxAmount = 2;
    int minAmountPerTask = 3;
    int maxAmountPerTask = 3;
    float arrivalDuration = 4;
    float departureDuration = 3;
    // Bounds in seconds of the random time offshore between visits. Setting both to the same value
    // makes the pause exact.
    float pauseMin = 5;
    float pauseMax = 8;
    int zones = 2;
    // Without it both the pile pointer and the delivery's money stack stay null.
    bool withMoneyStack = true;
};

// The reward listener captures this object and the pile is given the address of the note, so a
// dock has to stay where it was constructed. The raw pointers refer to objects and assets that
// belong to the world.
struct Dock {
    engine::World world;
    TweenSettingsValue* tuning;
    BoolValue* canUseInput;
    IntValue* capacity;
    ItemType* crate;  // pays the dock tile
    ItemType* apple;
    ItemType* corn;
    CustomerTask* appleTask;
    CustomerTask* cornTask;
    NoteTemplate note;

    CustomerTaskGiver* taskGiver = nullptr;
    engine::PlayCamera* cam = nullptr;
    GroundUnlockerItem* dockTile = nullptr;
    engine::GameObject* dockUnlocked = nullptr;
    MerchantShip* ship = nullptr;
    engine::GameObject* holder = nullptr;
    engine::GameObject* timeCanvas = nullptr;
    engine::TextLabel* timer = nullptr;
    // This list and the two after it run in parallel: index i is the zone, its amount text and its
    // icon. They hold as many entries as the options ask for, possibly none.
    std::vector<DeckPlacingZone*> zones;
    std::vector<engine::TextLabel*> zoneTexts;
    std::vector<engine::UIImage*> zoneImages;
    MoneyStack* pile = nullptr;
    DeckDelivery* delivery = nullptr;
    Giver* giver = nullptr;
    ItemCarrier* carrier = nullptr;
    std::vector<int> rewards;  // every OnTaskCompletedRewardAmount

    explicit Dock(const DockOptions& o = {}) {
        farm::RegisterGameTypes();
        auto& assets = world.assets();
        tuning = assets.Create<TweenSettingsValue>("Tuning");
        // Linear flights of a fixed length let tests work out when an item lands: one handed over
        // 0.1 s before the countdown ends arrives 0.2 s after it.
        tuning->itemPlacingPositionDuration = kFlight;
        tuning->itemPlacingPositionEase = engine::Ease::Linear;
        tuning->itemPlacingRotationDuration = kFlight;
        tuning->itemTakingPositionDuration = 0.2f;
        tuning->itemReorderDuration = 0.2f;
        tuning->moneyFlyDuration = 0.5f;
        canUseInput = assets.Create<BoolValue>("CanUseInput");
        canUseInput->defaultValue = true;
        assets.Use(canUseInput);
        capacity = assets.Create<IntValue>("Capacity");
        // Room for the largest load in these tests, such as five apples and three corn carried
        // together.
        capacity->defaultValue = 12;
        assets.Use(capacity);
        crate = assets.Create<ItemType>("Crate");
        apple = assets.Create<ItemType>("Apple");
        corn = assets.Create<ItemType>("Corn");
        appleTask = assets.Create<CustomerTask>("AppleTask");
        appleTask->itemType = apple;
        appleTask->taskIcon = "apple-icon";
        appleTask->taskWorth = 5;  // never what the ship pays
        cornTask = assets.Create<CustomerTask>("CornTask");
        cornTask->itemType = corn;
        cornTask->taskIcon = "corn-icon";
        cornTask->taskWorth = 5;
        auto* channel = assets.Create<farm::DataSystem::GameEvent>("OnUnlockerUnlocked");

        // Objects with components to set up are created quietly and woken once their fields are
        // filled in, so code that runs on waking finds a complete setup. The tile, the ship, the
        // pile and the delivery follow the same pattern.
        engine::GameObject* player = world.CreateObjectQuiet("Player");
        player->transform().SetPosition({0, 0, -6});
        carrier = player->AddComponent<ItemCarrier>();
        carrier->itemToCarryStartPlace = {0, 1, 0};
        carrier->itemToCarryOffset = 0.3f;
        carrier->maxCarryingCapacity = capacity;
        carrier->tweenSettingsValue = tuning;
        carrier->itemsParent = &player->transform();
        giver = player->AddComponent<Giver>();
        giver->carrier = carrier;
        world.Wake(player);

        cam = world.CreateObject("PlayCam")->AddComponent<engine::PlayCamera>();
        // The giver is the camera's resting target. Tests expect the camera to return to it after
        // each showcase.
        cam->SetFollowTarget(&player->transform());

        taskGiver = world.CreateObject("TaskGiver")->AddComponent<CustomerTaskGiver>();
        // The order matters: tasks go to the zones in list order, so apples are asked for on zone
        // 0 and corn on zone 1.
        taskGiver->tasksInUse = {appleTask, cornTask};

        // The dock tile; after a restart its saved active states say it was bought.
        engine::GameObject* tileRoot = world.CreateObjectQuiet("DockTile");
        tileRoot->transform().SetPosition({0, 0, -3});
        dockUnlocked = world.CreateObjectQuiet("Unlocked", tileRoot);
        engine::GameObject* locked = world.CreateObjectQuiet("Locked", tileRoot);
        // Exactly one of the two children is active. Which one decides whether the tile starts out
        // as bought, so this has to be set before the tile is woken.
        dockUnlocked->SetActive(o.dockAlreadyBought);
        locked->SetActive(!o.dockAlreadyBought);
        dockTile = tileRoot->AddComponent<GroundUnlockerItem>();
        dockTile->OnUnlockerUnlocked = channel;
        dockTile->unlocked = dockUnlocked;
        dockTile->locked = locked;
        dockTile->tweenSettingsValue = tuning;
        dockTile->acceptableItemType = crate;
        dockTile->objUnlockPrice = 1;
        world.Wake(tileRoot);

        // Waypoints.
        std::vector<engine::Ref<engine::Transform>> arrival, departure;
        // From x = 40 the ship passes x = 20 and ends at the dock at x = 5, moving toward -x all
        // the way.
        for (glm::vec3 p : {glm::vec3{20, 0, 0}, kDockedAt}) arrival.emplace_back(&Point(p)->transform());
        // The departure ends at z = 20, away from the offshore start. A ship found at kShipStart
        // after leaving has therefore been put back there, not just sailed to its last point.
        for (glm::vec3 p : {glm::vec3{5, 0, 20}, glm::vec3{40, 0, 20}}) departure.emplace_back(&Point(p)->transform());

        // The ship, kept inactive in the scene; the delivery brings it to life. Its zones
        // sit on the visible part, hidden until the dock is paid.
        engine::GameObject* shipRoot = world.CreateObjectQuiet("Ship");
        shipRoot->transform().SetPosition(kShipStart);
        holder = world.CreateObjectQuiet("Holder", shipRoot);
        holder->SetActive(false);
        for (int i = 0; i < o.zones; ++i) {
            engine::GameObject* z = world.CreateObjectQuiet("Zone" + std::to_string(i), holder);
            // Zones stand 2 units apart along z. Each is 2 cells of 0.5 deep, 1 unit in all, so
            // neighbours do not overlap.
            z->transform().SetLocalPosition({0, 1, 2.0f * static_cast<float>(i)});
            auto* zone = z->AddComponent<DeckPlacingZone>();
            zone->tweenSettingsValue = tuning;
            // 2 x 2 x 2 cells give the capacity of 8 that the tests rely on, both as MaxSlots and
            // as the limit for amounts per task.
            zone->width = 2;
            zone->depth = 2;
            zone->height = 2;
            zone->cellSize = 0.5f;
            auto* image = world.CreateObjectQuiet("Icon", z)->AddComponent<engine::UIImage>();
            auto* text = world.CreateObjectQuiet("Amount", z)->AddComponent<engine::TextLabel>();
            zone->taskImage = image;
            zone->taskAmountTxt = text;
            zones.push_back(zone);
            zoneImages.push_back(image);
            zoneTexts.push_back(text);
        }
        timeCanvas = world.CreateObjectQuiet("TimeCanvas", shipRoot);
        timeCanvas->SetActive(false);
        timer = world.CreateObjectQuiet("Timer", timeCanvas)->AddComponent<engine::TextLabel>();
        ship = shipRoot->AddComponent<MerchantShip>();
        ship->canUseInput = canUseInput;
        ship->currentPlayCam = cam;
        ship->timeCanvas = timeCanvas;
        ship->timerTxt = timer;
        ship->myHolder = holder;
        ship->dockUnlocker = dockTile;
        for (DeckPlacingZone* zone : zones) ship->placingZones.emplace_back(zone);
        ship->waitingTime = o.waitingTime;
        // The arrival showcase lasts 0.5 + 2 = 2.5 s and ends before the default 4 s arrival does,
        // which lets tests tell the two apart.
        ship->initialCamDelay = 0.5f;
        ship->camArrivalFollowTime = 2;
        ship->camDepartureFollowTime = 1;
        ship->tasksMinAmount = o.tasksMinAmount;
        ship->tasksMaxAmount = o.tasksMaxAmount;
        ship->minAmountPerTask = o.minAmountPerTask;
        ship->maxAmountPerTask = o.maxAmountPerTask;
        ship->arrivalDuration = o.arrivalDuration;
        // Linear easing keeps the ship moving from the first frame, so a position read shortly
        // after the start already differs from kShipStart.
        ship->arrivalEase = engine::Ease::Linear;
        ship->travelPointsArrival = arrival;
        ship->departureDuration = o.departureDuration;
        ship->departureEase = engine::Ease::Linear;
        ship->travelPointsDeparture = departure;
        ship->spawnMinSecondsSinceLastSpawn = o.pauseMin;
        ship->spawnMaxSecondsSinceLastSpawn = o.pauseMax;
        // Switched off before it is woken, so an active ship later on proves that the delivery
        // activated it.
        shipRoot->SetActive(false);
        world.Wake(shipRoot);
        // Listens on the ship directly and not through the delivery, so rewards are recorded even
        // when a test disables the delivery.
        ship->OnTaskCompletedRewardAmount.Add([this](int r) { rewards.push_back(r); });

        if (o.withMoneyStack) {
            engine::GameObject* p = world.CreateObjectQuiet("Pile");
            p->transform().SetPosition({0, 0, -4});
            pile = p->AddComponent<MoneyStack>();
            pile->width = 3;
            pile->depth = 3;
            pile->height = 3;
            // One offset for each of the three layers. With 3 x 3 notes per layer the pile has
            // room for 27, well above the largest reward of 7 in these tests.
            pile->layerOffsets = {glm::vec3(0), glm::vec3(0), glm::vec3(0)};
            pile->cellSize = 0.2f;
            pile->tweenSettingsValue = tuning;
            pile->moneyModel = &note;
            world.Wake(p);
        }

        engine::GameObject* d = world.CreateObjectQuiet("Delivery");
        delivery = d->AddComponent<DeckDelivery>();
        delivery->merchantShip = ship;
        // Null when the dock is built without a pile.
        delivery->moneyStack = pile;
        // Woken last, because it activates the ship, whose fields, zones and tile must be complete
        // by then.
        world.Wake(d);
        world.Frame(kFrame);  // starts
    }

    engine::GameObject* Point(glm::vec3 at) {
        engine::GameObject* o = world.CreateObject("Waypoint");
        o->transform().SetPosition(at);
        return o;
    }

    /// Hands n items of that kind to the carrier and lets them settle on the stack.
    void Carry(ItemType* type, int n) {
        for (int i = 0; i < n; ++i) {
            engine::GameObject* o = world.CreateObject(type->assetName());
            o->transform().SetPosition(giver->transform().position());
            Item* item = o->AddComponent<Item>();
            item->myItemType = type;
            // The count goes up before the item is added, one for one, so the carrier's number and
            // its list agree after each pass.
            carrier->IncreaseAmountOfCarryingItems(1);
            carrier->AddItemToCarry(item, {});
        }
        // Longer than the 0.2 s an item takes to reach the stack, so the items are at rest on
        // return. This time also counts against a running countdown or arrival.
        world.Advance(0.3);
    }
    int Carried(ItemType* type) const {
        int n = 0;
        // References whose item no longer exists are skipped, so only living items of that kind
        // are counted.
        for (const auto& ref : carrier->carryingItems)
            if (Item* item = ref.Get(); item && item->myItemType == type) ++n;
        return n;
    }

    /// Pays the dock tile with one crate: it unlocks when the crate lands.
    void BuyDock() {
        // Costs 0.3 s for the pick-up and then the crate's flight, so the unlock falls inside this
        // call. Tests that need its exact time subscribe to the tile's event beforehand.
        Carry(crate, 1);
        dockTile->TriggerEntered(&giver->transform());
        // A failed assertion leaves this helper only. The test goes on, so its own checks have to
        // notice a dock that stayed locked.
        ASSERT_TRUE(RunUntil([&] { return dockTile->IsUnlocked(); }, 2.0)) << "the dock tile unlocks";
        dockTile->TriggerExited(&giver->transform());
        // What the tile asked of the giver is not the deck's business.
        giver->given.clear();
        giver->reordered = 0;
        giver->finished = 0;
    }

    // Stands in for the collider: the delivery is told directly that the giver came into range,
    // wherever the giver stands.
    void Enter() { delivery->TriggerEntered(&giver->transform()); }
    void Exit() { delivery->TriggerExited(&giver->transform()); }

    /// Gives the zones fixed tasks in place of the drawn ones (during the arrival).
    void SetTasks(int appleAmount, int cornAmount) {
        // Needs a dock with at least two zones. Called once the arrival has begun, since the start
        // of a visit sets up the zones with its own tasks.
        zones[0]->SetupTask(appleTask, appleAmount);
        zones[1]->SetupTask(cornTask, cornAmount);
    }

    /// Runs frames until pred holds or `seconds` pass; false when it never held.
    template <class Pred>
    bool RunUntil(Pred pred, double seconds) {
        // Adding a half rounds to the nearest frame, so a product that falls just below a whole
        // number does not lose one: 0.3 s gives 18 frames.
        const auto frames = static_cast<long>(seconds * 60.0 + 0.5);
        for (long i = 0; i < frames; ++i) {
            if (pred()) return true;
            world.Frame(kFrame);
        }
        // One last check, so that a condition met by the final frame still counts.
        return pred();
    }

    /// Runs until the ship lies at the dock.
    void RunUntilDocked(double seconds = 20) {
        // The default of 20 s covers a full pause of up to 8 s plus the 4 s arrival. As in
        // BuyDock, a failure here does not stop the calling test.
        ASSERT_TRUE(RunUntil([&] { return ship->IsShipDocked(); }, seconds)) << "the ship docks";
    }

    long long Stat(const std::string& name) { return world.Service<engine::Stats>().Get(name); }
    bool LogHas(const std::string& text) const {
        // Matches any part of a message, unlike LogCount, which wants the whole text.
        for (const auto& e : engine::Log::Get().Entries())
            if (e.message.find(text) != std::string::npos) return true;
        return false;
    }
    int LogCount(const std::string& text) const {
        int n = 0;
        // Compares the complete message, so a warning with different or added words is not
        // counted. Tests use the number to tell a warning given once from one repeated at each
        // visit.
        for (const auto& e : engine::Log::Get().Entries())
            if (e.message == text) ++n;
        return n;
    }
};

}  // namespace shiptest
