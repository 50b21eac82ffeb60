// The shipped store as the program draws and plays it, under a virtual display: a fresh store is a
// real picture, and a drag of the joystick walks the player somewhere else in it.
// Each run of farmstore gets its own xvfb-run; without xvfb-run the tests skip, saying so.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tests/common/Picture.h"
#include "tests/common/TempDir.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

struct RunResult {
    int code = -1;
    std::string output;
};

// farmstore under its own virtual display. Display numbers start from one of our own, so
// suites running side by side rarely pick the same one; a server that still lost the race
// is started again. Leak checks are off for these runs only: Mesa's driver, unloaded at
// exit, leaves blocks no symbol can suppress (the game is leak-checked everywhere else).
RunResult Farmstore(const std::string& args) {
    static std::atomic<int> runs{0};
    RunResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int display = 300 + static_cast<int>((::getpid() * 7 + runs++ * 31) % 600);
        const std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" xvfb-run -a -n " +
                                std::to_string(display) + " -s \"-screen 0 1280x1024x24\" " + FARMSTORE_EXE +
                                " --content " + FARM_CONTENT + " " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        r.output.clear();
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r.output.find("Xvfb failed to start") == std::string::npos) break;
    }
    return r;
}

using testutil::Picture;

// The colour of a mesh of the shipped scene (0-255) as an upward face in full sun shows
// it: the sky and the sun together light such a face to about 1.065 of its own colour.
glm::vec3 SunlitColour(const nlohmann::json& objects, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string name = path.substr(0, slash);
    for (const nlohmann::json& o : objects) {
        if (o.value("name", "") != name) continue;
        if (slash != std::string::npos)
            return SunlitColour(o.value("children", nlohmann::json::array()), path.substr(slash + 1));
        for (const nlohmann::json& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "MeshRenderer") {
                const std::vector<float> rgba = c.at("color").get<std::vector<float>>();
                return glm::vec3(rgba.at(0), rgba.at(1), rgba.at(2)) * (255 * 1.065f);
            }
    }
    ADD_FAILURE() << "no mesh colour for " << path << " in the shipped scene";
    return glm::vec3(-1000);
}

glm::vec3 SunlitColour(const std::string& path) {
    const nlohmann::json scene = nlohmann::json::parse(Slurp(std::string(FARM_CONTENT) + "/scenes/Store.json"), nullptr,
                                                       true, /*ignore_comments=*/true);
    return SunlitColour(scene.at("objects"), path);
}

bool Near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 30; }

// Share of the pixels in [x0, x1) x [y0, y1) (fractions of the picture) that match.
template <class Match>
double Share(const Picture& p, double x0, double y0, double x1, double y1, Match match) {
    long hit = 0, all = 0;
    for (int y = static_cast<int>(y0 * p.h); y < static_cast<int>(y1 * p.h); ++y)
        for (int x = static_cast<int>(x0 * p.w); x < static_cast<int>(x1 * p.w); ++x, ++all)
            hit += match(glm::vec3(p.At(x, y)));
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
}

glm::vec3 ObjectPosition(const std::string& dumpFile, const std::string& path) {
    const nlohmann::json dump = nlohmann::json::parse(Slurp(dumpFile), nullptr, false);
    if (dump.is_object())
        for (const nlohmann::json& o : dump.at("objects"))
            if (o.value("path", "") == path) {
                const std::vector<float> p = o.at("position").get<std::vector<float>>();
                return {p.at(0), p.at(1), p.at(2)};
            }
    ADD_FAILURE() << "no " << path << " in the state dump " << dumpFile;
    return glm::vec3(0);
}

glm::vec3 PlayerPosition(const std::string& dumpFile) { return ObjectPosition(dumpFile, "Player"); }

class StorePicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the store's picture needs a (virtual) display";
    }
    // A fresh store played for `seconds`, with an optional script; its picture and state.
    Picture Shoot(const std::string& name, double seconds, const std::string& script = "") {
        std::string args = "--headless --fresh --seconds " + std::to_string(seconds) + " --save-dir " +
                           (dir / (name + "-save")) + " --screenshot " + (dir / (name + ".png")) + " --state-out " +
                           (dir / (name + ".json"));
        if (!script.empty()) {
            args += " --script " + dir.File(name + "-script.json", script);
        }
        const RunResult r = Farmstore(args);
        EXPECT_EQ(r.code, 0) << r.output;
        Picture p = Picture::Load(dir / (name + ".png"));
        EXPECT_EQ(p.w, 540) << r.output;  // the portrait window
        EXPECT_EQ(p.h, 960) << r.output;
        return p;
    }
    testutil::TempDir dir{"farm-window"};
    const glm::vec3 grass = SunlitColour("Ground/Floor");
    const glm::vec3 floor = SunlitColour("Ground/ShopFloor");
};

TEST_F(StorePicture, FreshStoreIsGroundAroundThePlayerInManyColoursAbout18MetresAcross) {
    const Picture p = Shoot("fresh", 2);
    ASSERT_FALSE(p.rgb.empty());
    const auto ground = [&](glm::vec3 c) { return Near(c, grass) || Near(c, floor); };
    EXPECT_GT(Share(p, 0.25, 0.25, 0.75, 0.75, ground), 0.6);
    EXPECT_GE(testutil::DistinctColours(p), 5);

    // The view's width at the player, measured on the picture: the first tile's pad (the
    // unlock tile's top in the pad's colour, inside its white rim) is 1.9 m wide; its widest
    // row of pixels, scaled from the pad's depth to the player's.
    const glm::vec3 padColour = SunlitColour("Tiles/TomatoFieldTile/Locked/Pad");
    int widest = 0;
    for (int y = 0; y < p.h; ++y) {
        int n = 0;
        for (int x = 0; x < p.w; ++x) n += Near(glm::vec3(p.At(x, y)), padColour);
        widest = std::max(widest, n);
    }
    ASSERT_GT(widest, 10) << "the first tile's pad is not in the picture";
    const glm::vec3 eye = ObjectPosition(dir / "fresh.json", "PlayCam");
    const glm::vec3 player = PlayerPosition(dir / "fresh.json");
    const glm::vec3 pad = ObjectPosition(dir / "fresh.json", "Tiles/TomatoFieldTile/Locked/Pad");
    const glm::vec3 forward = glm::normalize(player - eye);  // the player is at the centre
    const double across = p.w * 1.9 / widest * glm::dot(player - eye, forward) / glm::dot(pad - eye, forward);
    EXPECT_GE(across, 16) << widest << " px";
    EXPECT_LE(across, 20) << widest << " px";
}

TEST_F(StorePicture, DragWalksThePlayerTowardTheFirstTileAndTheViewFollows) {
    // The player starts on the grass south of the first tile. A short upward drag walks it
    // north (not far enough to reach the tile); the camera follows, so the player stays in
    // the middle of the picture while the tile comes down towards it.
    const Picture before = Shoot("before", 2);
    const Picture after = Shoot("after", 3, R"({"actions": [
        {"at": 0.5, "do": "pointerDown", "x": 540, "y": 600},
        {"at": 0.55, "do": "pointerMove", "x": 540, "y": 800},
        {"at": 0.8, "do": "pointerUp"}]})");
    ASSERT_FALSE(before.rgb.empty());
    ASSERT_FALSE(after.rgb.empty());
    const glm::vec3 from = PlayerPosition(dir / "before.json"), to = PlayerPosition(dir / "after.json");
    EXPECT_GT(to.z - from.z, 1.5) << "from z " << from.z << " to z " << to.z;
    EXPECT_LT(std::abs(to.x - from.x), 1);

    // The farmer is the strong blue, red and straw yellow in the middle (overalls, shirt and
    // hat, lit all round, so no single colour); the tile's pad is the one large patch of its yellow.
    const auto player = [](glm::vec3 c) {
        const bool blue = c.b > 120 && c.b > c.g + 50 && c.b > c.r + 80;
        const bool red = c.r > 150 && c.r > c.g + 80 && c.r > c.b + 80;
        const bool straw = c.r > 180 && c.g > 150 && c.b < 120 && c.r > c.b + 80;
        return blue || red || straw;
    };
    for (const Picture* p : {&before, &after}) EXPECT_GT(Share(*p, 0.45, 0.43, 0.55, 0.53, player), 0.08);
    const glm::vec3 pad = SunlitColour("Tiles/TomatoFieldTile/Locked/Pad");
    const auto padRow = [&](const Picture& p) {
        double rows = 0, n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (Near(glm::vec3(p.At(x, y)), pad)) rows += y, ++n;
        EXPECT_GT(n, 500) << "the first tile is not in the picture";
        return n > 0 ? rows / n : 0.0;
    };
    EXPECT_GT(padRow(after) - padRow(before), 20);  // pixels down the picture
    long changed = 0;
    for (size_t i = 0; i + 2 < before.rgb.size(); i += 3)
        changed += glm::length(glm::vec3(before.rgb[i], before.rgb[i + 1], before.rgb[i + 2]) -
                               glm::vec3(after.rgb[i], after.rgb[i + 1], after.rgb[i + 2])) > 40;
    EXPECT_GT(static_cast<double>(changed) / static_cast<double>(before.w * before.h), 0.05);
}

}  // namespace

// The game's window plays the store's sounds: SDL's disk driver stands in for speakers
// and keeps what was played; the music starts at once and the dump counts what played.
TEST_F(StorePicture, TheWindowPlaysTheStoresSounds) {
    const std::string raw = dir / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const RunResult r = Farmstore("--autoplay --fresh --seconds 3 --save-dir " + (dir / "save") + " --state-out " +
                                  (dir / "dump.json"));
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("no audio device"), std::string::npos) << r.output;
    const nlohmann::json dump = nlohmann::json::parse(Slurp(dir / "dump.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << r.output;
    EXPECT_EQ(dump["sounds"]["StoreTune"], 1);

    const std::string bytes = Slurp(raw);
    ASSERT_GT(bytes.size(), 44100u * 4) << "under a second of sound was written";
    int peak = 0;
    double energy = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        energy += static_cast<double>(s) * s;
    }
    const double rms = std::sqrt(energy / static_cast<double>(bytes.size() / 2)) / 32768;
    EXPECT_GT(rms, 0.01) << "the window played silence";
    EXPECT_LT(peak, 32767) << "the mix clipped";
}
