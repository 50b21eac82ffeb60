/*
 * Drives a trash can by passing characters' transforms straight to its trigger handlers, then
 * checks what leaves their stacks and when. CanWorld adds the can to StationWorld and runs one
 * frame, so each test begins with the can already started. Stack loads a character and then clears
 * its recorded calls, so the calls compared later come from its dealings with the can. One flight
 * lasts kPlace, 0.25 s, and the timed checks fall just before or after a landing.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Stats.h"

#include "StationTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/Gameplay/Trashcan.h"

using namespace stationtest;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::Gameplay::Trashcan;

namespace {

using Calls = std::vector<std::string>;

// A trash can at (-5, 0, 0) with its hint and a compost flag.
struct CanWorld : StationWorld {
    Trashcan* can;
    BoolValue* compost;
    engine::GameObject* hint;
    std::vector<bool> compostWrites;

    explicit CanWorld(bool used = false) {
        compost = world.assets().Create<BoolValue>("CompostUsed");
        compost->defaultValue = used;
        engine::GameObject* o = world.CreateObjectQuiet("Trashcan");
        o->transform().SetPosition({-5, 0, 0});
        can = o->AddComponent<Trashcan>();
        can->compostUsed = compost;
        can->tweenSettingsValue = tuning;
        hint = world.CreateObjectQuiet("Hint", o);
        can->compostUsedUi = hint;
        world.Wake(o);
        // Subscribed after the starting value is in place and before the first frame, so the list
        // holds writes from Start onwards but none from the set-up. The lambda keeps this, so a
        // CanWorld has to stay where it was built.
        compost->MyValueChanged.Add([this](bool v) { compostWrites.push_back(v); });
        world.Frame(kFrame);  // Start
    }
    long long Trashed() { return world.Service<engine::Stats>().Get("itemsTrashed"); }
};

}  // namespace

TEST(Trashcan, EmptiesAMixedStackTopFirstOneAfterAnother) {
    CanWorld w;
    EXPECT_TRUE(w.hint->activeSelf());
    TestCharacter* player = w.MakeCharacter("Player", 5);
    std::vector<Item*> items = w.Stack(player, {w.apple, w.pear, w.apple});
    // These refs turn false once their item is destroyed; the raw pointers in items are then fit
    // only for comparing addresses.
    engine::Ref<Item> bottom(items[0]), middle(items[1]), top(items[2]);

    w.can->TriggerEntered(&player->transform());
    EXPECT_EQ(Carried(player).size(), 2u);  // the top one is on its way
    EXPECT_FALSE(w.hint->activeSelf());     // gone as soon as the first item flies
    EXPECT_TRUE(w.compost->Value);
    EXPECT_EQ(w.compostWrites, (std::vector<bool>{true}));

    // Two frames short of 0.25 s the top item is still flying and no second one has left.
    w.Advance(kPlace - 2 * kFrame);
    EXPECT_TRUE(top);
    EXPECT_EQ(Carried(player).size(), 2u);
    w.Advance(2 * kFrame);
    EXPECT_FALSE(top);  // destroyed on landing, and only then the next one leaves
    EXPECT_EQ(Carried(player), (std::vector<Item*>{items[0]}));
    EXPECT_EQ(w.Trashed(), 1);

    w.Advance(2 * kPlace + 2 * kFrame);
    EXPECT_FALSE(middle);
    EXPECT_FALSE(bottom);
    EXPECT_EQ(w.Trashed(), 3);
    EXPECT_EQ(player->calls, (Calls{"FinishedTrashing"}));
    EXPECT_FALSE(w.can->isGiverInRange);
    EXPECT_EQ(w.can->_currentItemGiver.Get(), nullptr);
    EXPECT_EQ(player->Carrier()->FreeCarryingSlots(), 5);
    EXPECT_EQ(w.compostWrites.size(), 1u);  // set once
}

TEST(Trashcan, AGiverLeavingKeepsWhatHasNotLeftItsStack) {
    CanWorld w;
    TestCharacter* player = w.MakeCharacter("Player", 5);
    std::vector<Item*> items = w.Stack(player, {w.apple, w.pear, w.apple});
    engine::Ref<Item> top(items[2]);
    w.can->TriggerEntered(&player->transform());
    w.Advance(kFrame);
    w.can->TriggerExited(&player->transform());
    EXPECT_FALSE(w.can->isGiverInRange);
    // One second would hold four flights of 0.25 s, time enough for both remaining items to go if
    // leaving did not stop them.
    w.Advance(1);
    EXPECT_FALSE(top);  // the one in the air still lands
    EXPECT_EQ(Carried(player), (std::vector<Item*>{items[0], items[1]}));
    EXPECT_TRUE(player->calls.empty());  // not told it is finished
    EXPECT_EQ(w.Trashed(), 1);
}

TEST(Trashcan, AnEmptyGiverIsFinishedAtOnceAndOthersAreIgnored) {
    CanWorld w(true);
    EXPECT_FALSE(w.hint->activeSelf());  // used before: no hint
    TestCharacter* stocker = w.MakeCharacter("Stocker", 5);
    w.can->TriggerEntered(&stocker->transform());
    EXPECT_EQ(stocker->calls, (Calls{"FinishedTrashing"}));
    EXPECT_FALSE(w.can->isGiverInRange);

    engine::GameObject* rock = w.world.CreateObject("Rock");
    w.can->TriggerEntered(&rock->transform());
    w.can->TriggerExited(&rock->transform());
    EXPECT_FALSE(w.can->isGiverInRange);
    // Nothing was trashed and the flag was already true, so it is not written, not even at start.
    EXPECT_TRUE(w.compostWrites.empty());
}

TEST(Trashcan, ASecondGiverTakesOverWithoutAPairOfItemsInTheAir) {
    CanWorld w;
    TestCharacter* player = w.MakeCharacter("Player", 5);
    TestCharacter* stocker = w.MakeCharacter("Stocker", 5);
    w.Stack(player, {w.apple, w.apple});
    w.Stack(stocker, {w.pear, w.pear});
    w.can->TriggerEntered(&player->transform());
    w.Advance(kFrame);
    w.can->TriggerEntered(&stocker->transform());  // replaces the player
    EXPECT_EQ(w.can->_currentItemGiver.Get(), stocker);
    EXPECT_EQ(Carried(stocker).size(), 2u);  // waits for the player's item to land
    // One frame has passed since the player's item left, so another 0.25 s brings it down and lets
    // the stocker's first item go.
    w.Advance(kPlace);
    EXPECT_EQ(Carried(stocker).size(), 1u);
    w.Advance(2 * kPlace + 2 * kFrame);
    EXPECT_TRUE(Carried(stocker).empty());
    EXPECT_EQ(Carried(player).size(), 1u);
    EXPECT_EQ(stocker->calls, (Calls{"FinishedTrashing"}));
    EXPECT_TRUE(player->calls.empty());
    EXPECT_EQ(w.Trashed(), 3);
}
