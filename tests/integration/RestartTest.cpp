// A run of the shipped store stopped and started again on the same save folder: the money,
// the unlocked tiles, the shelves' stock, the upgrade levels and the tutorial flags come
// back, and standing on a tile already bought charges nothing.
#include <gtest/gtest.h>

#include <set>

#include "IntegrationUtil.h"

using namespace integration;

namespace {

/// Component entries of every object that has a component of that type, by path.
std::map<std::string, Json> ComponentsOf(const Json& dump, const std::string& type) {
    std::map<std::string, Json> out;
    for (const Json& o : dump["objects"])
        if (o["components"].contains(type)) out[o["path"].get<std::string>()] = o["components"][type];
    return out;
}

int LastLevelStarted(const Json& dump) {
    int level = 0;
    for (const Json& a : dump["analytics"])
        if (a["event"] == "level_started") level = a["level"].get<int>();
    return level;
}

}  // namespace

TEST(Restart, ASecondRunOnTheSameSaveKeepsTheStoreAndChargesNoTileTwice) {
    TempDir t;
    const std::string save = t / "save";
    const Result first = RunFarmstore("--headless --autoplay --seconds 330 --seed 3 --fresh --save-dir " + save +
                                          " --state-out " + (t / "first.json"),
                                      t);
    ASSERT_EQ(first.code, 0) << first.err;
    const Json a = ReadDump(t / "first.json");
    ASSERT_TRUE(a.is_object());

    // The first run got somewhere worth keeping.
    const auto tilesA = ComponentsOf(a, "GroundUnlockerMoney");
    std::vector<std::string> unlocked;
    for (const auto& [path, _] : tilesA)
        if (Active(a, path + "/Unlocked")) unlocked.push_back(path);
    ASSERT_GE(unlocked.size(), 3u);
    ASSERT_GE(a["values"]["CarryLevel"].get<int>(), 2);
    ASSERT_EQ(a["values"]["OnboardDone"], true);

    // Second run: look at the store right after it loads, then stand on every tile bought.
    std::string actions = "{\"at\": 0.05, \"do\": \"dumpState\", \"file\": \"" + (t / "loaded.json") + "\"}";
    double at = 1.0;
    for (const std::string& path : unlocked) {
        actions += ",\n{\"at\": " + std::to_string(at) + ", \"do\": \"teleport\", \"object\": \"" + path + "\"}";
        at += 2.5;
    }
    actions +=
        ",\n{\"at\": " + std::to_string(at) + ", \"do\": \"dumpState\", \"file\": \"" + (t / "stood.json") + "\"}";
    actions += ",\n{\"at\": " + std::to_string(at + 0.1) + ", \"do\": \"quit\"}";
    const std::string script = t.File("second.json", "{\"actions\": [\n" + actions + "\n]}");
    const Result second = RunFarmstore("--headless --seed 3 --save-dir " + save + " --script " + script, t);
    ASSERT_EQ(second.code, 0) << second.err;
    const Json b = ReadDump(t / "loaded.json");
    const Json stood = ReadDump(t / "stood.json");
    ASSERT_TRUE(b.is_object());
    ASSERT_TRUE(stood.is_object());

    // Saved values: money, capacities and levels, the tutorial and other flags.
    for (const char* v : {"PlayerMoney", "CarryCapacity", "CarryLevel", "StockerCapacity", "StockerLevel",
                          "OnboardDone", "PlayerMovedOnce", "SprayerOnboardDone", "CompostUsed", "HapticOn"})
        EXPECT_EQ(b["values"][v], a["values"][v]) << v;
    // The counts of customers start again from nothing.
    EXPECT_LE(b["values"]["CustomerAmountInStore"].get<int>(), 1);

    // Every tile is as it was: unlocked ones open, locked ones with what is left to pay.
    for (const auto& [path, tile] : tilesA) {
        EXPECT_EQ(Active(b, path + "/Unlocked"), Active(a, path + "/Unlocked")) << path;
        EXPECT_EQ(Active(b, path + "/Locked"), Active(a, path + "/Locked")) << path;
        EXPECT_EQ(Active(b, path), Active(a, path)) << path;
        if (Active(a, path) && !Active(a, path + "/Unlocked")) {
            EXPECT_EQ(ComponentsOf(b, "GroundUnlockerMoney")[path]["currentPrice"], tile["currentPrice"]) << path;
        }
    }
    // What the tiles opened is open again; the shelves show their stock.
    const auto shelvesA = ComponentsOf(a, "PlacingZone"), shelvesB = ComponentsOf(b, "PlacingZone");
    for (const auto& [path, shelf] : shelvesA) {
        EXPECT_EQ(Active(b, path), Active(a, path)) << path;
        EXPECT_EQ(shelvesB.at(path)["OccupiedSlots"], shelf["OccupiedSlots"]) << path;
    }
    const auto upgradesA = ComponentsOf(a, "UpgradeZone"), upgradesB = ComponentsOf(b, "UpgradeZone");
    for (const auto& [path, zone] : upgradesA) {
        EXPECT_EQ(Active(b, path), Active(a, path)) << path;
        if (Active(a, path)) {
            EXPECT_EQ(upgradesB.at(path)["currentPrice"], zone["currentPrice"]) << path;
        }
    }
    for (const char* path : {"Fields/TomatoField", "Fields/CornField", "Registers/Register2", "Workers/Cashier"})
        EXPECT_EQ(Active(b, path), Active(a, path)) << path;

    // Level numbering goes on from where it stopped; the tutorial does not start again.
    EXPECT_EQ(LastLevelStarted(b), LastLevelStarted(a));
    EXPECT_EQ(Count(b, "tutorial_step_started"), 0);

    // Standing on every tile bought takes no money and unlocks nothing again.
    EXPECT_EQ(stood["values"]["PlayerMoney"], b["values"]["PlayerMoney"]);
    EXPECT_EQ(Count(stood, "level_completed"), 0);
    EXPECT_TRUE(stood["log"].empty()) << stood["log"].dump();
}
