// The stations together, as content: a character harvests a bed, stocks a shelf, empties
// the rest into the trash can, and the store comes back the same after a restart.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Persistence.h"
#include "engine/core/Stats.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"
#include "engine/core/content/TypeRegistry.h"
#include "tests/common/TempDir.h"

#include "StationTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/SlotGrid.h"
#include "_01_Scripts/Gameplay/Trashcan.h"

using namespace stationtest;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::SlotGrid;
using farm::_01_Scripts::Gameplay::Trashcan;

namespace {

using testutil::TempDir;

// One launch of the test store on a save folder.
struct Store {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    GivingZone* bed = nullptr;
    PlacingZone* shelf = nullptr;
    Trashcan* can = nullptr;
    TestCharacter* player = nullptr;

    // Types are registered before the content is opened, so that the scene can be built from them.
    // The station pointers are looked up afterwards and belong to this world, so they are of no
    // use once the Store is gone.
    explicit Store(const std::string& saveDir) {
        farm::RegisterGameTypes();
        // The test opens two stores in one process; the static flag keeps TestCharacter from being
        // registered a second time.
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::Register<TestCharacter>("TestCharacter")
                .Field("canTakeItems", &TestCharacter::canTakeItems)
                .Field("money", &TestCharacter::money)
                .Method("BedAnnounced", &TestCharacter::BedAnnounced);
        }
        testutil::OpenContentStore(*world, saveDir, testutil::SuiteContentDir("stations"));
        bed = Find<GivingZone>("Store/Bed");
        shelf = Find<PlacingZone>("Store/Shelf");
        can = Find<Trashcan>("Store/Trashcan");
        player = Find<TestCharacter>("Player");
    }
    // Reports a wrong path with EXPECT and returns null, because an ASSERT can't be used in a
    // function that returns a value.
    template <class T>
    T* Find(const std::string& path) const {
        engine::GameObject* o = world->FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    template <class T>
    T* Asset(const std::string& name) const {
        return world->assets().Find<T>(name);
    }
    // Only moves the player. Contacts then come from stepping the world, unlike the single-station
    // tests, which raise them by hand.
    void WalkTo(glm::vec3 p) { player->transform().SetPosition(p); }
    void Advance(double s) { world->Advance(s); }
};

}  // namespace

// Takes four items through all three stations: 4 harvested, 2 placed on a shelf with room for 2,
// and the remaining 2 trashed. The second launch must then show the saved results without
// repeating any of these steps.
TEST(StationScene, HarvestStockTrashAndComeBackAfterARestart) {
    // Declared outside the inner block so that it outlives both stores and the second opens what
    // the first wrote.
    TempDir save;
    {
        // The inner block ends the first launch before the second begins, so the two are never
        // open on the folder together.
        Store s(save.path);
        ASSERT_TRUE(s.bed && s.shelf && s.can && s.player);
        // Messages from loading are dropped here, so the warning count at the end covers play
        // only.
        engine::Log::Get().Clear();
        s.Advance(kFrame);
        EXPECT_EQ(s.player->bedsAnnounced, 1);  // through the scene's relay
        EXPECT_TRUE(s.world->FindByPath("Store/Trashcan/Hint")->activeSelf());

        s.WalkTo({0, 0, 0});
        s.Advance(4);
        ASSERT_EQ(s.player->Count("Add"), 4);
        EXPECT_EQ(s.player->Carrier()->FreeCarryingSlots(), 0);
        EXPECT_FALSE(s.bed->isTakerInRange);  // full, so the bed let go
        // The carried list is read a little after the last Add, to give that item time to settle
        // in the stack.
        s.Advance(0.5);
        EXPECT_EQ(Carried(s.player).size(), 4u);

        s.WalkTo({10, 0, 2});
        s.Advance(2);
        EXPECT_EQ(s.shelf->OccupiedSlots(), 2);
        EXPECT_EQ(s.shelf->FreeSlots(), 0);
        EXPECT_EQ(s.player->Count("FinishedGiving"), 1);
        EXPECT_EQ(Carried(s.player).size(), 2u);

        s.WalkTo({-10, 0, 0});
        s.Advance(2);
        EXPECT_EQ(s.player->Count("FinishedTrashing"), 1);
        EXPECT_TRUE(Carried(s.player).empty());
        EXPECT_FALSE(s.world->FindByPath("Store/Trashcan/Hint")->activeSelf());
        EXPECT_TRUE(s.Asset<BoolValue>("CompostUsed")->Value);

        auto& stats = s.world->Service<engine::Stats>();
        // A lower bound, since the bed goes on to grow another after its last item is taken.
        EXPECT_GE(stats.Get("itemsProduced"), 4);
        EXPECT_EQ(stats.Get("itemsTrashed"), 2);
        s.player->money->AddAmount(15);  // what a sale would pay

        // Every station's fields reach the state dump.
        const engine::Json objects = engine::DumpObjects(*s.world);
        // Without this flag the loop would pass even if no object had the shelf's path.
        bool sawShelf = false;
        for (const auto& o : objects)
            if (o["path"] == "Store/Shelf") {
                sawShelf = true;
                EXPECT_EQ(o["components"]["PlacingZone"]["OccupiedSlots"], 2);
                EXPECT_EQ(o["components"]["PlacingZone"]["acceptableItem"], "Apple");
            }
        EXPECT_TRUE(sawShelf);
        s.Advance(kFrame);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // log.
        EXPECT_EQ(WarningCount(), 0) << engine::Log::Get().Entries().front().message;
    }

    Store again(save.path);
    // One frame lets the restored shelf start before its display is examined.
    again.Advance(kFrame);
    EXPECT_EQ(again.Asset<IntValue>("PlayerMoney")->Value, 15);
    EXPECT_TRUE(again.Asset<BoolValue>("CompostUsed")->Value);
    // Nobody has used the can in this launch, so the hint can only be hidden because of the
    // restored state.
    EXPECT_FALSE(again.world->FindByPath("Store/Trashcan/Hint")->activeSelf());
    ASSERT_EQ(again.shelf->OccupiedSlots(), 2);
    EXPECT_EQ(again.shelf->FreeSlots(), 0);
    // An ASSERT, because the loop below indexes the list without checking its size.
    ASSERT_EQ(again.shelf->_placedItems.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        Item* item = again.shelf->_placedItems[static_cast<size_t>(i)].Get();
        ASSERT_NE(item, nullptr);
        // The type is looked up in the second world, since the first world's assets went with it.
        EXPECT_EQ(item->myItemType, again.Asset<ItemType>("AppleType"));
        ExpectNear(item->transform().position(), SlotGrid::GetPlacingZoneValue(again.shelf->_placingZones, i).position);
    }
    // Restored stock sells like any other.
    EXPECT_EQ(again.shelf->GetAcceptableItemType(), again.Asset<ItemType>("AppleType"));
}
