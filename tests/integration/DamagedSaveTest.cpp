// A save whose entries were damaged (by hand, a bad disk or another program) loaded into the
// shipped store: each value outside what the game can hold, or of the wrong kind, gives one
// warning naming its entry and a sound value: never a crash, money on credit or a free tile.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "StoreWorld.h"
#include "tests/engine/persist/PersistTestUtil.h"

#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"

using namespace integration;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::UpgradeZone;

namespace {

namespace fs = std::filesystem;

const char* kTile = "Tiles/CornFieldTile";
const char* kZone = "Upgrades/CarryUpgrade";
const char* kShelf = "Shelves/TomatoShelf";

std::string Member(const std::string& path, const std::string& type, const std::string& field) {
    return path + "|" + type + "|" + field;
}

GroundUnlockerMoney& Tile(StoreWorld& w) { return *w.world->FindByPath(kTile)->GetComponent<GroundUnlockerMoney>(); }
UpgradeZone& Zone(StoreWorld& w) { return *w.world->FindByPath(kZone)->GetComponent<UpgradeZone>(); }
PlacingZone& Shelf(StoreWorld& w) { return *w.world->FindByPath(kShelf)->GetComponent<PlacingZone>(); }

struct Case {
    const char* what;
    std::string key;
    std::string value;  // SQL: kind, value
    std::function<void(StoreWorld&)> expect;
    const char* table = "save";
};

bool WarnedAbout(const std::string& key) {
    for (const auto& e : engine::Log::Get().Entries())
        if (e.level == engine::LogEntry::Level::Warning && e.message.find('"' + key + '"') != std::string::npos &&
            e.message.find("using") != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(DamagedSave, EachDamagedEntryIsWarnedAboutAndGivenASoundValue) {
    testutil::TempDir t;
    const std::string base = t / "base";
    {
        // The store as a player leaves it early on: the corn tile and the carry upgrade on offer.
        StoreWorld w(base, 1);
        w.world->Advance(0.2);
    }
    {
        persist_test::RawDb raw(base + "/save.db");
        ASSERT_TRUE(raw.Exec(std::string("INSERT OR REPLACE INTO save VALUES('") + kTile + "|active', 4, 1), ('" +
                             kZone + "|active', 4, 1), ('" + kShelf + "|active', 4, 1), ('PlayerMoney', 1, 40)"));
    }
    const std::string tilePrice = Member(kTile, "GroundUnlockerMoney", "currentPrice");
    const std::string zonePrice = Member(kZone, "UpgradeZone", "currentPrice");
    const std::string shelfSlots = Member(kShelf, "PlacingZone", "OccupiedSlots");
    auto money = [](int expected) {
        return [expected](StoreWorld& w) { EXPECT_EQ(w.Value("PlayerMoney"), expected); };
    };
    auto fullTilePrice = [](StoreWorld& w) {
        EXPECT_EQ(Tile(w).CurrentPrice(), Tile(w).objUnlockPrice);
        EXPECT_FALSE(Tile(w).IsUnlocked());
    };
    auto carryLevel = [](int level, bool top) {
        return [level, top](StoreWorld& w) {
            EXPECT_EQ(w.Value("CarryLevel"), level);
            EXPECT_EQ(Zone(w).isUpgradedFully(), top);
        };
    };

    const Case cases[] = {
        {"money below zero", "PlayerMoney", "1, -1000", money(0)},
        {"money stored as NULL", "PlayerMoney", "1, NULL", money(30)},
        {"money stored as text", "PlayerMoney", "1, 'lots'", money(30)},
        {"money stored as a flag", "PlayerMoney", "4, 1", money(30)},
        {"money past 32 bits", "PlayerMoney", "1, 8589934592", money(INT_MAX)},
        {"upgrade level INT_MAX", "CarryLevel", "1, 2147483647", carryLevel(5, true)},
        {"upgrade level INT_MIN", "CarryLevel", "1, -2147483648", carryLevel(1, false)},
        {"upgrade level 0", "CarryLevel", "1, 0", carryLevel(1, false)},
        {"carry capacity huge", "CarryCapacity", "1, 100000000",
         [](StoreWorld& w) { EXPECT_EQ(w.Value("CarryCapacity"), 13); }},
        {"tile price below zero", tilePrice, "1, -5", fullTilePrice},
        {"tile price above its full price", tilePrice, "1, 1000000", fullTilePrice},
        {"tile price as text", tilePrice, "1, 'x'", fullTilePrice},
        {"tile price with a fraction", tilePrice, "2, 3.5", fullTilePrice},
        {"tile price as a flag", tilePrice, "4, 0", fullTilePrice},
        {"upgrade price above the level's", zonePrice, "1, 99999",
         [](StoreWorld& w) { EXPECT_EQ(Zone(w).CurrentPrice(), Zone(w).PriceOfLevel()); }},
        {"shelf stock past its slots", shelfSlots, "1, 100000",
         [](StoreWorld& w) {
             EXPECT_GT(Shelf(w)._maxSlots, 0);
             EXPECT_EQ(Shelf(w).OccupiedSlots(), Shelf(w)._maxSlots);
         }},
        {"shelf stock below zero", shelfSlots, "1, -3", [](StoreWorld& w) { EXPECT_EQ(Shelf(w).OccupiedSlots(), 0); }},
        {"active state neither true nor false", std::string(kTile) + "|active", "4, 7",
         [](StoreWorld& w) { EXPECT_FALSE(w.Active(kTile)); }},
        {"active state as a number", std::string(kTile) + "|active", "1, 1",
         [](StoreWorld& w) { EXPECT_FALSE(w.Active(kTile)); }},
        {"analytics counter below one", "farmerUnlockLevel", "1, -7", [](StoreWorld&) {}, "settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = t / ("case-" + std::to_string(&c - cases));
        fs::copy(base, dir, fs::copy_options::recursive);
        {
            persist_test::RawDb raw(dir + "/save.db");
            ASSERT_TRUE(raw.Exec(std::string("INSERT OR REPLACE INTO ") + c.table + " VALUES('" + c.key + "', " +
                                 c.value + ")"));
        }
        {
            StoreWorld w(dir, 1, /*fresh*/ false);
            w.world->Advance(0.2);
            EXPECT_TRUE(WarnedAbout(c.key));
            c.expect(w);
        }
        // The sound value went back into the save: the next start finds nothing to warn about.
        StoreWorld again(dir, 1, /*fresh*/ false);
        again.world->Advance(0.2);
        EXPECT_FALSE(WarnedAbout(c.key));
        c.expect(again);
    }
}

TEST(DamagedSave, MoneyBelowZeroBuysNothing) {
    testutil::TempDir t;
    const std::string dir = t / "save";
    { StoreWorld w(dir, 1); }
    {
        persist_test::RawDb raw(dir + "/save.db");
        ASSERT_TRUE(raw.Exec(std::string("INSERT OR REPLACE INTO save VALUES('") + kTile +
                             "|active', 4, 1), ('PlayerMoney', 1, -1000)"));
    }
    StoreWorld w(dir, 1, /*fresh*/ false);
    w.world->Advance(0.1);
    const int price = Tile(w).CurrentPrice();
    w.world->FindByPath("Player")->transform().SetPosition(w.world->FindByPath(kTile)->transform().position());
    w.world->Advance(5);
    EXPECT_EQ(Tile(w).CurrentPrice(), price);
    EXPECT_EQ(w.Value("PlayerMoney"), 0);
}
