/*
 * Checks the order in which a World calls its systems and components within a frame, and which
 * World and log are current. Recorders and a probe component append to one shared list, so the
 * list's order is the order of the calls. The tests add systems, run short frames and compare the
 * list with the expected sequence. A frame shows physics stages just when enough time has built up
 * for a 0.02 s step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Writes "name:stage" for every stage it is called at.
struct Recorder final : WorldSystem {
    std::string name;
    // Borrowed from the test and shared between recorders; it must outlive them.
    std::vector<std::string>* out;
    Recorder(std::string n, std::vector<std::string>* o) : name(std::move(n)), out(o) {}
    void Put(const char* stage) { out->push_back(name + ":" + stage); }
    // Called once at the start of the frame with physics false, and again with true before a
    // physics step, hence the two labels.
    void BeginStep(World&, bool physics) override { Put(physics ? "stepBegin" : "frameBegin"); }
    void SampleInput(World&) override { Put("input"); }
    void FixedStep(World&, float) override { Put("fixed"); }
    void PreUpdate(World&, float) override { Put("preUpdate"); }
    void AfterUpdate(World&, float) override { Put("afterUpdate"); }
    void EndOfFrame(World&) override { Put("end"); }
    void BeforeWake(World&) override { Put("wake"); }
};

// Marks where the components' own callbacks fall between the stages of the systems.
struct UpdateProbe : Component {
    std::vector<std::string>* out = nullptr;
    void FixedUpdate() override { out->push_back("FixedUpdate"); }
    void Update() override { out->push_back("Update"); }
    void LateUpdate() override { out->push_back("LateUpdate"); }
};

}  // namespace

TEST(WorldSystems, EveryStageRunsInFrameOrderAndSystemsInTheirOrderWhateverOrderTheyCame) {
    std::vector<std::string> seen;
    World w;
    w.CreateObject("Probe")->AddComponent<UpdateProbe>()->out = &seen;
    Recorder physics("physics", &seen), tweens("tweens", &seen), save("save", &seen);
    // Added in the reverse of the order they run in: the SystemOrder value decides, not the time
    // of adding.
    w.AddSystem(&physics, SystemOrder::Physics);
    w.AddSystem(&tweens, SystemOrder::Tweens);
    w.AddSystem(&save, SystemOrder::Persistence);
    w.Frame(0.01);  // Start runs here; no step yet
    // Drops the entries of the first frame, so the list holds exactly one frame with one step.
    seen.clear();
    w.Frame(0.01);  // one physics step of 0.02
    const std::vector<std::string> want = {"save:frameBegin",
                                           "tweens:frameBegin",
                                           "physics:frameBegin",
                                           "save:input",
                                           "tweens:input",
                                           "physics:input",
                                           "save:stepBegin",
                                           "tweens:stepBegin",
                                           "physics:stepBegin",
                                           "FixedUpdate",
                                           "save:fixed",
                                           "tweens:fixed",
                                           "physics:fixed",
                                           "save:preUpdate",
                                           "tweens:preUpdate",
                                           "physics:preUpdate",
                                           "Update",
                                           "save:afterUpdate",
                                           "tweens:afterUpdate",
                                           "physics:afterUpdate",
                                           "LateUpdate",
                                           "save:end",
                                           "tweens:end",
                                           "physics:end"};
    EXPECT_EQ(seen, want);
}

TEST(WorldSystems, TheFrameEndsWithTheSaveCommitThenTheRequestedLoad) {
    // A minimal scene, enough for a load to succeed and reach the wake stage.
    struct Scene final : SceneSource {
        std::string name = "Main";
        const std::string& SceneName() const override { return name; }
        bool Build(World& world, std::string*) const override {
            world.CreateObjectQuiet("Root");
            return true;
        }
    };
    std::vector<std::string> seen;
    World w;
    std::vector<std::unique_ptr<SceneSource>> scenes;
    scenes.push_back(std::make_unique<Scene>());
    w.SetScenes(std::move(scenes));
    Recorder nav("nav", &seen), save("save", &seen);
    w.AddSystem(&nav, SystemOrder::Navigation);
    w.AddSystem(&save, SystemOrder::Persistence);
    // Queues the load; the scene is built within the Frame call below.
    ASSERT_TRUE(w.LoadScene(0));
    w.Frame(World::kHeadlessFrame);
    // Earlier stages do not matter here, so the comparison starts at the save's end of frame. The
    // wake entries come from the load, and they must follow the end entries of both systems.
    const auto end = std::find(seen.begin(), seen.end(), "save:end");
    ASSERT_NE(end, seen.end());
    EXPECT_EQ(std::vector<std::string>(end, seen.end()),
              (std::vector<std::string>{"save:end", "nav:end", "save:wake", "nav:wake"}));
}

TEST(WorldSystems, ASystemAddedOrRemovedDuringAStageChangesOnlyTheStagesAfter) {
    std::vector<std::string> seen;
    World w;
    Recorder late("late", &seen);
    // Swaps itself for another system in the middle of the input stage, changing the list of
    // systems while the World is walking it.
    struct Adder final : WorldSystem {
        World* world;
        WorldSystem* add;
        WorldSystem* self = this;
        void SampleInput(World&) override {
            world->AddSystem(add, SystemOrder::Tweens);  // earlier in the order than this one
            world->RemoveSystem(self);
        }
    } adder;
    adder.world = &w;
    adder.add = &late;
    w.AddSystem(&adder, SystemOrder::Physics);
    // Too short for a physics step, so no step entries appear. The new system misses the input
    // stage in which it was added and is first called at preUpdate.
    w.Frame(0.001);
    EXPECT_EQ(seen, (std::vector<std::string>{"late:preUpdate", "late:afterUpdate", "late:end"}));
    seen.clear();
    w.Frame(0.001);
    // From the next frame on it takes part from the first stage.
    EXPECT_EQ(seen.front(), "late:frameBegin");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "late:input"), 1);  // the adder is gone
}

TEST(WorldSystems, CurrentNamesALiveWorldWhateverOrderWorldsGoInAndEachHasItsOwnLog) {
    // Runs both orders of destruction, since removing the newest World and removing an older one
    // take different paths to the current one.
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first made goes first" : "last made goes first");
        auto a = std::make_unique<World>();
        auto b = std::make_unique<World>();
        // The World made last is the current one, and Log::Get() writes to its log.
        EXPECT_EQ(World::Current(), b.get());
        Log::Get().Warning("in b");
        EXPECT_TRUE(a->log().Entries().empty());
        ASSERT_EQ(b->log().Entries().size(), 1u);
        if (firstGoesFirst) {
            // The older World goes, which must leave the current one and its log as they were.
            a.reset();
            EXPECT_EQ(World::Current(), b.get());
            EXPECT_EQ(&Log::Get(), &b->log());
        } else {
            // The current World goes, so the older one and its log take over again.
            b.reset();
            EXPECT_EQ(World::Current(), a.get());
            EXPECT_EQ(&Log::Get(), &a->log());
            Log::Get().Warning("in a");
            EXPECT_EQ(a->log().Entries().size(), 1u);
        }
        // One of the two pointers is already empty, and resetting it again does nothing.
        a.reset();
        b.reset();
        EXPECT_EQ(World::Current(), nullptr);
    }
}
