// The next-goal pointer after the tutorial: which place the rule picks for a store, and
// that the shipped store shows it once the tutorial's markers are gone.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "IntegrationUtil.h"
#include "StoreWorld.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "app/Guidance.h"
#include "app/Hud.h"

using namespace integration;
using app::GoalCandidate;
using K = GoalCandidate::Kind;

// ChooseNextGoal is run on hand-made candidates, with no store behind it. The rows pin the order:
// the cheapest money tile within the player's money, then an item tile whose items he carries,
// then the fullest pile, else nothing.
TEST(NextGoal, PicksWhatThePlayerCanDoNowInTheRulesOrder) {
    // With the player at the origin, a candidate's distance is the length of its position: in the
    // price tie, {8,0,0} is 8 away and {0,0,3} is 3, so index 1 wins.
    const glm::vec3 player(0, 0, 0);
    struct Case {
        const char* store;
        // The number after the position depends on the kind: what is still to pay on a tile, what
        // lies on a pile. The flag on item tiles says whether he carries what the tile takes.
        std::vector<GoalCandidate> candidates;
        int money;
        // An index into candidates, so reordering a row's list changes its expected answer;
        // nullopt means no goal at all.
        std::optional<size_t> pick;
    };
    const Case cases[] = {
        {"nothing in the store", {}, 100, std::nullopt},
        {"the cheapest tile the player can pay",
         {{K::MoneyTile, {5, 0, 0}, 80}, {K::MoneyTile, {9, 0, 0}, 40}, {K::MoneyTile, {1, 0, 0}, 60}},
         100,
         1},
        {"a tile exactly at the player's money counts", {{K::MoneyTile, {5, 0, 0}, 50}}, 50, 0},
        {"tiles too dear are never shown; a pile instead",
         {{K::MoneyTile, {1, 0, 0}, 500}, {K::Pile, {3, 0, 0}, 12}},
         100,
         1},
        {"a tie in price goes to the nearer", {{K::MoneyTile, {8, 0, 0}, 40}, {K::MoneyTile, {0, 0, 3}, 40}}, 100, 1},
        {"a paid-off tile (price 0) is not a goal", {{K::MoneyTile, {1, 0, 0}, 0}, {K::Pile, {2, 0, 0}, 3}}, 10, 1},
        {"no money: the item tile whose items he carries",
         {{K::MoneyTile, {1, 0, 0}, 30},
          {K::ItemTile, {4, 0, 0}, 10, false},
          {K::ItemTile, {6, 0, 0}, 10, true},
          {K::Pile, {2, 0, 0}, 9}},
         0,
         2},
        {"an affordable tile comes before carried items",
         {{K::ItemTile, {1, 0, 0}, 10, true}, {K::MoneyTile, {9, 0, 0}, 20}},
         20,
         1},
        {"the fullest pile", {{K::Pile, {1, 0, 0}, 4}, {K::Pile, {9, 0, 0}, 30}, {K::Pile, {2, 0, 0}, 0}}, 0, 1},
        {"empty piles and unpayable tiles: nothing",
         {{K::Pile, {1, 0, 0}, 0}, {K::MoneyTile, {2, 0, 0}, 99}, {K::ItemTile, {3, 0, 0}, 5, false}},
         10,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(app::ChooseNextGoal(c.candidates, c.money, player), c.pick);
    }
}

TEST(NextGoal, TheStorePointsAtTheTutorialsMarkersThenAtTheNextGoal) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(0.1);
    app::HudReader reader(*s.world);
    render::HudWorld hud;
    reader.Read(hud);
    // A new player: the first tile's marker, no goal of the rule's.
    ASSERT_EQ(hud.guides.size(), 1u);
    EXPECT_FALSE(hud.guides[0].goal);

    // The tutorial past and its markers gone: the cheapest tile within the player's money.
    auto* done = s.world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::BoolValue>("OnboardDone");
    done->SetMyValue(true);
    engine::GameObject* markers = s.world->FindByPath("Markers");
    // An active marker is itself a guide, so one left on would break the count of one below.
    for (size_t i = 0; i < markers->childCount(); ++i) markers->GetChild(i)->SetActive(false);
    // No Advance follows the move, so the store's own logic cannot react to it before the HUD is
    // read.
    s.world->FindByPath("Player")->transform().SetPosition({0, 0, -20});
    // Start from an empty HudWorld, so the guides counted next come from this read alone.
    hud = {};
    reader.Read(hud);
    ASSERT_EQ(hud.guides.size(), 1u);
    EXPECT_TRUE(hud.guides[0].goal);
    const glm::vec3 first = s.world->FindByPath("Tiles/TomatoFieldTile")->transform().position();
    // Only x and z are compared; the pointer's height is left open.
    EXPECT_NEAR(hud.guides[0].position.x, first.x, 1e-3f);
    EXPECT_NEAR(hud.guides[0].position.z, first.z, 1e-3f);
}

// After the tutorial, money waiting on a pile is pointed at until the player steps onto it:
// standing beside it, manning its register, still shows the pointer.
TEST(NextGoal, APileIsPointedAtUntilThePlayerStandsOnIt) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(0.1);
    s.world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::BoolValue>("OnboardDone")->SetMyValue(true);
    // With no money every tile that still costs something is out of reach, which leaves the rule
    // free to fall through to the pile.
    s.world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::IntValue>("PlayerMoney")->SetMyValue(0);
    engine::GameObject* markers = s.world->FindByPath("Markers");
    for (size_t i = 0; i < markers->childCount(); ++i) markers->GetChild(i)->SetActive(false);
    engine::GameObject* pile = s.world->FindByPath("Registers/Register1/Money");
    auto* stack = pile->GetComponent<farm::_01_Scripts::Gameplay::MoneyStack>();
    ASSERT_NE(stack, nullptr);
    stack->AddMoney(5, nullptr, nullptr);
    s.world->Advance(1);
    // An empty pile is never a goal, so without money here the checks below would prove nothing.
    ASSERT_GT(stack->MoneyOnPile(), 0);

    engine::GameObject* player = s.world->FindByPath("Player");
    const glm::vec3 at = pile->transform().position();
    player->transform().SetPosition(at + glm::vec3(-1.2f, 0, 0));  // at the register, beside the notes
    // A short step lets the store run with the player in his new place before the HUD is read.
    s.world->Advance(0.1);
    app::HudReader reader(*s.world);
    render::HudWorld hud;
    reader.Read(hud);
    ASSERT_EQ(hud.guides.size(), 1u) << "the pile beside him is pointed at";
    EXPECT_TRUE(hud.guides[0].goal);
    EXPECT_NEAR(hud.guides[0].position.x, at.x, 1e-3f);
    EXPECT_NEAR(hud.guides[0].position.z, at.z, 1e-3f);

    // About 0.64 from the pile's centre (0.45 along both x and z), against 1.2 when he stood
    // beside it.
    player->transform().SetPosition(at + glm::vec3(0.45f, 0, 0.45f));  // on the notes
    s.world->Advance(0.05);
    hud = {};
    reader.Read(hud);
    // No count is asserted here, as another goal may rightly take over; only a goal pointer at the
    // pile's own position fails.
    for (const render::HudGuide& g : hud.guides)
        EXPECT_FALSE(g.goal && glm::length(g.position - at) < 1e-3f) << "no pointer over the pile he stands on";
}
