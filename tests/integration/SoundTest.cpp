// Sound never changes the game: the bot's ten-minute run with every sound switched off (in the settings
// store, as the settings panel leaves it) and one with sound on give the same dump but for
// the sound counts, and the run with sound on plays most kinds of sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "engine/persist/SaveDatabase.h"
#include "engine/services/Audio.h"

#include "IntegrationUtil.h"
#include "StoreWorld.h"
#include "app/SoundRecorder.h"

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

namespace {

struct Cue {
    double time = 0;
    std::string sound;
    float pitch = 1, loudDb = 0, mixPeakDb = 0;
    float placedDb = 0, pan = 0;
    /// Its loudest 50 ms heard in full, as if at the listener.
    float FullDb() const { return loudDb - placedDb; }
};

std::vector<Cue> ReadCues(const std::string& tsv) {
    std::vector<Cue> out;
    std::istringstream in(Slurp(tsv));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Cue c;
        std::string time, gain, pitch, peak, loud, mixPeak, placed, pan;
        std::getline(f, time, '\t');
        std::getline(f, c.sound, '\t');
        std::getline(f, gain, '\t');
        std::getline(f, pitch, '\t');
        std::getline(f, peak, '\t');
        std::getline(f, loud, '\t');
        std::getline(f, mixPeak, '\t');
        std::getline(f, placed, '\t');
        std::getline(f, pan, '\t');
        c.placedDb = std::stof(placed);
        c.pan = std::stof(pan);
        c.time = std::stod(time);
        c.pitch = std::stof(pitch);
        c.loudDb = std::stof(loud);
        c.mixPeakDb = std::stof(mixPeak);
        out.push_back(c);
    }
    return out;
}

}  // namespace

// The first minutes as a player hears them, mixed in game time by --sound-out: every action of
// the loop has its cue, nothing clips, the cues sit at their intended levels against each
// other, coins climb through a run, and the tutorial's chime never lands on another cue.
TEST(Sound, TheFirstMinutesMixCleanlyWithACueForEveryAction) {
    TempDir t;
    const std::string wav = t / "mix.wav";
    const Result r = RunFarmstore(
        "--headless --autoplay --fresh --seconds 300 --seed 1 --save-dir " + (t / "save") + " --sound-out " + wav, t);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Cue> cues = ReadCues(wav + ".tsv");
    std::map<std::string, std::vector<const Cue*>> by;
    for (const Cue& c : cues) by[c.sound].push_back(&c);

    for (const char* s : {"TileUnlocked", "CoinPay", "PlantHarvested", "ItemPickup", "ItemPlaced", "CustomerHappy",
                          "RegisterServed", "CoinDrop", "CoinCollect", "TutorialStep", "StoreTune (music)"})
        EXPECT_FALSE(by[s].empty()) << s << " never played";
    EXPECT_EQ(by["StoreTune (music)"].size(), 1u);

    // The mix: 300 s of mono 16-bit, never at full scale.
    const std::string bytes = Slurp(wav);
    ASSERT_EQ(bytes.size(), 44u + 300u * 44100u * 2u);
    int peak = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        int16_t s = 0;
        std::memcpy(&s, &bytes[i], 2);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_LT(peak, 0.89 * 32767) << "the mix reaches -1 dBFS";

    // Levels (loudest 50 ms, heard in full): the big moments over money coming in, over money
    // going out, over the patter of notes landing on piles; none lost under the music (~-28)
    // nor harsh. Those played at a place are quieter the further off they are, never louder.
    const auto loud = [&](const char* s) { return by[s].empty() ? -120.0f : by[s].front()->FullDb(); };
    for (const auto& [name, list] : by)
        if (name != "StoreTune (music)") {
            EXPECT_GE(list.front()->FullDb(), -27.0f) << name;
            EXPECT_LE(list.front()->FullDb(), -13.0f) << name;
            for (const Cue* c : list) EXPECT_LE(c->placedDb, 0.0f) << name;
        }
    for (const char* s : {"CoinDrop", "CustomerHappy"}) {
        const auto fainter = std::count_if(by[s].begin(), by[s].end(), [](const Cue* c) { return c->placedDb < -3; });
        EXPECT_GT(fainter, 0) << s << " is heard from its place: somewhere it was further off";
    }
    EXPECT_GT(loud("TileUnlocked"), loud("CoinCollect") + 2);
    EXPECT_GT(loud("CoinCollect"), loud("CoinPay") + 2);
    EXPECT_GT(loud("CoinPay"), loud("CoinDrop") + 2);

    // A run of coins collected starts at the base pitch, rises a semitone a coin to an
    // octave and stays there.
    std::vector<std::vector<int>> runs;
    for (size_t i = 0; i < by["CoinCollect"].size(); ++i) {
        const std::vector<const Cue*>& coins = by["CoinCollect"];
        if (i == 0 || coins[i]->time - coins[i - 1]->time > 0.4) runs.emplace_back();
        runs.back().push_back(static_cast<int>(std::lround(12 * std::log2(coins[i]->pitch))));
    }
    ASSERT_FALSE(runs.empty());
    bool longRun = false;
    for (const std::vector<int>& run : runs) {
        EXPECT_EQ(run.front(), 0);
        if (run.size() < 14) continue;
        longRun = true;
        EXPECT_EQ(std::vector<int>(run.begin(), run.begin() + 14),
                  (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}));
    }
    EXPECT_TRUE(longRun) << "no run of 14 coins in five minutes";

    // The chime for a tutorial step follows the sound of the moment that ended the step
    // (a tile bought, a harvest, a customer served) instead of starting with it.
    for (const Cue* chime : by["TutorialStep"])
        for (const char* moment : {"TileUnlocked", "PlantHarvested", "ItemPlaced", "CustomerHappy", "RegisterServed"})
            for (const Cue* c : by[moment]) {
                EXPECT_GT(std::abs(c->time - chime->time), 0.01)
                    << "the tutorial's chime at " << chime->time << " starts with " << moment;
            }
}

namespace {

// The loudest sample of a mono 16-bit WAV file between two times (seconds).
int PeakOfWav(const std::string& bytes, double from, double to) {
    int peak = 0;
    const size_t a = 44 + 2 * static_cast<size_t>(from * 44100), b = 44 + 2 * static_cast<size_t>(to * 44100);
    for (size_t i = a; i + 1 < std::min(b, bytes.size()); i += 2) {
        int16_t s = 0;
        std::memcpy(&s, &bytes[i], 2);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

}  // namespace

// The store heard from where the play camera looks (the game sets the listener each frame),
// rendered to a file as --sound-out does: a note landing on a pile beside the player is louder
// than one on a pile across the store, one far off-screen is not heard, and twenty landing in
// one frame on the piles round him are heard a few times, not twenty, and never clip.
TEST(Sound, APlacedSoundIsLouderNearAndABurstOfTwentyDoesNotClip) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    engine::World& w = *s.world;
    engine::Audio& audio = w.Service<engine::Audio>();
    audio.SetMusicOn(false);
    auto recorder = std::make_shared<app::SoundRecorder>(w);
    audio.SetSink(recorder);
    engine::Sound* coin = w.assets().Find<engine::Sound>("CoinDrop");
    ASSERT_TRUE(coin && coin->clip);
    engine::GameObject* player = w.FindByPath("Player");
    const glm::vec3 at(-9, 0, 11);
    player->transform().SetPosition(at);
    w.Advance(3);  // the camera settles on him
    ASSERT_TRUE(audio.HasListener());
    EXPECT_LT(glm::length(audio.listener().position - at), 0.5f) << "heard from where the camera looks";

    const double t0 = w.time() + 0.5;
    w.Advance(0.5);
    audio.PlayAt(*coin, at + glm::vec3(1, 0, 0));  // beside him
    w.Advance(1);
    audio.PlayAt(*coin, at + glm::vec3(0, 0, 18));  // across the store
    w.Advance(1);
    audio.PlayAt(*coin, at + glm::vec3(60, 0, 0));  // far off-screen
    w.Advance(1);
    const double burst = w.time();
    for (int i = 0; i < 20; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        audio.PlayAt(*coin, at + glm::vec3(std::cos(a), 0, std::sin(a)) * (1.0f + 0.4f * static_cast<float>(i)));
    }
    w.Advance(1);
    recorder->MixTo(w.time());
    const std::string wav = t / "placed.wav";
    std::string error;
    ASSERT_TRUE(recorder->Write(wav, &error)) << error;
    const std::string bytes = Slurp(wav);

    const int near = PeakOfWav(bytes, t0, t0 + 1), far = PeakOfWav(bytes, t0 + 1, t0 + 2),
              offScreen = PeakOfWav(bytes, t0 + 2, t0 + 3), many = PeakOfWav(bytes, burst, burst + 1);
    EXPECT_GT(near, 1000) << "the near note is heard";
    EXPECT_GT(far, 0) << "the far one too";
    EXPECT_LT(far, near / 2) << "at least 6 dB quieter across the store";
    EXPECT_EQ(offScreen, 0) << "far off-screen: not played";
    EXPECT_LT(many, 32767 * 0.89) << "the burst reaches -1 dBFS";
    EXPECT_LT(many, 3 * near) << "the burst stacks up";
    EXPECT_EQ(recorder->ClippedSamples(), 0u);
    int heard = 0;
    for (const app::SoundRecorder::Start& st : recorder->starts()) heard += st.time >= burst - 1e-9;
    EXPECT_GE(heard, 1);
    EXPECT_LE(heard, engine::Audio::kBurst);
}
