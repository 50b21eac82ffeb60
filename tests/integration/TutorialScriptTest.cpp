// The main tutorial of the shipped store, played by a script from a fresh save: buy the
// first field, harvest, stock the shelf for the first customer, man the register while it
// pays, collect, buy the next tile. Each step shows its markers and raises its step event.
#include <gtest/gtest.h>

#include "IntegrationUtil.h"

using namespace integration;

namespace {

std::string TutorialScript(const TempDir& t) {
    auto dump = [&](double at, const char* name) {
        return "{\"at\": " + std::to_string(at) + ", \"do\": \"dumpState\", \"file\": \"" + (t / name) + "\"},\n";
    };
    return std::string(R"({"actions": [
  {"at": 0.5, "do": "pointerDown", "x": 540, "y": 700},
  {"at": 0.6, "do": "pointerMove", "x": 540, "y": 760},
  {"at": 0.8, "do": "pointerUp"},
)") + dump(0.9, "start.json") +
           R"(
  {"at": 1.0, "do": "teleport", "object": "Tiles/TomatoFieldTile"},
  {"at": 4.0, "do": "teleport", "object": "Fields/TomatoField/Bed1"},
  {"at": 7.5, "do": "walkTo", "object": "Fields/TomatoField/Bed2"},
  {"at": 9.0, "do": "walkTo", "object": "Fields/TomatoField/Bed3"},
  {"at": 10.5, "do": "walkTo", "object": "Fields/TomatoField/Bed6"},
  {"at": 12.0, "do": "walkTo", "object": "Fields/TomatoField/Bed5"},
)" + dump(13.0, "harvest.json") +
           R"(
  {"at": 13.5, "do": "walkTo", "object": "Fields/TomatoField/Bed4"},
  {"at": 15.0, "do": "teleport", "object": "Shelves/TomatoShelf/TriggerSpot"},
  {"at": 17.0, "do": "teleport", "object": "Registers/Register1/CashierSpot"},
)" + dump(17.1, "register.json") +
           dump(24.0, "paid.json") + R"(
  {"at": 25.0, "do": "teleport", "object": "Registers/Register1/Money/PlayerTrigger"},
  {"at": 28.0, "do": "teleport", "object": "Tiles/AppleShelfTile"},
)" + dump(33.0, "end.json") +
           R"(
  {"at": 33.5, "do": "quit"}
]})";
}

}  // namespace

TEST(Tutorial, AScriptPlaysTheMainTutorialThroughItsFiveSteps) {
    TempDir t;
    const std::string script = t.File("tutorial.json", TutorialScript(t));
    const Result r = RunFarmstore("--headless --fresh --seed 1 --save-dir " + (t / "save") + " --script " + script, t);
    ASSERT_EQ(r.code, 0) << r.err;

    // A new player: step 1 points at the first tile, the move hint went at the first touch.
    const Json start = ReadDump(t / "start.json");
    ASSERT_TRUE(start.is_object());
    EXPECT_EQ(start["values"]["PlayerMoney"], 30);
    EXPECT_EQ(start["values"]["OnboardDone"], false);
    EXPECT_EQ(start["values"]["PlayerMovedOnce"], true);
    EXPECT_TRUE(Active(start, "Markers/FirstTile"));
    EXPECT_FALSE(Active(start, "HUD/MoveHint"));
    EXPECT_FALSE(Active(start, "Tiles/AppleShelfTile"));
    EXPECT_EQ(start["values"]["CustomerAmountInStore"], 0);  // nobody comes before the first field

    // Field bought (step 1) with all the money; the first customer came (step 2's showcase
    // ended with the harvest markers); the first tomato reached the carrier (step 4).
    const Json harvest = ReadDump(t / "harvest.json");
    EXPECT_EQ(harvest["values"]["OnboardDone"], true);
    EXPECT_EQ(harvest["values"]["PlayerMoney"], 0);
    EXPECT_TRUE(Active(harvest, "Tiles/TomatoFieldTile/Unlocked"));
    EXPECT_FALSE(Active(harvest, "Markers/FirstTile"));
    EXPECT_TRUE(Active(harvest, "Markers/Harvest"));
    EXPECT_TRUE(Active(harvest, "Markers/Stock"));
    EXPECT_EQ(harvest["stats"]["customersSpawned"], 1);
    // Walked from bed to bed through the joystick, gathering a tomato at each.
    const Json* player = Object(harvest, "Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR((*player)["position"][0].get<double>(), -13.0, 0.5);
    EXPECT_NEAR((*player)["position"][2].get<double>(), 16.5, 0.5);
    EXPECT_EQ((*player)["components"]["ItemCarrier"]["_amountOfCarryingItems"], 5);
    EXPECT_EQ(Count(harvest, "tutorial_step_completed"), 2);

    // The customer has its tomatoes (step 5) and heads for the register.
    const Json reg = ReadDump(t / "register.json");
    EXPECT_EQ(Count(reg, "tutorial_step_completed"), 3);
    EXPECT_FALSE(Active(reg, "Markers/Harvest"));
    EXPECT_FALSE(Active(reg, "Markers/Stock"));
    EXPECT_TRUE(Active(reg, "Markers/Register"));

    // It paid into the pile and left (step 6): the next tile and its markers appear.
    const Json paid = ReadDump(t / "paid.json");
    EXPECT_EQ(Count(paid, "tutorial_step_completed"), 4);
    EXPECT_GE(paid["stats"]["moneyPaidByCustomers"].get<int>(), 8);
    EXPECT_FALSE(Active(paid, "Markers/Register"));
    EXPECT_TRUE(Active(paid, "Markers/Collect"));
    EXPECT_TRUE(Active(paid, "Markers/NextTile"));
    EXPECT_TRUE(Active(paid, "Tiles/AppleShelfTile"));
    EXPECT_FALSE(Active(paid, "Shelves/AppleShelf"));

    // Its money bought the next tile (step 7); customers now come on their own.
    const Json end = ReadDump(t / "end.json");
    EXPECT_EQ(Count(end, "tutorial_step_completed"), 5);
    EXPECT_EQ(Count(end, "level_completed"), 2);
    EXPECT_TRUE(Active(end, "Tiles/AppleShelfTile/Unlocked"));
    EXPECT_TRUE(Active(end, "Shelves/AppleShelf"));
    EXPECT_EQ(end["stats"]["customersExited"], 1);
    EXPECT_GE(end["stats"]["customersSpawned"].get<int>(), 2);
    for (const char* m : {"FirstTile", "Harvest", "Stock", "Register", "Collect", "NextTile"})
        EXPECT_FALSE(Active(end, std::string("Markers/") + m)) << m;
    EXPECT_TRUE(end["log"].empty()) << end["log"].dump();
    EXPECT_NE(r.out.find("tutorial=5/8"), std::string::npos) << r.out;
}
