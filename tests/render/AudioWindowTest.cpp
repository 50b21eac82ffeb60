// The window's sound under a display (a virtual one under xvfb-run), with SDL's disk audio
// driver standing in for speakers: what the mixer played lands in a file we can read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/Picture.h"

#include "engine/core/World.h"
#include "engine/services/Audio.h"
#include "engine/services/ServiceTypes.h"
#include "render/Window.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<engine::AudioClip> Tone(float amplitude, double seconds) {
    auto c = std::make_shared<engine::AudioClip>();
    c->rate = 44100;
    c->samples.resize(static_cast<size_t>(seconds * c->rate));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i) / c->rate));
    return c;
}

struct AudioWindow : ::testing::Test {
    void SetUp() override {
        engine::RegisterServiceTypes();
        dir = fs::temp_directory_path() / ("farm_audio_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        window.Close();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    bool Open(std::string* error) {
        render::WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.audio = true;
        return window.Open(o, error);
    }
    void Frame() {
        window.PumpEvents(world);
        world.Frame(engine::World::kHeadlessFrame);
    }

    engine::World world;
    render::Window window;
    fs::path dir;
};

TEST_F(AudioWindow, PlaysTheWorldsSoundsAndPausesWhileAway) {
    const fs::path raw = dir / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::string error;
    if (!Open(&error)) GTEST_SKIP() << "no display for window tests (" << error << "); run under xvfb-run";
    ASSERT_EQ(window.AudioDriver(), "disk");

    engine::Sound* beep = world.assets().Create<engine::Sound>("Beep");
    beep->clip = Tone(0.5f, 0.3);
    Frame();  // the window becomes the audio service's sink
    // The disk driver writes in real time from the moment it opens, so on a loaded machine
    // half a second of silence may be out before the beep is queued: wait for half a second
    // past what was written when it was.
    const auto written = [&raw] {
        std::error_code ec;
        const std::uintmax_t n = fs::file_size(raw, ec);
        return ec ? std::uintmax_t{0} : n;
    };
    const std::uintmax_t before = written();
    EXPECT_TRUE(world.Service<engine::Audio>().Play(*beep));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && written() < before + 44100 * 4 / 2) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    window.SimulateFocus(false);
    Frame();
    EXPECT_TRUE(window.AudioPaused());
    window.SimulateFocus(true);
    Frame();
    EXPECT_FALSE(window.AudioPaused());
    window.Close();

    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 4u * 4410) << "under 0.1 s of sound was written";
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t s = 0;
        std::memcpy(&s, &bytes[i], 2);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    // The beep at half scale (volume 1, effects at full volume), not silence and not clipped.
    EXPECT_GT(peak, 14000);
    EXPECT_LT(peak, 18000);
}

TEST_F(AudioWindow, WithoutADeviceTheWindowPlaysSilentlyAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    std::string error;
    const bool opened = Open(&error);
    if (opened) {
        window.Close();
        EXPECT_TRUE(Open(&error)) << error;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    if (!opened) GTEST_SKIP() << "no display for window tests (" << error << "); run under xvfb-run";
    EXPECT_EQ(window.AudioDriver(), "");
    size_t times = 0;
    for (size_t at = said.find("no audio device"); at != std::string::npos; at = said.find("no audio device", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << said;

    // The game goes on and counts what it would have played.
    engine::Sound* beep = world.assets().Create<engine::Sound>("Beep");
    beep->clip = Tone(0.5f, 0.1);
    Frame();
    EXPECT_TRUE(world.Service<engine::Audio>().Play(*beep));
    EXPECT_EQ(world.Service<engine::Audio>().Count("Beep"), 1);
    EXPECT_EQ(world.Service<engine::Audio>().sink(), nullptr);
}

}  // namespace

namespace {

TEST_F(AudioWindow, TheSettingsPanelShowsTheSoundSwitches) {
    render::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    if (!window.Open(o, &error)) GTEST_SKIP() << "no display for window tests (" << error << "); run under xvfb-run";
    window.onSoundSettings = [](const engine::AudioSettings&) {};
    auto shot = [&](const char* name) {
        Frame();
        window.Draw(world);
        const fs::path png = dir / name;
        EXPECT_TRUE(window.Screenshot(png.string(), &error)) << error;
        return testutil::Picture::Load(png.string());
    };
    const testutil::Picture closed = shot("closed.png");
    window.OpenSettings();
    shot("opening.png");
    const testutil::Picture open = shot("open.png");
    if (const char* keep = std::getenv("FARM_KEEP_PANEL_PNG"))
        fs::copy_file(dir / "open.png", keep, fs::copy_options::overwrite_existing);
    // The panel hangs below the gear in the top-right corner: a light box with its switches.
    ASSERT_EQ(open.w, closed.w);
    long changed = 0, light = 0;
    for (int y = open.h / 16; y < open.h / 4; ++y)
        for (int x = open.w / 3; x < open.w; ++x) {
            const glm::ivec3 a = open.At(x, y), b = closed.At(x, y);
            changed += a != b;
            light += a.r > 200 && a.g > 200 && a.b > 200;
        }
    EXPECT_GT(changed, 2000) << "no panel under the gear";
    EXPECT_GT(light, 50) << "no text on the panel";
}

}  // namespace
