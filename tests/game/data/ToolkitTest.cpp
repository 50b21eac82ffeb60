/*
 * Checks the small game-data helpers through their visible results: maths and shuffling, timed
 * turning, scene changes through a data asset, the frame rate component and the loading of tuning
 * assets from JSON. Plain helpers are called directly, while the fixture tests launch a world with
 * three scenes and move it on by frames or seconds. Random results are predicted by copying the
 * generator before the call and replaying the same draws on the copy, so the order of draws is
 * part of what is fixed. Scene tests run a frame after each request and then look at the active
 * index, the load count and the warnings.
 */
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/EventSystemScriptable.h"
#include "_01_Scripts/GameDataSystemScripts/RestartSO.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/GameDataSystemScripts/Utility.h"
#include "_01_Scripts/TargetFrameRATE.h"
#include "engine/base/Math.h"

using namespace farm::_01_Scripts::GameDataSystemScripts;

namespace {

// Routines are started on a component, so this empty one exists to own them. It adds no behaviour
// that could affect a result.
struct Runner : engine::Component {};

// The scene names fix the build indices the tests use: Farm is 0, Dock is 1 and Market is 2.
// Members are destroyed in reverse order, so the world goes away while the folder object it was
// launched on is still alive.
class Toolkit : public ::testing::Test {
protected:
    void SetUp() override { world = datatest::Launch(dir.path, {"Farm", "Dock", "Market"}); }
    datatest::TempDir dir;
    std::unique_ptr<engine::World> world;
};

}  // namespace

TEST(Utility, RemapIsUnclampedAndSafeOnAnEmptyRange) {
    struct Case {
        float v, oldFrom, oldTo, newFrom, newTo, want;
    };
    // The input's share of the old range is applied to the new one: 15 in 0..10 is 1.5, giving 100
    // + 1.5 * 100 = 250. A reversed range works alike, (5 - 10) / (0 - 10) = 0.5. The range 2..2
    // would divide by zero, so the start of the new range, 7, is expected.
    for (const Case& c : std::vector<Case>{{5, 0, 10, 100, 200, 150},
                                           {15, 0, 10, 100, 200, 250},
                                           {-5, 0, 10, 100, 200, 50},
                                           {5, 10, 0, 0, 1, 0.5f},
                                           {3, 2, 2, 7, 9, 7}})
        EXPECT_FLOAT_EQ(Utility::Remap(c.v, c.oldFrom, c.oldTo, c.newFrom, c.newTo), c.want) << c.v << " " << c.oldTo;
}

TEST(Utility, IsInMaskAndAngleDir) {
    struct Mask {
        int layer;
        uint32_t mask;
        bool want;
    };
    // The layer number wraps modulo 32: 35 tests bit 3 and -1 tests bit 31. Shifting a 32-bit
    // value by those amounts directly would be undefined in C++.
    for (const Mask& m : std::vector<Mask>{{3, 0b1000, true},
                                           {2, 0b1000, false},
                                           {35, 0b1000, true},
                                           {31, 0x80000000u, true},
                                           {-1, 0x80000000u, true},
                                           {0, 0, false}})
        EXPECT_EQ(Utility::IsInMask(m.layer, m.mask), m.want) << m.layer;
    // The sign tells on which side of the first vector the second lies. The results agree with a.y
    // * b.x - a.x * b.y: 0 * 0 - 1 * 1 = -1 here, and 2 * 1 - 2 * 1 = 0 for parallel vectors.
    EXPECT_FLOAT_EQ(Utility::AngleDir({1, 0}, {0, 1}), -1);
    EXPECT_FLOAT_EQ(Utility::AngleDir({0, 1}, {1, 0}), 1);
    EXPECT_FLOAT_EQ(Utility::AngleDir({2, 2}, {1, 1}), 0);
}

TEST(Utility, ShuffleIsForwardFisherYatesOnTheGivenGenerator) {
    engine::Random rng(42);
    std::vector<int> one{7};
    // Copying the generator copies its state. If the shuffle drew a number, the next draws of the
    // two would no longer match.
    engine::Random before = rng;
    Utility::Shuffle(one, rng);
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(rng.NextU32(), before.NextU32());  // nothing drawn

    std::vector<std::string> two{"a", "b"};
    engine::Random expect = rng;
    // The upper bound is exclusive, so r is 0 or 1: 0 swaps "a" with itself and 1 swaps the pair.
    const int r = expect.Range(0, 2);
    Utility::Shuffle(two, rng);
    EXPECT_EQ(two, r == 0 ? (std::vector<std::string>{"a", "b"}) : (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(rng.NextU32(), expect.NextU32());  // exactly one number drawn

    std::vector<int> many(20), reference(20);
    std::iota(many.begin(), many.end(), 0);
    reference = many;
    engine::Random mirror = rng;
    Utility::Shuffle(many, rng);
    // Place i is swapped with a place from i to 19. The loop ends at 18 because the last place has
    // no partner left, so 20 items cost 19 draws. Another direction or range would change the
    // order that a given seed produces.
    for (int i = 0; i < 19; ++i)
        std::swap(reference[static_cast<size_t>(i)], reference[static_cast<size_t>(mirror.Range(i, 20))]);
    EXPECT_EQ(many, reference);
}

TEST_F(Toolkit, WorldRandomDrivesShuffleAndRingPoints) {
    // The copy must be taken before the shuffle without a generator argument, which draws from the
    // world's own generator.
    engine::Random mirror = world->random();
    std::vector<int> v{1, 2, 3, 4, 5, 6};
    std::vector<int> expected = v;
    Utility::Shuffle(v);
    Utility::Shuffle(expected, mirror);
    EXPECT_EQ(v, expected);

    const glm::vec3 centre{1, 2, 3};
    // The mirror has now made the same draws as the world, so its next value is the one the ring
    // point will use. The angle runs from the z axis towards x: 0 degrees would give {1, 2, 5}.
    const float a = glm::radians(mirror.Value() * 360.0f);
    const glm::vec3 p = Utility::RandomCircleAroundYAxis(centre, 2.0f);
    EXPECT_NEAR(p.x, 1 + 2 * std::sin(a), 1e-5);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_NEAR(p.z, 3 + 2 * std::cos(a), 1e-5);
    EXPECT_NEAR(glm::length(glm::vec2(p.x - 1, p.z - 3)), 2.0f, 1e-5);
}

TEST_F(Toolkit, RotateToWithFixedTimeTurnsOverTheTimeAndLandsExactly) {
    engine::GameObject* o = world->CreateObject("Door");
    auto* runner = o->AddComponent<Runner>();
    const glm::quat goal = engine::EulerToQuat({0, 90, 0});

    // No time: the goal at once, before any frame.
    runner->StartRoutine(Utility::RotateToWithFixedTimeRoutine(&o->transform(), {0, 90, 0}, 0));
    // No time has been advanced, so the turn must have been completed inside StartRoutine itself.
    EXPECT_LT(engine::AngleBetween(o->transform().rotation(), goal), 1e-3f);

    // Back to no rotation, so that the timed turn has its full 90 degrees to cover.
    o->transform().SetRotation(glm::quat(1, 0, 0, 0));
    runner->StartRoutine(Utility::RotateToWithFixedTimeRoutine(&o->transform(), {0, 90, 0}, 0.5f));
    world->Advance(0.25);
    // Half of the 0.5 seconds leaves half of the 90 degrees. The turn averages 180 degrees per
    // second, so the tolerance of 3.5 allows for about 0.02 seconds of frame stepping.
    EXPECT_NEAR(engine::AngleBetween(o->transform().rotation(), goal), 45.0f, 3.5f);
    world->Advance(0.2);
    EXPECT_GT(engine::AngleBetween(o->transform().rotation(), goal), 1.0f);
    world->Advance(0.1);
    // 0.55 seconds have passed in all, more than the turn needs, and the rotation must rest on the
    // goal instead of running past it.
    EXPECT_LT(engine::AngleBetween(o->transform().rotation(), goal), 1e-3f);

    // The turned object going away mid-turn ends the routine quietly.
    engine::GameObject* target = world->CreateObject("Lid");
    // The routine belongs to the runner on Door, so destroying Lid leaves its owner alive. The
    // routine itself has to cope with the lost transform.
    runner->StartRoutine(Utility::RotateToWithFixedTimeRoutine(&target->transform(), {90, 0, 0}, 1.0f));
    world->Advance(0.1);
    world->Destroy(target);
    world->Advance(1.0);
    EXPECT_EQ(world->routines().RoutineCount(), 0u);
}

TEST_F(Toolkit, RestartAssetLoadsScenesAndRefusesOnesThatDoNotExist) {
    auto* restart = world->assets().Create<RestartSO>("Restart");
    // Loaded before the handler is added, so this first load is not in the count.
    ASSERT_TRUE(world->LoadSceneNow(0));
    int loads = 0;
    world->OnSceneLoaded.Add([&] { ++loads; });
    // A request is followed by one frame before its result is read, which gives a queued load the
    // chance to happen.
    auto frame = [&] { world->Frame(engine::World::kHeadlessFrame); };

    restart->LoadNextScene();
    frame();
    EXPECT_EQ(world->activeSceneIndex(), 1);
    // A restart keeps the index at 1, so the load count of 2 is what tells a reload from nothing
    // happening.
    restart->RestartLevel();
    frame();
    EXPECT_EQ(world->activeSceneIndex(), 1);
    EXPECT_EQ(loads, 2);
    restart->LoadScene(std::string("Market"));
    frame();
    EXPECT_EQ(world->activeSceneIndex(), 2);
    restart->LoadPreviousScene();
    frame();
    EXPECT_EQ(world->activeSceneIndex(), 1);
    restart->LoadScene(0);
    frame();
    EXPECT_EQ(world->activeSceneIndex(), 0);
    EXPECT_EQ(datatest::WarningCount(), 0);

    // Past either end, or a name not in the build list: one warning each, nothing loads.
    struct Bad {
        const char* what;
        std::function<void()> call;
    };
    const std::vector<Bad> bad = {
        {"previous of the first", [&] { restart->LoadPreviousScene(); }},
        {"index out of range", [&] { restart->LoadScene(9); }},
        {"unknown name", [&] { restart->LoadScene(std::string("Moon")); }},
    };
    for (const Bad& b : bad) {
        // Clearing the log per case ties the single warning to this call.
        engine::Log::Get().Clear();
        const int before = loads;
        b.call();
        frame();
        EXPECT_EQ(datatest::WarningCount(), 1) << b.what;
        EXPECT_EQ(loads, before) << b.what;
        // The last good load above left scene 0 active, which is also what makes the "previous"
        // case run off the start.
        EXPECT_EQ(world->activeSceneIndex(), 0) << b.what;
    }
    restart->LoadScene(2);
    frame();
    engine::Log::Get().Clear();
    // From the last scene, 2, the next one must be refused and not wrap round to 0.
    restart->LoadNextScene();
    frame();
    EXPECT_EQ(datatest::WarningCount(), 1);
    EXPECT_EQ(world->activeSceneIndex(), 2);
}

TEST_F(Toolkit, FrameRateIsSixtyFromStart) {
    // Starting from 30 makes the later 60 attributable to the component, which gets its start
    // during the frame below.
    world->SetTargetFrameRate(30);
    world->CreateObject("Rate")->AddComponent<farm::TargetFrameRATE>();
    world->Frame(engine::World::kHeadlessFrame);
    EXPECT_EQ(world->targetFrameRate(), 60);
    // This test creates no such asset, and asking for the instance must give null, not make one.
    EXPECT_EQ(EventSystemScriptable::aInstance(), nullptr);
}

TEST(TuningContent, EveryFieldLoadsWithEasingsByName) {
    datatest::TempDir dir;
    // Each easing is written as a name and must arrive as the matching enum value; the
    // three-number array must become a vector. The other assets show that their types can be
    // created from content as well.
    const engine::Json assets = engine::Json::parse(R"({"assets": [
        {"name": "Tween", "type": "TweenSettingsValue",
         "itemPlacingPositionDuration": 0.3, "itemPlacingPositionEase": "OutBack",
         "itemPlacingRotationDuration": 0.2, "itemPlacingRotationEase": "Linear",
         "itemTakingPositionDuration": 0.25, "itemTakingPositionEase": "InOutSine",
         "customerWaitTimeBeforeTake": 0.5, "customerDistanceToTaking": 1.2,
         "itemJumpStrength": 1.5, "itemJumpDuration": 0.4, "itemJumpEase": "OutQuad",
         "itemReorderDuration": 0.1, "itemReorderEase": "InQuad",
         "moneyFlyDuration": 0.35, "moneyFlyEase": "InCubic", "moneySpeedUpPercent": 10,
         "treeShakeDuration": 0.5, "treeCutDelay": 0.05, "treeShakeStrength": [10, 0, 10],
         "treeShakeVibration": 12, "treeShakeEase": "OutElastic",
         "treeRegrowDelay": 3, "treeRegrowTime": 1, "treeRegrowEase": "OutBounce",
         "treeResultJumpStrength": 2, "treeResultJumpDuration": 0.6, "treeResultJumpEase": "InOutBack"},
        {"name": "Names", "type": "StringListSO", "values": ["a", "b"]},
        {"name": "Shared", "type": "SceneObjectInRuntimeUseSO"},
        {"name": "Hub", "type": "EventSystemScriptable"},
        {"name": "Restart", "type": "RestartSO"}
    ]})");
    const engine::Json scene = engine::Json::parse(R"({"objects": [
        {"name": "Rate", "components": [{"type": "TargetFrameRATE"}]}
    ]})");
    auto w = datatest::LaunchContent(dir.path, assets, scene);
    auto* t = w->assets().Find<TweenSettingsValue>("Tween");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->itemPlacingPositionEase, engine::Ease::OutBack);
    EXPECT_EQ(t->itemTakingPositionEase, engine::Ease::InOutSine);
    EXPECT_EQ(t->treeShakeEase, engine::Ease::OutElastic);
    EXPECT_EQ(t->treeResultJumpEase, engine::Ease::InOutBack);
    EXPECT_EQ(t->moneySpeedUpPercent, 10);
    EXPECT_EQ(t->treeShakeVibration, 12);
    EXPECT_EQ(t->treeShakeStrength, glm::vec3(10, 0, 10));
    EXPECT_FLOAT_EQ(t->customerDistanceToTaking, 1.2f);
    EXPECT_FLOAT_EQ(t->treeResultJumpDuration, 0.6f);

    // An unknown easing is a content error naming the field.
    farm::RegisterGameTypes();
    engine::World other;
    std::string error;
    const engine::Json badAssets = engine::Json::parse(
        R"({"assets": [{"name": "Tween", "type": "TweenSettingsValue", "moneyFlyEase": "Wobbly"}]})");
    // The asset sets one field besides its name and type, so the error can be traced to that
    // easing alone.
    EXPECT_FALSE(other.Service<engine::Content>().LoadJson({{"assets/a.json", badAssets}}, {}, {}, {}, &error));
    EXPECT_NE(error.find("moneyFlyEase"), std::string::npos) << error;
}
