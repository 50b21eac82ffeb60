#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/TempDir.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/persist/SaveDatabase.h"
#include "engine/services/Audio.h"
#include "engine/services/ServiceTypes.h"

using namespace engine;

namespace {

// A WAV file in memory: the fields a test may break, and the bytes they make.
struct WavFixture {
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    std::vector<uint8_t> data;
    bool withFmt = true, withData = true;
    int dataSizeExtra = 0;  // claims more data than follows (a truncated file)

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        auto put = [&](const void* p, size_t n) {
            const auto* c = static_cast<const uint8_t*>(p);
            b.insert(b.end(), c, c + n);
        };
        auto u32 = [&](uint32_t v) { put(&v, 4); };
        auto u16 = [&](uint16_t v) { put(&v, 2); };
        put("RIFF", 4);
        u32(0);
        put("WAVE", 4);
        if (withFmt) {
            put("fmt ", 4);
            u32(16);
            u16(format);
            u16(channels);
            u32(rate);
            u32(rate * channels * bits / 8);
            u16(static_cast<uint16_t>(channels * bits / 8));
            u16(bits);
        }
        if (withData) {
            put("data", 4);
            u32(static_cast<uint32_t>(static_cast<int>(data.size()) + dataSizeExtra));
            put(data.data(), data.size());
        }
        return b;
    }
};

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> s) {
    std::vector<uint8_t> out(s.size() * 2);
    std::memcpy(out.data(), s.begin(), out.size());
    return out;
}

std::shared_ptr<AudioClip> Constant(float value, size_t n, int rate = 100) {
    auto c = std::make_shared<AudioClip>();
    c->rate = rate;
    c->samples.assign(n, value);
    return c;
}

// Records what the service hands to the device.
struct RecordingSink : AudioSink {
    std::vector<VoiceStart> played;
    std::vector<std::shared_ptr<const AudioClip>> music;
    int musicStops = 0, effectStops = 0;
    float effects = -1, musicVolume = -1;
    void Play(const VoiceStart& v) override { played.push_back(v); }
    void PlayMusic(std::shared_ptr<const AudioClip> c, float) override { music.push_back(std::move(c)); }
    void StopMusic() override { ++musicStops; }
    void StopEffects() override { ++effectStops; }
    void SetVolumes(float e, float m) override {
        effects = e;
        musicVolume = m;
    }
};

}  // namespace

TEST(Wav, DecodesTheSampleFormatsAndNamesWhatIsWrong) {
    WavFixture mono;
    mono.data = Pcm16({0, 16384, -32768});
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(DecodeWav(mono.Bytes().data(), mono.Bytes().size(), clip, &error)) << error;
    EXPECT_EQ(clip.rate, 22050);
    ASSERT_EQ(clip.samples.size(), 3u);
    EXPECT_FLOAT_EQ(clip.samples[1], 0.5f);
    EXPECT_FLOAT_EQ(clip.samples[2], -1.0f);

    WavFixture stereo8;  // stereo is mixed down to mono
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.data = {255, 1, 128, 128};
    const auto b = stereo8.Bytes();
    ASSERT_TRUE(DecodeWav(b.data(), b.size(), clip, &error)) << error;
    ASSERT_EQ(clip.samples.size(), 2u);
    EXPECT_NEAR(clip.samples[0], 0.0f, 1e-6);
    EXPECT_NEAR(clip.samples[1], 0.0f, 1e-6);

    struct Case {
        const char* what;
        WavFixture wav;
        const char* error;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change, const char* err) {
        WavFixture s;
        s.data = Pcm16({1, 2, 3, 4});
        change(s);
        cases.push_back({what, s, err});
    };
    add(
        "truncated data", [](WavFixture& s) { s.dataSizeExtra = 1000; }, "runs past the end");
    add(
        "no fmt", [](WavFixture& s) { s.withFmt = false; }, "no fmt chunk");
    add(
        "no data", [](WavFixture& s) { s.withData = false; }, "no data chunk");
    add(
        "compressed", [](WavFixture& s) { s.format = 2; }, "unsupported WAV encoding 2");
    add(
        "six channels", [](WavFixture& s) { s.channels = 6; }, "6 channels");
    add(
        "12-bit", [](WavFixture& s) { s.bits = 12; }, "12-bit");
    add(
        "rate 0", [](WavFixture& s) { s.rate = 0; }, "sample rate 0");
    add(
        "empty", [](WavFixture& s) { s.data.clear(); }, "no samples");
    for (const Case& c : cases) {
        const auto bytes = c.wav.Bytes();
        error.clear();
        EXPECT_FALSE(DecodeWav(bytes.data(), bytes.size(), clip, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    const char text[] = "hello, not a sound";
    EXPECT_FALSE(DecodeWav(reinterpret_cast<const uint8_t*>(text), sizeof text, clip, &error));
    EXPECT_NE(error.find("not a WAV file"), std::string::npos);
}

TEST(Audio, ContentLoadReadsEachSoundAndNamesABadFile) {
    RegisterServiceTypes();
    testutil::TempDir dir("audio");
    WavFixture good;
    good.data = Pcm16({100, 200, 300});
    const auto bytes = good.Bytes();
    dir.File("audio/pop.wav", std::string(bytes.begin(), bytes.end()));
    dir.File("audio/broken.wav", std::string(bytes.begin(), bytes.begin() + 30));
    dir.File("scenes/index.json", R"({"scenes": ["Main"]})");
    dir.File("scenes/Main.json", R"({"objects": []})");

    auto load = [&](const std::string& sound, std::string* error, const std::string& more = "") {
        dir.File("assets/a.json", R"({"assets": [{"name": "Pop", "type": "Sound", "file": )" + sound + more + "}]}");
        World w;
        const bool ok = w.Service<Content>().LoadFolder(dir.path, error);
        if (ok) {
            auto* s = w.assets().Find<Sound>("Pop");
            EXPECT_TRUE(s && s->clip && s->clip->samples.size() == 3);
        }
        return ok;
    };
    std::string error;
    EXPECT_TRUE(load(R"("audio/pop.wav")", &error)) << error;
    const std::vector<std::pair<std::string, std::string>> bad = {
        {R"("audio/missing.wav")", "audio/missing.wav: cannot open the sound file"},
        {R"("audio/broken.wav")", "audio/broken.wav: "},
        {R"("../outside.wav")", "inside the content folder"},
        {R"("/etc/passwd")", "inside the content folder"},
        {"3", "expected the path of a WAV file"},
    };
    EXPECT_FALSE(load(R"("audio/pop.wav")", &error, R"(, "volume": 1.5)"));
    EXPECT_NE(error.find("volume"), std::string::npos) << error;
    for (const auto& [value, expect] : bad) {
        error.clear();
        EXPECT_FALSE(load(value, &error)) << value;
        EXPECT_NE(error.find(expect), std::string::npos) << value << " -> " << error;
        EXPECT_NE(error.find("a.json"), std::string::npos) << "names the content file: " << error;
        EXPECT_NE(error.find("Pop"), std::string::npos) << "names the asset: " << error;
    }
}

TEST(Audio, RateLimitInGameTimeAndPitchRisingThroughARun) {
    RegisterServiceTypes();
    World w;
    Audio& audio = w.Service<Audio>();
    auto sink = std::make_shared<RecordingSink>();
    audio.SetSink(sink);
    Sound* coin = w.assets().Create<Sound>("Coin");
    coin->clip = Constant(0.1f, 10);
    coin->minInterval = 0.05;
    coin->runPitchStep = 2;
    coin->runMaxSteps = 3;
    coin->runGap = 0.5;

    // Twenty requests in one frame: one plays.
    for (int i = 0; i < 20; ++i) audio.Play(*coin);
    EXPECT_EQ(coin->plays, 1);
    // 3 frames = 0.05 s later is "too soon" (strict, like every rate limit of the game); 4 is not.
    w.Advance(3.0 / 60);
    EXPECT_FALSE(audio.Play(*coin));
    w.Advance(1.0 / 60);
    EXPECT_TRUE(audio.Play(*coin));
    for (int i = 0; i < 4; ++i) {
        w.Advance(0.1);
        EXPECT_TRUE(audio.Play(*coin));
    }
    w.Advance(1.0);  // the run ends: back to the base pitch
    EXPECT_TRUE(audio.Play(*coin));
    ASSERT_EQ(sink->played.size(), 7u);
    std::vector<float> semitones;
    for (const VoiceStart& v : sink->played) semitones.push_back(std::round(12 * std::log2(v.pitch)));
    EXPECT_EQ(semitones, (std::vector<float>{0, 2, 4, 6, 6, 6, 0})) << "rises per start, capped, reset by a pause";
    EXPECT_EQ(audio.Count("Coin"), 7);
    EXPECT_EQ(audio.Counts()["Coin"], 7);
    EXPECT_FALSE(audio.Play("Nope")) << "an unknown name plays nothing";
}

// A sound played at a place: full near the listener, fading with distance, gently panned by
// its side of the screen, not handed on at all once too faint; counted wherever it is.
TEST(Audio, APlacedSoundFadesWithDistancePansGentlyAndIsCountedWhereverItIs) {
    RegisterServiceTypes();
    World w;
    Audio& audio = w.Service<Audio>();
    auto sink = std::make_shared<RecordingSink>();
    audio.SetSink(sink);
    Sound* pop = w.assets().Create<Sound>("Pop");
    pop->clip = Constant(0.1f, 10);
    pop->volume = 0.5f;
    pop->nearDistance = 5;
    pop->farDistance = 25;
    pop->minInterval = 0.05;

    // No listener yet: heard in full, as an unplaced sound is.
    EXPECT_TRUE(audio.PlayAt(*pop, {100, 0, 0}));
    ASSERT_EQ(sink->played.size(), 1u);
    EXPECT_FLOAT_EQ(sink->played[0].gain, 0.5f);

    // The listener looks along +z with its right at -x (the store's camera).
    audio.SetListener({{10, 0, 10}, {-2, 0, 0}});
    struct Case {
        glm::vec3 at;
        float gain, pan;  // as handed on; gain < 0: not handed on
    };
    const Case cases[] = {
        {{10, 0, 10}, 1, 0},            // on the listener
        {{10, 0, 14}, 1, 0},            // ahead, within near
        {{10, 0, 25}, 0.25f, 0},        // half way to far: squared falloff
        {{-2, 0, 10}, 0.4225f, 0.35f},  // 12 m off to the right: the pan's full (gentle) width
        {{22, 0, 10}, 0.4225f, -0.35f},
        {{10, 0, 33}, -1, 0},  // past -30 dB
        {{10, 0, 60}, -1, 0},  // past far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.at.x) + "," + std::to_string(c.at.z));
        sink->played.clear();
        w.Advance(0.1);
        EXPECT_TRUE(audio.PlayAt(*pop, c.at)) << "counted, heard or not";
        if (c.gain < 0) {
            EXPECT_TRUE(sink->played.empty());
            continue;
        }
        ASSERT_EQ(sink->played.size(), 1u);
        EXPECT_NEAR(sink->played[0].gain, 0.5f * c.gain, 1e-4);
        EXPECT_NEAR(sink->played[0].pan, c.pan, 1e-4);
    }
    EXPECT_EQ(pop->plays, 1 + static_cast<int>(std::size(cases)));

    // A big moment dips the music when heard near, not from across the store.
    pop->ducksMusic = true;
    for (const auto& [at, ducks] : {std::pair{glm::vec3(10, 0, 12), true}, std::pair{glm::vec3(10, 0, 25), false}}) {
        sink->played.clear();
        w.Advance(0.1);
        audio.PlayAt(*pop, at);
        ASSERT_EQ(sink->played.size(), 1u);
        EXPECT_EQ(sink->played[0].ducksMusic, ducks);
    }
    pop->ducksMusic = false;

    // A placed chime waits its delay and is heard from its place.
    pop->delay = 0.2;
    sink->played.clear();
    w.Advance(0.1);
    EXPECT_TRUE(audio.PlayAt(*pop, {10, 0, 25}));
    EXPECT_TRUE(sink->played.empty());
    w.Advance(0.25);
    ASSERT_EQ(sink->played.size(), 1u);
    EXPECT_NEAR(sink->played[0].gain, 0.5f * 0.25f, 1e-4);
}

// Many asks of one sound close together: counted by the sound's own limit as ever, heard
// once from a burst at one place, a few times at most from many, and a near one is not lost
// to a far one that came first.
TEST(Audio, ABurstFromManyPlacesIsHeardAFewTimesAndANearOneIsNotLostToAFarOne) {
    RegisterServiceTypes();
    World w;
    Audio& audio = w.Service<Audio>();
    auto sink = std::make_shared<RecordingSink>();
    audio.SetSink(sink);
    Sound* coin = w.assets().Create<Sound>("Coin");
    coin->clip = Constant(0.1f, 10);
    coin->minInterval = 0.07;
    coin->nearDistance = 2;
    coin->farDistance = 40;
    audio.SetListener({{0, 0, 0}, {1, 0, 0}});

    for (int i = 0; i < 20; ++i) audio.PlayAt(*coin, {0, 0, 1});
    EXPECT_EQ(sink->played.size(), 1u) << "twenty at one place";
    w.Advance(0.5);
    sink->played.clear();
    for (int i = 0; i < 20; ++i) audio.PlayAt(*coin, {0, 0, 30.0f - 1.5f * static_cast<float>(i)});
    EXPECT_EQ(coin->plays, 2) << "counting is the sound's own limit";
    EXPECT_GE(sink->played.size(), 2u);
    EXPECT_LE(sink->played.size(), static_cast<size_t>(Audio::kBurst)) << "twenty coming nearer";
    for (size_t i = 1; i < sink->played.size(); ++i)
        EXPECT_GE(sink->played[i].gain, Audio::kLouder * sink->played[i - 1].gain) << "each clearly louder";

    // A far start takes the count; a near one a frame later is heard though not counted.
    w.Advance(0.5);
    sink->played.clear();
    audio.PlayAt(*coin, {0, 0, 39});
    EXPECT_TRUE(sink->played.empty()) << "too faint to hand on";
    w.Advance(1.0 / 60);
    EXPECT_FALSE(audio.PlayAt(*coin, {0, 0, 1}));
    EXPECT_EQ(sink->played.size(), 1u);
    EXPECT_EQ(coin->plays, 3);
}

TEST(Audio, ADelayedChimeStartsOnItsTimeThroughTheSameChecks) {
    RegisterServiceTypes();
    World w;
    Audio& audio = w.Service<Audio>();
    auto sink = std::make_shared<RecordingSink>();
    audio.SetSink(sink);
    Sound* chime = w.assets().Create<Sound>("Chime");
    chime->clip = Constant(0.1f, 10);
    chime->delay = 0.45;
    chime->minInterval = 0.3;

    // Asked for now, it starts 0.45 s later and is counted then, not before.
    EXPECT_TRUE(audio.Play(*chime));
    w.Advance(0.4);
    EXPECT_EQ(chime->plays, 0);
    EXPECT_TRUE(sink->played.empty());
    w.Advance(0.1);
    EXPECT_EQ(chime->plays, 1);
    ASSERT_EQ(sink->played.size(), 1u);
    // Two asks close together start close together, so the second meets the rate limit.
    audio.Play(*chime);
    w.Advance(0.1);
    audio.Play(*chime);
    w.Advance(1);
    EXPECT_EQ(chime->plays, 2);
    // Effects switched off before its time: it never plays; asked while off, it is not queued.
    audio.Play(*chime);
    audio.SetEffectsOn(false);
    audio.SetEffectsOn(true);
    w.Advance(1);
    EXPECT_EQ(chime->plays, 2);
    audio.SetEffectsOn(false);
    EXPECT_FALSE(audio.Play(*chime));
    audio.SetEffectsOn(true);
    w.Advance(1);
    EXPECT_EQ(chime->plays, 2);
}

TEST(Audio, SettingsMuteAndPersistAcrossARestart) {
    RegisterServiceTypes();
    testutil::TempDir dir("audio");
    {
        World w;
        auto db = SaveDatabase::Open(dir.path, {}, nullptr);
        Audio& audio = w.Service<Audio>();
        audio.UseSettings(db.get());
        auto sink = std::make_shared<RecordingSink>();
        audio.SetSink(sink);
        Sound* pop = w.assets().Create<Sound>("Pop");
        Sound* tune = w.assets().Create<Sound>("Tune");
        pop->clip = tune->clip = Constant(0.1f, 10);
        tune->loop = true;

        EXPECT_TRUE(audio.Play(*tune));
        EXPECT_FALSE(audio.Play(*tune)) << "the music is already playing";
        EXPECT_EQ(sink->music.size(), 1u);

        audio.SetEffectsOn(false);
        audio.SetMusicOn(false);
        audio.SetEffectsVolume(0.25f);
        audio.SetMusicVolume(2.0f);  // clamped
        EXPECT_EQ(sink->effectStops, 1);
        EXPECT_EQ(sink->musicStops, 1);
        EXPECT_FLOAT_EQ(sink->effects, 0.25f);
        EXPECT_FLOAT_EQ(sink->musicVolume, 1.0f);
        EXPECT_FALSE(audio.Play(*pop));
        EXPECT_EQ(pop->plays, 0) << "a muted sound is not counted";
        EXPECT_TRUE(sink->played.empty());
        ASSERT_TRUE(db->EndFrame());
    }
    World w;
    auto db = SaveDatabase::Open(dir.path, {}, nullptr);
    Audio& audio = w.Service<Audio>();
    audio.UseSettings(db.get());
    EXPECT_FALSE(audio.settings().effectsOn);
    EXPECT_FALSE(audio.settings().musicOn);
    EXPECT_FLOAT_EQ(audio.settings().effectsVolume, 0.25f);
    EXPECT_FLOAT_EQ(audio.settings().musicVolume, 1.0f);

    // Music asked for while it is off starts when it is switched on.
    auto sink = std::make_shared<RecordingSink>();
    audio.SetSink(sink);
    Sound* tune = w.assets().Create<Sound>("Tune");
    tune->clip = Constant(0.1f, 10);
    tune->loop = true;
    EXPECT_FALSE(audio.Play(*tune));
    EXPECT_TRUE(sink->music.empty());
    audio.SetMusicOn(true);
    EXPECT_EQ(sink->music.size(), 1u);
    EXPECT_EQ(audio.Count("Tune"), 1);
}

TEST(AudioMixer, SumsAKnownPairClampsAndResamples) {
    AudioMixer mixer(100);
    mixer.Start({Constant(0.25f, 4), 1.0f, 1.0f, false});
    mixer.Start({Constant(0.5f, 2), 0.5f, 1.0f, false});
    std::vector<float> out(2 * 6);
    mixer.Mix(out.data(), 6);
    // Frame by frame (left = right): both voices, then the longer one alone, then silence.
    const std::vector<float> expect = {0.5f, 0.5f, 0.25f, 0.25f, 0.0f, 0.0f};
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]);
        EXPECT_NEAR(out[2 * i], expect[i], 1e-6) << "frame " << i;
    }
    EXPECT_EQ(mixer.ActiveVoices(), 0);

    // Loud voices together clip at full scale instead of wrapping around.
    mixer.Start({Constant(0.8f, 4), 1, 1, false});
    mixer.Start({Constant(0.8f, 4), 1, 1, false});
    mixer.Start({Constant(-0.3f, 4), 1, 1, false});
    std::vector<int16_t> s16(2 * 2);
    mixer.MixS16(s16.data(), 2);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[3], 32767);

    // An octave up plays a clip in half the time; a clip at half the output rate in twice.
    AudioMixer fresh(100);
    fresh.Start({Constant(0.5f, 8), 1, 2.0f, false});
    fresh.Start({Constant(0.25f, 4, 50), 1, 1.0f, false});
    std::vector<float> o(2 * 8);
    fresh.Mix(o.data(), 8);
    EXPECT_NEAR(o[2 * 3], 0.75f, 1e-6);
    EXPECT_NEAR(o[2 * 4], 0.25f, 1e-6) << "the octave-up voice is done after 4 frames";
    EXPECT_NEAR(o[2 * 6], 0.25f, 1e-6) << "the half-rate voice lasts 8 frames";
}

TEST(AudioMixer, MusicLoopsDucksUnderBigEffectsAndVolumesApply) {
    AudioMixer mixer(1000);
    auto ramp = std::make_shared<AudioClip>();
    ramp->rate = 1000;
    ramp->samples = {0.1f, 0.2f, 0.3f, 0.4f};
    mixer.PlayMusic(ramp, 1.0f);
    std::vector<float> out(2 * 9);
    mixer.Mix(out.data(), 9);
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(out[2 * i], ramp->samples[i % 4], 1e-6) << "loops without a gap";

    // A big effect ducks the music; a small one does not; the duck lets go after it ends.
    mixer.Start({Constant(0.0f, 1000, 1000), 1, 1, true});
    std::vector<float> second(2 * 1000);
    mixer.Mix(second.data(), 1000);
    EXPECT_NEAR(mixer.duck(), AudioMixer::kDuckGain, 1e-6);
    mixer.Mix(second.data(), 1000);
    EXPECT_NEAR(mixer.duck(), 1.0f, 1e-6);
    mixer.Start({Constant(0.0f, 500, 1000), 1, 1, false});
    mixer.Mix(second.data(), 200);
    EXPECT_NEAR(mixer.duck(), 1.0f, 1e-6);

    mixer.SetVolumes(1.0f, 0.5f);
    mixer.StopEffects();
    mixer.Mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.5f * ramp->samples[(9 + 2000 + 200) % 4], 1e-6);
    mixer.StopMusic();
    mixer.Mix(out.data(), 1);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(AudioMixer, APannedVoiceTurnsDownTheFarSideOnly) {
    AudioMixer mixer(100);
    VoiceStart right{Constant(0.5f, 2), 1, 1, false};
    right.pan = 0.4f;
    mixer.Start(right);
    std::vector<float> out(2 * 2);
    mixer.Mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.3f, 1e-6) << "left, turned down";
    EXPECT_NEAR(out[1], 0.5f, 1e-6) << "right, as it was";
    VoiceStart left = right;
    left.pan = -3;  // clamped to fully left
    mixer.StopEffects();
    mixer.Start(left);
    mixer.Mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_NEAR(out[1], 0.0f, 1e-6);
}

TEST(AudioMixer, AFullMixerTakesTheOldestChannel) {
    AudioMixer mixer(100);
    std::vector<int> channels;
    for (int i = 0; i < AudioMixer::kChannels + 2; ++i)
        channels.push_back(mixer.Start({Constant(0.01f, 50), 1, 1, false}));
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kChannels);
    EXPECT_EQ(channels[AudioMixer::kChannels], 0);
    EXPECT_EQ(channels[AudioMixer::kChannels + 1], 1);
    EXPECT_EQ(mixer.Start({nullptr, 1, 1, false}), -1);
}

TEST(Wav, DamagedFilesAreRefusedOrReadNeverOverrun) {
    // Every byte of a small valid file flipped, and every length cut short: each decodes or
    // fails with a reason, and never reads past the bytes given (the sanitizers watch).
    WavFixture wav;
    wav.channels = 2;
    wav.data = Pcm16({1, -2, 300, -400, 5000, -6000});
    const std::vector<uint8_t> good = wav.Bytes();
    AudioClip clip;
    std::string error;
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= flip;
            auto copy = std::make_unique<uint8_t[]>(bad.size());  // exact size: an overrun is caught
            std::memcpy(copy.get(), bad.data(), bad.size());
            error.clear();
            if (!DecodeWav(copy.get(), bad.size(), clip, &error)) {
                EXPECT_FALSE(error.empty()) << "byte " << i;
            }
        }
    for (size_t n = 0; n < good.size(); ++n) {
        auto copy = std::make_unique<uint8_t[]>(n + 1);
        std::memcpy(copy.get(), good.data(), n);
        error.clear();
        if (!DecodeWav(copy.get(), n, clip, &error)) {
            EXPECT_FALSE(error.empty()) << "cut at " << n;
        } else {
            ADD_FAILURE() << "a file cut at " << n << " of " << good.size() << " bytes was read";
        }
    }
}
