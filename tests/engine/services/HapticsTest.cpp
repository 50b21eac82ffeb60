/*
 * Plays a mix of presets through the world's Haptics service and checks that the counters, the
 * sink and the JSON counts agree.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/Haptics.h"

using namespace engine;

TEST(Haptics, CountsEachPresetAndFeedsTheSink) {
    World w;
    Haptics& h = w.Service<Haptics>();
    std::vector<HapticPreset> sunk;
    // The sink writes into a local vector by reference, so nothing may be played once this test
    // has returned.
    h.SetSink([&](HapticPreset p) { sunk.push_back(p); });

    for (HapticPreset p : {HapticPreset::LightImpact, HapticPreset::LightImpact, HapticPreset::HeavyImpact,
                           HapticPreset::None, HapticPreset::Success})
        h.Play(p);

    EXPECT_EQ(h.Count(HapticPreset::LightImpact), 2);
    EXPECT_EQ(h.Count(HapticPreset::HeavyImpact), 1);
    EXPECT_EQ(h.Count(HapticPreset::MediumImpact), 0);
    EXPECT_EQ(h.Count(HapticPreset::None), 0) << "None plays nothing";
    // Five calls less the one with None, which reaches neither the counters nor the sink.
    EXPECT_EQ(h.Total(), 4);
    EXPECT_EQ(sunk, (std::vector<HapticPreset>{HapticPreset::LightImpact, HapticPreset::LightImpact,
                                               HapticPreset::HeavyImpact, HapticPreset::Success}));

    const nlohmann::json counts = h.Counts();
    EXPECT_EQ(counts.size(), 9u) << "every preset but None, zeros included, so the dump keeps its shape";
    EXPECT_EQ(counts["light"], 2);
    EXPECT_EQ(counts["heavy"], 1);
    EXPECT_EQ(counts["success"], 1);
    EXPECT_EQ(counts["soft"], 0);
    EXPECT_FALSE(counts.contains("none"));
}
