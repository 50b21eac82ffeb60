/*
 * Checks the relay that turns game calls into device impulses: its shared rate limit, its on/off
 * setting, the spaced series of medium impulses, and the way its direct children show the setting.
 * Each test builds a world with a relay wired to a BoolValue, calls the relay, steps time by hand
 * and reads the counts kept by the Haptics service. Time matters throughout, because the limit is
 * held as a world time in nextHaptic and moves only when a limited impulse really plays. The relay
 * must be woken and given a frame before its children follow the setting.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

#include "PlayerRig.h"

using namespace player_test;
using engine::HapticPreset;
using farm::CallHaptic;

namespace {

// A relay with two children (the second hidden) and a grandchild.
struct HapticRig {
    // Owns the objects and assets that the raw pointers below refer to, so they are valid as long
    // as the rig is, unless a test destroys an object itself.
    engine::World world;
    BoolValue* hapticOn;
    CallHaptic* relay;
    engine::GameObject* on;
    engine::GameObject* off;
    engine::GameObject* deep;

    HapticRig() {
        hapticOn = world.assets().Create<BoolValue>("HapticOn");
        hapticOn->defaultValue = true;
        engine::GameObject* root = world.CreateObjectQuiet("Haptics");
        relay = root->AddComponent<CallHaptic>();
        relay->hapticOn = hapticOn;
        on = world.CreateObjectQuiet("OnIcon", root);
        off = world.CreateObjectQuiet("OffIcon", root);
        // Hidden before waking, so that a test can tell whether Start brings it back.
        off->SetActive(false);
        deep = world.CreateObjectQuiet("Glow", on);
        // Woken last, when the setting and the children are in place; the advance then lets Start
        // run. Nothing has played yet, so nextHaptic is still 0.
        world.Wake(root);
        world.Advance(0.5);
    }
    int Count(HapticPreset p) { return world.Service<engine::Haptics>().Count(p); }
    int Total() { return world.Service<engine::Haptics>().Total(); }
};

}  // namespace

TEST(CallHaptic, OneImpulsePerIntervalSharedByAllKinds) {
    HapticRig h;
    h.relay->HapticLight();
    h.relay->HapticHeavy();  // same frame: dropped
    EXPECT_EQ(h.Count(HapticPreset::LightImpact), 1);
    EXPECT_EQ(h.Count(HapticPreset::HeavyImpact), 0);
    // If the clock reads 0.5 s, the limit now stands at 0.525 s. The dropped heavy impulse has not
    // pushed it further.
    EXPECT_NEAR(h.relay->nextHaptic, h.world.time() + 0.025, 1e-12);

    // The comparison is strict: a time equal to nextHaptic is still too early.
    h.world.Frame(0.025);  // exactly the interval later: still dropped
    h.relay->HapticMedium();
    EXPECT_EQ(h.Count(HapticPreset::MediumImpact), 0);
    h.world.Frame(0.001);  // a moment later it plays; the dropped one did not move the limit
    h.relay->HapticHeavy();
    EXPECT_EQ(h.Count(HapticPreset::HeavyImpact), 1);
    EXPECT_EQ(h.Total(), 2);
}

TEST(CallHaptic, SwitchedOffDropsImpulsesWithoutTouchingTheLimit) {
    HapticRig h;
    h.hapticOn->SetMyValue(false);
    h.relay->HapticLight();
    h.relay->HapticMedium();
    h.relay->HapticHeavy();
    EXPECT_EQ(h.Total(), 0);
    // Had the dropped calls moved the limit, the light impulse below would be refused, since no
    // time passes between the calls.
    EXPECT_EQ(h.relay->nextHaptic, 0.0);
    h.hapticOn->SetMyValue(true);
    h.relay->HapticLight();
    EXPECT_EQ(h.Count(HapticPreset::LightImpact), 1);
}

TEST(CallHaptic, ManualImpulseIgnoresSwitchAndLimit) {
    HapticRig h;
    h.hapticOn->SetMyValue(false);
    // Goes straight through: it neither asks the setting nor the limit, and does not move the
    // limit for others.
    h.relay->ManualHaptic(HapticPreset::Success);
    EXPECT_EQ(h.Count(HapticPreset::Success), 1);
    EXPECT_EQ(h.relay->nextHaptic, 0.0);
    h.hapticOn->SetMyValue(true);
    h.relay->HapticLight();
    h.relay->ManualHaptic(HapticPreset::HeavyImpact);  // right after a limited one
    EXPECT_EQ(h.Count(HapticPreset::LightImpact), 1);
    EXPECT_EQ(h.Count(HapticPreset::HeavyImpact), 1);
}

// Frames decide when an impulse can play. At 60 fps one frame is 16.7 ms, shorter than the 25 ms
// spacing, so the gap becomes two frames, 33.3 ms. With 50 ms frames one frame is already enough.
TEST(CallHaptic, MediumTimesPlaysASpacedSeries) {
    struct Case {
        const char* name;
        double frame;
        int times;
        bool on;
        int expected;
    };
    const Case cases[] = {
        {"60 fps", 1.0 / 60, 3, true, 3},        {"frames longer than the spacing", 0.05, 3, true, 3},
        {"none asked", 1.0 / 60, 0, true, 0},    {"negative", 1.0 / 60, -2, true, 0},
        {"switched off", 1.0 / 60, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, so that counts and limit start from zero.
        HapticRig h;
        h.hapticOn->SetMyValue(c.on);
        h.relay->HapticMediumTimes(c.times);
        std::vector<double> playedAt;
        // The first impulse may play inside the call itself, before any frame has run, so it is
        // recorded here.
        int seen = h.Count(HapticPreset::MediumImpact);
        if (seen) playedAt.push_back(h.world.time());
        // Twenty frames are 0.33 s at 60 fps, ample for three impulses and long enough to catch
        // one too many.
        for (int i = 0; i < 20; ++i) {
            h.world.Frame(c.frame);
            if (h.Count(HapticPreset::MediumImpact) != seen) {
                seen = h.Count(HapticPreset::MediumImpact);
                playedAt.push_back(h.world.time());
            }
        }
        EXPECT_EQ(seen, c.expected);
        // Starts at the second entry, so cases with no impulses compare nothing. The tiny
        // tolerance absorbs rounding in the summed frame times.
        for (size_t i = 1; i < playedAt.size(); ++i) {
            EXPECT_GT(playedAt[i] - playedAt[i - 1], 0.025 - 1e-9);
            // Frames longer than the spacing: each wait lasts one frame.
            if (c.frame > 0.025) {
                EXPECT_NEAR(playedAt[i] - playedAt[i - 1], c.frame, 1e-9);
            }
        }
    }
}

TEST(CallHaptic, SwitchingOnDuringASeriesLetsTheRestPlay) {
    HapticRig h;
    h.hapticOn->SetMyValue(false);
    h.relay->HapticMediumTimes(3);  // the first is dropped
    // The setting is asked afresh for each impulse of the series, so two of the three still play.
    h.hapticOn->SetMyValue(true);
    h.world.Advance(0.2);
    EXPECT_EQ(h.Count(HapticPreset::MediumImpact), 2);
}

TEST(CallHaptic, ChildrenMirrorTheSetting) {
    HapticRig h;
    // At start every direct child matches the stored setting, even one hidden before.
    EXPECT_TRUE(h.on->activeSelf());
    EXPECT_TRUE(h.off->activeSelf());

    h.hapticOn->SetMyValue(false);
    EXPECT_FALSE(h.on->activeSelf());
    EXPECT_FALSE(h.off->activeSelf());
    EXPECT_TRUE(h.deep->activeSelf());  // deeper ones follow their parent
    EXPECT_FALSE(h.deep->activeInHierarchy());
    h.hapticOn->SetMyValue(true);
    EXPECT_TRUE(h.on->activeSelf());
    EXPECT_TRUE(h.deep->activeInHierarchy());

    // A disabled relay stops listening.
    h.relay->SetEnabled(false);
    h.hapticOn->SetMyValue(false);
    EXPECT_TRUE(h.on->activeSelf());
}

TEST(CallHaptic, StartMatchesAStoredOffSetting) {
    engine::World world;
    auto* hapticOn = world.assets().Create<BoolValue>("HapticOn");
    engine::GameObject* root = world.CreateObjectQuiet("Haptics");
    root->AddComponent<CallHaptic>()->hapticOn = hapticOn;  // default false
    engine::GameObject* icon = world.CreateObjectQuiet("OnIcon", root);
    world.Wake(root);
    // Waking alone leaves the icon as it was; the match comes with Start, in the frames that
    // follow.
    EXPECT_TRUE(icon->activeSelf());
    world.Advance(0.05);
    EXPECT_FALSE(icon->activeSelf());
}

TEST(CallHaptic, InstanceIsTheLoadedRelayUntilItIsDestroyed) {
    HapticRig h;
    EXPECT_EQ(CallHaptic::_aInstance(), h.relay);
    h.world.Destroy(h.relay->gameObject());
    // The removal is given a few frames to finish; after it the lookup must yield null and not the
    // old address.
    h.world.Advance(0.05);
    EXPECT_EQ(CallHaptic::_aInstance(), nullptr);
}
