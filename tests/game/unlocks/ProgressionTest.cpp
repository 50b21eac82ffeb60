/*
 * Checks what an unlocked tile sets off: the manager opens the objects recorded for that tile,
 * either at once or in a camera showcase that locks the input, and SpawnOnce creates an object
 * whenever its holder is enabled. The manager tests build a StoreScene and raise a tile's Unlocked
 * event by hand, so no payment is involved. They then read the results from the objects' active
 * state, the camera's follow target, the haptics count and the logged writes to the input flag.
 * The spawn test needs only a Fixture and a small template.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Math.h"
#include "engine/services/Haptics.h"
#include "engine/services/PlayCamera.h"

#include "UnlockTestUtil.h"
#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/Gameplay/SpawnOnce.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Managers/ProgressionUnlockerManager.h"

using farm::SpawnOnce;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::Gameplay::Unlocker;
using farm::_01_Scripts::Managers::ProgressionUnlockerManager;
using namespace unlocktest;

namespace {

// A store with the player, the haptics relay, the play camera on the player, one tile whose
// record opens `count` inactive objects, and a second tile listed nowhere.
struct StoreScene {
    Fixture f;
    BoolValue* input;
    engine::GameObject* player;
    engine::PlayCamera* cam;
    Unlocker* tile;
    Unlocker* otherTile;
    std::vector<engine::GameObject*> opened;
    ProgressionUnlockerManager* manager;
    // Values the input flag took after the scene hooked its handler up, in order. A complete
    // showcase leaves false, then true.
    std::vector<bool> inputWrites;

    // The two times matter only with `showcase` on: the wait before the first object opens, and
    // the stay at each object. Handlers capture `this`, so a scene must not be copied or moved.
    StoreScene(int count, bool showcase, float initialCamDelay = 0.5f, float camWaitTime = 1.5f) {
        engine::World& w = f.world;
        input = w.assets().Create<BoolValue>("CanUseInput");
        input->defaultValue = true;
        w.assets().Use(input);
        // Added after the default is in place, so setting up the flag leaves no entry and tests
        // can compare the whole log.
        input->MyValueChanged.Add([this](bool v) { inputWrites.push_back(v); });

        player = w.CreateObject("Player");
        player->AddComponent<farm::_01_Scripts::Characters::Player>();
        w.CreateObject("Haptics")->AddComponent<farm::CallHaptic>();
        cam = w.CreateObject("Cam")->AddComponent<engine::PlayCamera>();
        cam->SetFollowTarget(&player->transform());
        tile = w.CreateObject("Tile")->AddComponent<Unlocker>();
        tile->OnUnlockerUnlocked = f.channel;
        otherTile = w.CreateObject("Other")->AddComponent<Unlocker>();
        otherTile->OnUnlockerUnlocked = f.channel;
        for (int i = 0; i < count; ++i) {
            opened.push_back(w.CreateObject("Opened" + std::to_string(i)));
            opened.back()->SetActive(false);
        }

        // Created quietly and woken last, so that the tiles, the camera and both records exist
        // before the manager wakes.
        engine::GameObject* m = w.CreateObjectQuiet("Progression");
        manager = m->AddComponent<ProgressionUnlockerManager>();
        manager->currentPlayCam = cam;
        manager->canUseInput = input;
        manager->initialCamDelay = initialCamDelay;
        manager->camWaitTime = camWaitTime;
        manager->useCamShowcase = showcase;
        ProgressionUnlockerManager::UnlockerEvent record;
        record.unlocker = tile;
        for (auto* o : opened) record.toActivateOnUnlockerUnlocked.emplace_back(o);
        manager->unlockerEvents.push_back(record);
        ProgressionUnlockerManager::UnlockerEvent empty;
        empty.unlocker = otherTile;  // listed with nothing to open: skipped quietly
        manager->unlockerEvents.push_back(empty);
        w.Wake(m);
        w.Frame(kFrame);
    }

    int ActiveCount() const {
        int n = 0;
        for (auto* o : opened) n += o->activeSelf() ? 1 : 0;
        return n;
    }
    int LightImpulses() { return f.world.Service<engine::Haptics>().Count(engine::HapticPreset::LightImpact); }
};

}  // namespace

// No frame runs between the event and the checks, so all three objects must open inside the Invoke
// call itself. The other tile goes first to show that its empty record opens nothing.
TEST(ProgressionUnlocks, WithoutShowcaseEverythingOpensInTheUnlockFrameWithOneImpulse) {
    StoreScene s(3, false);
    s.otherTile->Unlocked.Invoke();
    EXPECT_EQ(s.ActiveCount(), 0);
    s.tile->Unlocked.Invoke();
    EXPECT_EQ(s.ActiveCount(), 3);
    EXPECT_EQ(s.LightImpulses(), 1);  // the relay's rate limit lets only the first through
    EXPECT_TRUE(s.inputWrites.empty());
    EXPECT_EQ(s.cam->FollowTarget(), &s.player->transform());
}

// The event is raised directly, so the same tile can fire twice: once while the manager is
// disabled, and again to show that it listens once more after being enabled.
TEST(ProgressionUnlocks, ADisabledManagerOpensNothing) {
    StoreScene s(2, false);
    s.manager->SetEnabled(false);
    s.tile->Unlocked.Invoke();
    EXPECT_EQ(s.ActiveCount(), 0);
    s.manager->SetEnabled(true);
    s.tile->Unlocked.Invoke();
    EXPECT_EQ(s.ActiveCount(), 2);
}

// The input is locked within the Invoke call, while the first object waits for the initial delay.
// With 0.5 s and 1.5 s the objects open at 0.5 s and 0.5 + 1.5 = 2.0 s, and the camera returns to
// the player at 2.0 + 1.5 = 3.5 s.
TEST(ProgressionUnlocks, TheShowcaseVisitsEachObjectInTurnWithInputLocked) {
    StoreScene s(2, true, 0.5f, 1.5f);
    const double t0 = s.f.world.time();
    s.tile->Unlocked.Invoke();
    EXPECT_EQ(s.inputWrites, std::vector<bool>{false});
    EXPECT_EQ(s.ActiveCount(), 0);

    // When each thing happened, in seconds after the unlock.
    double firstAt = -1, secondAt = -1, backAt = -1;
    // Five seconds of frames, well past the expected end at 3.5 s. Each block below runs once, in
    // the first frame that shows its event; a time left at -1 fails the checks after the loop.
    for (int i = 0; i < 5 * 60; ++i) {
        s.f.world.Frame(kFrame);
        const double t = s.f.world.time() - t0;
        if (firstAt < 0 && s.opened[0]->activeSelf()) {
            firstAt = t;
            EXPECT_EQ(s.cam->FollowTarget(), &s.opened[0]->transform());
            EXPECT_FALSE(s.opened[1]->activeSelf());
        }
        if (secondAt < 0 && s.opened[1]->activeSelf()) {
            secondAt = t;
            EXPECT_EQ(s.cam->FollowTarget(), &s.opened[1]->transform());
        }
        // The second write is the one that hands the input back, and the camera must already be on
        // the player in that same frame.
        if (backAt < 0 && s.inputWrites.size() == 2) {
            backAt = t;
            EXPECT_EQ(s.cam->FollowTarget(), &s.player->transform());
        }
    }
    EXPECT_NEAR(firstAt, 0.5, 1e-6);
    EXPECT_NEAR(secondAt, 2.0, 1e-6);
    EXPECT_NEAR(backAt, 3.5, 1e-6);
    EXPECT_EQ(s.inputWrites, (std::vector<bool>{false, true}));
    // One impulse for each object: 1.5 s apart, both get past the rate limit that swallows repeats
    // within a single frame.
    EXPECT_EQ(s.LightImpulses(), 2);
}

TEST(ProgressionUnlocks, AShowcaseCutShortByItsManagerGoingAwayGivesTheInputBack) {
    // The input flag outlives the scene: left off, the joystick would stay dead.
    StoreScene s(2, true, 0.5f, 1.5f);
    s.tile->Unlocked.Invoke();
    // One second in lies between the first opening at 0.5 s and the second at 2.0 s, so the
    // showcase is stopped while the camera rests on the first object.
    s.f.world.Advance(1.0);
    ASSERT_EQ(s.cam->FollowTarget(), &s.opened[0]->transform());
    // No frame follows, so the input and the camera have to be restored during the deactivation
    // itself, not by a later step of the showcase.
    s.manager->gameObject()->SetActive(false);
    EXPECT_EQ(s.inputWrites, (std::vector<bool>{false, true}));
    EXPECT_EQ(s.cam->FollowTarget(), &s.player->transform());
}

namespace {

// A template whose root is turned 90 degrees about y.
class TurnedTemplate final : public engine::ObjectTemplate {
public:
    const std::string& TemplateName() const override { return name_; }
    engine::GameObject* Build(engine::World& world, engine::GameObject* parent) const override {
        engine::GameObject* o = world.CreateObjectQuiet("Spawned", parent);
        o->transform().SetRotation(engine::EulerToQuat({0, 90, 0}));
        // A position far from the expected spawn point, so the test can tell that the spawner
        // replaces it while keeping the template's rotation.
        o->transform().SetPosition({50, 50, 50});
        return o;
    }

private:
    std::string name_ = "Turned";
};

}  // namespace

// The holder is inactive before the component is added, so waking it spawns nothing and the first
// instance comes from SetActive(true). Enabling it a second time adds another instance beside the
// first.
TEST(ProgressionUnlocks, SpawnOnceCreatesOneInstanceOnEveryEnable) {
    Fixture f;
    TurnedTemplate turned;
    engine::GameObject* area = f.world.CreateObject("Area");
    engine::GameObject* holder = f.world.CreateObjectQuiet("Holder", area);
    holder->transform().SetLocalPosition({1, 0, 2});
    holder->SetActive(false);
    auto* spawn = holder->AddComponent<SpawnOnce>();
    spawn->whatToSpawn = &turned;
    spawn->spawnOffset = {0, 1, 0};
    f.world.Wake(holder);

    // Looks only among the root objects, so an instance parented to the holder or the area would
    // not be counted, nor would one that is being destroyed.
    auto spawned = [&] {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* r : f.world.roots())
            if (r->name() == "Spawned" && !r->IsDestroying()) out.push_back(r);
        return out;
    };
    EXPECT_TRUE(spawned().empty());
    holder->SetActive(true);
    ASSERT_EQ(spawned().size(), 1u);
    engine::Transform& t = spawned()[0]->transform();
    // The holder's place (1, 0, 2) plus the spawn offset (0, 1, 0).
    EXPECT_NEAR(glm::distance(t.position(), glm::vec3(1, 1, 2)), 0.0f, 1e-5f);
    EXPECT_NEAR(engine::AngleBetween(t.rotation(), engine::EulerToQuat({0, 90, 0})), 0.0f, 1e-3f);
    EXPECT_EQ(spawned()[0]->parent(), nullptr);

    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_EQ(spawned().size(), 2u);
}
