// What a headless run of the shipped store prints: a legend, one progress line every 30
// game seconds and a summary at the end, read from the game itself; and a script beside
// the bot may dump the state but not move the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "IntegrationUtil.h"

using namespace integration;

TEST(ProgressLines, TheBotsRunPrintsItsProgressEveryThirtySecondsAndASummary) {
    TempDir t;
    const std::string script = t.File(
        "dump.json", "{\"actions\": [{\"at\": 60, \"do\": \"dumpState\", \"file\": \"" + (t / "at60.json") + "\"}]}");
    const Result r = RunFarmstore(
        "--headless --autoplay --seconds 120 --seed 2 --fresh --save-dir " + (t / "save") + " --script " + script, t);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    std::stringstream ss(r.out);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    // "t=30s money=12 tiles=1/13 served=1 tutorial=4/8"
    struct Line {
        int t = -1, money = -1, tiles = -1, all = -1, customers = -1, steps = -1, stepsAll = -1;
    };
    auto parse = [](const std::string& s) {
        Line l;
        char rest = 0;
        const int n = std::sscanf(s.c_str(), "t=%ds money=%d tiles=%d/%d served=%d tutorial=%d/%d%c", &l.t, &l.money,
                                  &l.tiles, &l.all, &l.customers, &l.steps, &l.stepsAll, &rest);
        return n == 7 ? l : Line{};
    };
    // Legend, four progress lines, the summary (six lines) and the speed.
    ASSERT_EQ(lines.size(), 12u) << r.out;
    EXPECT_EQ(lines[0].rfind("progress every 30 game seconds: ", 0), 0u) << lines[0];
    int lastTiles = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Line l = parse(lines[i + 1]);
        ASSERT_EQ(l.t, 30 * static_cast<int>(i + 1)) << lines[i + 1];
        EXPECT_EQ(l.all, 13);
        EXPECT_EQ(l.stepsAll, 8);
        EXPECT_GE(l.tiles, lastTiles);  // tiles are only ever added
        lastTiles = l.tiles;
    }
    EXPECT_EQ(lines[5], "done: 120 game seconds, 7200 frames");
    EXPECT_EQ(lines[10], "  save      " + (t / "save") + "/save.db");
    EXPECT_EQ(lines[11].rfind("speed: ", 0), 0u) << lines[11];
    EXPECT_GE(lastTiles, 2);  // the tutorial's two tiles at least

    // The line at 60 s tells what the dump taken in the same frame holds.
    const Json d = ReadDump(t / "at60.json");
    ASSERT_TRUE(d.is_object());
    const Line at60 = parse(lines[2]);
    EXPECT_EQ(d["values"]["PlayerMoney"].get<int>(), at60.money);
    EXPECT_EQ(d["stats"]["customersExited"].get<int>(), at60.customers);
    int unlocked = 0;
    for (const Json& o : d["objects"]) {
        const std::string path = o["path"];
        if (path.rfind("Tiles/", 0) == 0 && path.size() > 9 && path.substr(path.size() - 9) == "/Unlocked")
            unlocked += o["activeInHierarchy"].get<bool>();
    }
    EXPECT_EQ(unlocked, at60.tiles);
    EXPECT_TRUE(r.err.empty()) << r.err;

    // Input from a script would fight the bot's.
    const std::string moves = t.File("moves.json", R"({"actions": [{"at": 1, "do": "walkTo", "object": "Player"}]})");
    const Result both = RunFarmstore("--headless --autoplay --save-dir " + (t / "save") + " --script " + moves, t);
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("action 0: moves the player"), std::string::npos) << both.err;
    EXPECT_EQ(std::count(both.err.begin(), both.err.end(), '\n'), 1) << both.err;
}
