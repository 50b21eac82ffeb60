// The dock as content describes it: the ship's fields and bindings under their content
// names, a visit played through the delivery's trigger relay, and a restart after the dock
// was paid, which brings the ship back offshore and has it call after the random pause.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Persistence.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"
#include "engine/core/content/TypeRegistry.h"
#include "tests/common/TempDir.h"

#include "ShipRig.h"
#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"

using farm::_01_Scripts::Gameplay::ColliderTriggerEvent;
using namespace shiptest;

namespace {

using testutil::TempDir;

// One launch of the game on the save folder.
struct Launch {
    // Owns the whole scene. The two raw pointers below point into it, so they are valid only as
    // long as this launch lives.
    std::unique_ptr<engine::World> world;
    MerchantShip* ship = nullptr;
    Giver* player = nullptr;

    // Types are registered before the content store opens, because the scene names them, the
    // test's own giver included. The last step runs one frame, so a test's first look at the world
    // comes after that frame.
    explicit Launch(const std::string& saveDir) {
        farm::RegisterGameTypes();
        engine::Register<Giver>("TestGiver").Field("carrier", &Giver::carrier);
        world = std::make_unique<engine::World>();
        testutil::OpenContentStore(*world, saveDir, testutil::SuiteContentDir("ship"));
        ship = Find("Ship")->GetComponent<MerchantShip>();
        player = Find("Player")->GetComponent<Giver>();
        world->Frame(kFrame);
    }

    // A missing path records a failure that names it, but the null is still returned. Get and the
    // chained calls in the test therefore rely on the path being present in the suite's content.
    engine::GameObject* Find(const std::string& path) const {
        engine::GameObject* o = world->FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) const {
        return Find(path)->GetComponent<T>();
    }
    // The kind is used twice: as the name of the ItemType asset and as the name of the new object.
    // The failed assertion leaves only this helper, so the test itself would go on without the
    // items.
    void Carry(const std::string& kind, int n) {
        auto* type = dynamic_cast<ItemType*>(world->assets().Find(kind));
        ASSERT_NE(type, nullptr) << kind;
        ItemCarrier* carrier = player->carrier.Get();
        for (int i = 0; i < n; ++i) {
            engine::GameObject* o = world->CreateObject(kind);
            o->AddComponent<Item>()->myItemType = type;
            carrier->IncreaseAmountOfCarryingItems(1);
            carrier->AddItemToCarry(o->GetComponent<Item>(), {});
        }
        world->Advance(0.3);
    }
    template <class Pred>
    bool RunUntil(Pred pred, double seconds) {
        // The limit is turned into whole frames at 60 per second, rounded to the nearest: 2
        // seconds give 120 frames. The condition is checked before each frame and once after the
        // last, so one that already holds costs no time.
        for (long i = 0; i < static_cast<long>(seconds * 60.0 + 0.5); ++i) {
            if (pred()) return true;
            world->Frame(kFrame);
        }
        return pred();
    }
};

}  // namespace

TEST(ShipContent, AVisitPlayedThroughTheTriggerAndTheShipBackOffshoreAfterARestart) {
    TempDir save;
    {
        // The first launch lives in its own block, so its world is gone before the second one
        // opens the same folder. The folder object sits outside both blocks and outlasts them.
        Launch first(save.path);
        EXPECT_TRUE(first.Find("Ship")->activeSelf()) << "the delivery wakes the ship";
        EXPECT_FALSE(first.Find("Ship/Holder")->activeSelf());
        first.world->Advance(10);
        EXPECT_FALSE(first.Find("Ship/TimeCanvas")->activeSelf()) << "no ship while the dock is unpaid";

        // Paying the dock brings the ship in at once.
        first.Carry("Crate", 1);
        auto* tile = first.Get<GroundUnlockerItem>("DockTile");
        tile->TriggerEntered(&first.player->transform());
        ASSERT_TRUE(first.RunUntil([&] { return tile->IsUnlocked(); }, 2));
        tile->TriggerExited(&first.player->transform());
        EXPECT_TRUE(first.Find("Ship/Holder")->activeSelf());
        EXPECT_EQ(first.Get<engine::TextLabel>("Ship/TimeCanvas/Timer")->Text(), "20");
        EXPECT_EQ(first.Get<engine::TextLabel>("Ship/Holder/Zone0/Amount")->Text(), "0/2");
        EXPECT_EQ(first.Get<engine::UIImage>("Ship/Holder/Zone1/Icon")->sprite, "corn-icon");

        // Both loads are picked up while the ship is still sailing in. Two apples and two corn
        // fill both zones exactly, which is where the 4 notes and the reward statistic of 4
        // further down come from.
        first.Carry("Apple", 2);
        first.Carry("Corn", 2);
        ASSERT_TRUE(first.RunUntil([&] { return first.ship->IsShipDocked(); }, 5));
        auto* relay = first.Get<ColliderTriggerEvent>("Delivery/Trigger");
        // The relay's events are invoked directly, so what is under test is the content's binding
        // from the trigger to the delivery. Calling the delivery itself would pass even with that
        // binding absent.
        relay->triggerEntered.Invoke(&first.player->transform());
        ASSERT_TRUE(first.RunUntil([&] { return !first.ship->IsShipDocked(); }, 3));
        relay->triggerExited.Invoke(&first.player->transform());
        auto* pile = first.Get<MoneyStack>("Pile");
        ASSERT_TRUE(first.RunUntil([&] { return pile->MoneyOnPile() == 4; }, 2));
        EXPECT_EQ(first.world->Service<engine::Stats>().Get("shipRewardsPaid"), 4);

        // The state dump names the ship's and the zones' state as content does.
        const engine::Json ship = engine::DumpFields(*first.ship);
        EXPECT_EQ(ship.at("IsShipDocked"), false);
        EXPECT_EQ(ship.at("shipShouldLeaveDock"), true);
        EXPECT_EQ(ship.at("_amountOfTasksGenerated"), 2);
        // This is the configured length of the stay, which the countdown does not use up.
        EXPECT_EQ(ship.at("waitingTime"), 20);
        const engine::Json zone = engine::DumpFields(*first.Get<DeckPlacingZone>("Ship/Holder/Zone0"));
        EXPECT_EQ(zone.at("OccupiedSlots"), 2);
        EXPECT_EQ(zone.at("MaxSlots"), 8);
        EXPECT_EQ(zone.at("_taskNeedAmount"), 2);
        first.world->Advance(0.5);
    }
    {
        // Nothing is paid in this launch, so an unlocked tile can only have come from the save
        // folder.
        Launch second(save.path);
        EXPECT_TRUE(second.Get<GroundUnlockerItem>("DockTile")->IsUnlocked());
        EXPECT_TRUE(second.Find("Ship/Holder")->activeSelf()) << "visible offshore at start";
        ExpectNear(second.ship->transform().position(), kShipStart);
        // Taken after the launch has already run one frame, which is why the bounds below allow
        // two frames of slack on each side.
        const double start = second.world->time();
        // Stops just short of the shortest pause of 5 seconds. The wait that follows adds up to 4
        // more, reaching 8.9, which is past the longest pause of 8.
        second.world->Advance(4.9);
        EXPECT_FALSE(second.Find("Ship/TimeCanvas")->activeSelf());
        ExpectNear(second.ship->transform().position(), kShipStart);
        ASSERT_TRUE(second.RunUntil([&] { return second.Find("Ship/TimeCanvas")->activeSelf(); }, 4));
        EXPECT_GE(second.world->time() - start, 5 - 2 * kFrame);
        EXPECT_LE(second.world->time() - start, 8 + 2 * kFrame);
        ASSERT_TRUE(second.RunUntil([&] { return second.ship->IsShipDocked(); }, 5));
        for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "unexpected log line: " << e.message;
    }
}
