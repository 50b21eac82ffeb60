// Sound never changes the game: the bot's ten-minute run with every sound switched off (in the settings
// store, as the settings panel leaves it) and one with sound on give the same dump but for
// the sound counts, and the run with sound on plays most kinds of sound.
#include <gtest/gtest.h>

#include "engine/persist/SaveDatabase.h"
#include "engine/services/Audio.h"

#include "IntegrationUtil.h"

using namespace integration;

TEST(Sound, SwitchedOffChangesNothingButTheCountsAndOnPlaysManyKinds) {
    TempDir t;
    {
        auto db = engine::SaveDatabase::Open(t / "quiet", {}, nullptr);
        ASSERT_TRUE(db);
        db->SetInt(engine::Audio::kEffectsOn, 0);
        db->SetInt(engine::Audio::kMusicOn, 0);
        ASSERT_TRUE(db->EndFrame());
    }
    Json dumps[2];
    const char* saves[2] = {"quiet", "loud"};
    for (int i = 0; i < 2; ++i) {
        // No --fresh: the quiet save holds the settings, and nothing else.
        const Result r = RunFarmstore("--headless --autoplay --seconds 600 --seed 3 --save-dir " + (t / saves[i]) +
                                          " --state-out " + (t / (std::string(saves[i]) + ".json")),
                                      t);
        ASSERT_EQ(r.code, 0) << r.err;
        dumps[i] = ReadDump(t / (std::string(saves[i]) + ".json"));
        ASSERT_TRUE(dumps[i].is_object());
    }
    Json quiet = dumps[0], loud = dumps[1];
    const Json quietSounds = quiet["sounds"], loudSounds = loud["sounds"];
    int kinds = 0;
    for (const auto& [name, n] : quietSounds.items()) EXPECT_EQ(n, 0) << name << " played while sound was off";
    for (const auto& [name, n] : loudSounds.items()) kinds += n.get<int>() > 0;
    EXPECT_GE(kinds, 12) << loudSounds.dump();
    EXPECT_EQ(loudSounds["StoreTune"], 1) << "the music starts once and loops";
    quiet.erase("sounds");
    loud.erase("sounds");
    EXPECT_TRUE(quiet == loud) << "sound changed the game";
}
