// Both tutorials of the shipped store, played by the bot through pointer input alone: the
// eight step events come in the tutorials' order, each when the store shows that step's
// situation, and the analytics series numbers them on. A later launch shows no tutorial
// marker and customers come by themselves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "engine/services/Analytics.h"
#include "engine/services/Input.h"

#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"

#include "IntegrationUtil.h"
#include "StoreWorld.h"

using namespace integration;

namespace {

// Names under Markers/ that must all be off once both tutorials are done, and still off in the
// next launch.
const char* const kMarkers[] = {"FirstTile", "Harvest",  "Stock",   "Register",
                                "Collect",   "NextTile", "Sprayer", "PoisonedField"};

// The name goes into the list of expected events; the predicate runs inside the event handler, so
// it sees the store at that very moment and not at the end of the frame.
struct Step {
    const char* name;
    std::function<bool(StoreWorld&)> seen;  // what the store shows as the step's event is raised
};

}  // namespace

TEST(Tutorials, BothPlayedThroughPointerInputRaiseTheEightStepEventsInOrder) {
    TempDir t;
    const std::string save = t / "save";
    // Matched to events by position, so the entries must stay in the order the tutorials run. The
    // predicates may test passing states: Markers/Stock has to be on at the second event and off
    // at the third.
    const std::vector<Step> steps = {
        {"first field bought",
         [](StoreWorld& s) {
             return s.Active("Tiles/TomatoFieldTile/Unlocked") && s.Flag("OnboardDone") &&
                    !s.Active("Markers/FirstTile");
         }},
        {"first item carried", [](StoreWorld& s) { return s.Active("Markers/Stock"); }},
        {"customer's task done",
         [](StoreWorld& s) {
             return s.Active("Markers/Register") && !s.Active("Markers/Stock") && !s.Active("Markers/Harvest");
         }},
        {"customer paid and left",
         [](StoreWorld& s) {
             // The spawn count of exactly 1 also proves that no second customer came before the
             // first had paid and left.
             return s.Active("Tiles/AppleShelfTile") && s.Active("Markers/Collect") && s.Active("Markers/NextTile") &&
                    !s.Active("Markers/Register") && s.Stat("customersSpawned") == 1;
         }},
        {"step-6 tile bought",
         [](StoreWorld& s) { return s.Active("Tiles/AppleShelfTile/Unlocked") && !s.Active("Markers/NextTile"); }},
        {"sprayer tile bought",
         [](StoreWorld& s) { return s.Active("Tiles/SprayerTile/Unlocked") && !s.Flag("SprayerOnboardDone"); }},
        {"field cured", [](StoreWorld& s) { return s.Stat("fieldsCured") >= 1 && s.Active("Markers/PoisonedField"); }},
        {"sprayer put back",
         [](StoreWorld& s) {
             auto* spot =
                 s.world->FindByPath("Sprayer/SprayerSpot")->GetComponent<farm::_01_Scripts::Gameplay::SprayerSpot>();
             return spot && spot->SprayerStored() && s.Active("Markers/Sprayer");
         }},
    };
    {
        // The block ends this launch before the next one starts: the destructor commits the save
        // that the second StoreWorld reads from the same folder.
        StoreWorld store(save, 2);
        engine::World& world = *store.world;
        auto* channel = world.assets().Find<farm::DataSystem::GameEvent>("OnTutorialStepCompleted");
        ASSERT_NE(channel, nullptr);
        std::vector<std::string> raised;
        std::vector<double> times;
        // The size before the push is the index of the event being raised. A failed predicate
        // changes the recorded name, so a single comparison later covers both order and state: a
        // third event with Markers/Stock still on is recorded as "customer's task done (not as
        // expected)".
        channel->OnRaiseEmpty.Add([&] {
            const size_t i = raised.size();
            const bool ok = i < steps.size() && steps[i].seen(store);
            raised.push_back(i < steps.size() ? std::string(steps[i].name) + (ok ? "" : " (not as expected)")
                                              : "extra");
            times.push_back(world.time());
        });
        app::Bot bot(world);
        // Ends at the eighth event or after 2400 s of world time. A bot that gets stuck therefore
        // leaves a short list, which the comparison below reports together with the time.
        while (raised.size() < steps.size() && world.time() < 2400) {
            bot.Tick();
            world.Frame(engine::World::kHeadlessFrame);
        }
        std::vector<std::string> expected;
        for (const Step& s : steps) expected.push_back(s.name);
        // Has to be an ASSERT: it proves that there are as many events as steps, which keeps
        // steps[i] in range in the loop over the times.
        ASSERT_EQ(raised, expected) << "by " << world.time() << " s";
        // Strictly later, so two steps completed at the same world time fail.
        for (size_t i = 1; i < times.size(); ++i) EXPECT_LT(times[i - 1], times[i]) << steps[i].name;

        // Analytics numbers the steps from 1 on, one completion closing each.
        std::vector<int> started;
        int completed = 0;
        for (const auto& r : world.Service<engine::Analytics>().Reports()) {
            if (r["event"] == "tutorial_step_started") started.push_back(r["step"].get<int>());
            if (r["event"] == "tutorial_step_completed") ++completed;
        }
        // Nine starts against eight completions: each completion is followed by the start of the
        // next number, so step 9 is open when the run stops.
        EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(completed, 8);
        for (const char* m : kMarkers) EXPECT_FALSE(store.Active((std::string("Markers/") + m).c_str())) << m;
        for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "log: " << e.message;
    }

    // The next launch: nobody touches anything, and customers still arrive.
    StoreWorld again(save, 2, /*fresh=*/false);
    engine::World& world = *again.world;
    // No bot runs here and no input is sent, so customers that arrive in these 40 s come without
    // any tutorial step being played.
    world.Advance(40);
    for (const char* m : kMarkers) EXPECT_FALSE(again.Active((std::string("Markers/") + m).c_str())) << m;
    EXPECT_GE(again.Stat("customersSpawned"), 2);
    int started = 0;
    // Adds the comparison result as 0 or 1. The reports are those of the new world, where a
    // finished tutorial must not start any step again.
    for (const auto& r : world.Service<engine::Analytics>().Reports()) started += r["event"] == "tutorial_step_started";
    EXPECT_EQ(started, 0);
    for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "log: " << e.message;
}
