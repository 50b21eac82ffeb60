/*
 * Starts the built program as a child process, through the shell, and judges it from outside: by
 * its exit code, by its stdout and stderr merged into one string, and by the files it leaves on
 * disk. Each test makes its own TempDir and points saves, dumps or home folders into it, so runs
 * share no state unless a test reuses a save folder on purpose. Simple runs go through
 * RunFarmstore; those that need environment variables, a virtual display or the play script build
 * their own command and repeat the same steps of popen, read to the end, pclose. The program's
 * exact wording is part of what is checked, so a changed message needs a change here too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A code of -1 means there was no exit code to read: the pipe could not be opened, or the child
// was ended by a signal. No test expects -1, so a crash can't pass for a refusal.
struct Result {
    int code = -1;
    std::string output;  // stdout and stderr
};

// The shell parses args, so quotes inside them work as on a command line: --seed " -1" arrives as
// one value with a leading space. A path with spaces would need quotes of its own.
Result RunFarmstore(const std::string& args) {
    const std::string cmd = std::string(FARMSTORE_EXE) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // Reading to end of file comes first, because a child with much to say would otherwise block
    // on a full pipe or be cut off by its closing. pclose returns a wait status, not the exit
    // code, hence the macros on the next line.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

using testutil::TempDir;

// A file that can't be opened gives an empty string rather than an error, so callers must check
// for content or search for text that has to be there.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. Expecting
// 1 therefore also demands that a lone message ends its line.
size_t Lines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

}  // namespace

TEST(Program, BadInputGivesExitTwoAndOneClearLine) {
    TempDir t;
    const std::string badScript = t.File("bad.json", R"({"actions": [{"at": 1, "do": "pointerDown", "x": 5}]})");
    const std::string unknown =
        t.File("unknown.json", R"({"actions": [{"at": 0, "do": "quit"}, {"at": 1, "do": "dance"}]})");
    const std::string notJson = t.File("notjson.json", "{actions: [");
    // Valid JSON with a known action; what must be refused is the time, a billion game seconds.
    const std::string lateScript = t.File("late.json", R"({"actions": [{"at": 1e9, "do": "quit"}]})");
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so the coordinate
    // is a number in the JSON and still has to be refused.
    const std::string farPointer =
        t.File("far.json", R"({"actions": [{"at": 1, "do": "pointerDown", "x": 1e39, "y": 5}]})");
    // The valid pointerUp comes first so that the faulty action has index 1, which shows that the
    // message counts actions from 0.
    const std::string noTarget = t.File("target.json", R"({"actions": [{"at": 0, "do": "pointerUp"},
        {"at": 0.5, "do": "teleport", "object": "Store/Nowhere"}]})");
    // The raw string is closed and reopened around t.path, which names a folder that already
    // exists.
    const std::string dumpIntoFolder =
        t.File("dir.json", R"({"actions": [{"at": 0.5, "do": "dumpState", "file": ")" + t.path + R"("}]})");
    // A content folder with one broken field.
    t.File("content/scenes/index.json", R"({"scenes": ["S"]})");
    t.File("content/scenes/S.json",
           R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": "big"}]}]})");
    // The shipped store with a sprite table that names a shape the UI does not have.
    std::filesystem::create_directories(t / "sprites");
    // Links stand in for the shipped folders without copying them. "ui" is left out of the list on
    // purpose: through a link, the broken table written next would land in the real content
    // folder.
    for (const char* sub : {"assets", "audio", "templates", "scenes"})
        std::filesystem::create_directory_symlink(std::string(FARM_CONTENT) + "/" + sub,
                                                  t / ("sprites/" + std::string(sub)));
    t.File("sprites/ui/sprites.json", R"({"sprites": {"coin": {"shape": "coins", "fill": "radial"}}})");
    struct Case {
        std::string args;
        std::string expected;
    };
    // The odd numbers sit where a loose parser slips. 18446744073709551616 is 2^64, one more than
    // 64 bits hold; 4294967360 is 2^32 + 64, which cut to 32 bits would pass as a width of 64; "
    // -1" and 0x10 are forms that strtoull and strtod accept. 1e308 is a finite double, so it
    // takes the upper limit of 604800 seconds (7 days) to refuse it.
    const Case cases[] = {
        {"--seconds", "--seconds needs a value"},
        {"--seconds -3", "is not a number of seconds"},
        {"--seed x", "is not a whole number"},
        {"--screen 10x10", "is not WxH"},
        {"--frobnicate", "unknown option \"--frobnicate\""},
        {"--seed \" -1\"", "--seed: \" -1\" is not a whole number"},
        {"--seed 18446744073709551616", "is not a whole number from 0 to 18446744073709551615"},
        {"--screen 4294967360x100", "is not WxH"},
        {"--screen 100x", "is not WxH"},
        {"--seconds 0x10", "--seconds: \"0x10\" is not a number of seconds"},
        {"--seconds 1e308", "is not a number of seconds from 0 to 604800"},
        {"--seconds inf", "is not a number of seconds"},
        {"--sound-out " + (t / "mix.wav"), "--sound-out records a headless run: add --headless"},
        {"--headless --sound-out", "--sound-out needs a value"},
        {"--headless --script " + lateScript, "action 0: \"at\" must be a number of game seconds from 0 to"},
        {"--headless --script " + farPointer, "action 0: pointerDown needs numbers"},
        {"--headless --seconds 1 --save-dir " + (t / "save") + " --script " + noTarget,
         "action 1: no object at \"Store/Nowhere\" in the scene"},
        {"--headless --seconds 1 --save-dir " + (t / "save") + " --script " + dumpIntoFolder,
         "action 0: dumpState file \"" + t.path + "\" is a folder"},
        {"--headless --script " + badScript, "action 0: pointerDown needs numbers \"x\" and \"y\""},
        {"--headless --script " + unknown, "action 1: unknown action \"dance\""},
        {"--headless --script " + notJson, "not valid JSON"},
        {"--headless --content " + (t / "content") + " --save-dir " + (t / "save"),
         "S.json: A: BoxCollider.size: expected [x, y, z], got a string"},
        {"--headless --content " + (t / "none") + " --save-dir " + (t / "save"), "no such content folder"},
        {"--headless --seconds 1 --content " + (t / "sprites") + " --save-dir " + (t / "save"),
         "sprites/ui/sprites.json: sprites.coin.shape: unknown shape \"coins\""},
    };
    // The expected text may stand anywhere in the output, but the line count leaves no room for a
    // second message, a usage text or a log line beside it. EXPECT rather than ASSERT lets the
    // remaining cases run after a failure.
    for (const Case& c : cases) {
        const Result r = RunFarmstore(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(Lines(r.output), 1u) << c.args << "\n" << r.output;
    }
}

TEST(Program, ASaveInUseByAnotherCopyIsRefusedWithOneLineAndExitOne) {
    TempDir t;
    // The first run makes the save; then this process holds its lock as a running copy would.
    ASSERT_EQ(RunFarmstore("--headless --seconds 1 --save-dir " + (t / "save")).code, 0);
    // An flock belongs to the open file, not to the path or the user, so the program's own open of
    // this lock file conflicts with the one held here. The descriptor must stay open until the
    // second run has ended; closing it is what frees the save for the third.
    const int fd = ::open((t / "save/save.db.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes this fail at once, instead of hanging the test, if the first run had left the
    // lock held.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const Result r = RunFarmstore("--headless --seconds 1 --save-dir " + (t / "save"));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("is in use by another copy of the game"), std::string::npos) << r.output;
    EXPECT_EQ(Lines(r.output), 1u) << r.output;
    ::close(fd);
    // Once the other copy has gone, the save plays again.
    EXPECT_EQ(RunFarmstore("--headless --seconds 1 --save-dir " + (t / "save")).code, 0);
}

// Both runs get the same seed and the same input, but separate scripts, save folders and output
// files, so the second can't pick up anything the first left.
TEST(Program, SameSeedAndInputGiveByteIdenticalStateDumps) {
    TempDir t;
    const std::string script = t.File("s.json", R"({"actions": [
        {"at": 0.5, "do": "pointerDown", "x": 540, "y": 700},
        {"at": 1.0, "do": "pointerMove", "x": 640, "y": 800},
        {"at": 2.0, "do": "pointerUp"},
        {"at": 2.5, "do": "dumpState", "file": "DUMP"},
        {"at": 3.0, "do": "quit"}]})");
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        const std::string dump = t / ("d" + std::to_string(i) + ".json");
        std::string text = Slurp(script);
        // The search is case-sensitive, so it skips the "dump" in "dumpState" and finds the
        // placeholder; 4 is the length of "DUMP". The two scripts then differ in this path alone.
        text.replace(text.find("DUMP"), 4, dump);
        const std::string s = t.File("s" + std::to_string(i) + ".json", text);
        const std::string out = t / ("out" + std::to_string(i) + ".json");
        const Result r = RunFarmstore("--headless --seed 7 --fresh --script " + s + " --save-dir " +
                                      (t / ("save" + std::to_string(i))) + " --state-out " + out);
        ASSERT_EQ(r.code, 0) << r.output;
        dumps[i] = Slurp(out);
        // Shows that the scripted dump was written at its own time, in the middle of the run,
        // apart from the final state that --state-out writes.
        EXPECT_NE(Slurp(dump).find("\"time\": 2.5"), std::string::npos);
    }
    // Two missing files would both read as empty and compare equal, so this check has to stand
    // beside the comparison.
    EXPECT_FALSE(dumps[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_NE(dumps[0].find("\"seed\": 7"), std::string::npos);
}

TEST(Program, PlaysInAWindowUnderAVirtualDisplayAndCommitsTheSave) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir t;
    const std::string save = (t / "save"), shot = (t / "shot.png");
    // The same program as a player starts it, with a virtual display to open its window on.
    // Leak checks are off for this one run: Mesa's driver, unloaded at exit, leaves blocks
    // no symbol can be suppressed by; the game and engine are leak-checked everywhere else.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x1024x24\" " +
                            std::string(FARMSTORE_EXE) + " --autoplay --seconds 3 --fresh --save-dir " + save +
                            " --screenshot " + shot + " 2>&1";
    // xvfb-run -a picks a free display number, so runs side by side don't collide, and it hands on
    // the exit code of the program it started.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find("headless"), std::string::npos) << out;  // it really had a window
    EXPECT_TRUE(fs::exists(fs::path(save) / "save.db"));
    ASSERT_TRUE(fs::exists(shot)) << out;
    EXPECT_GT(fs::file_size(shot), 10000u);  // a drawn store, not an empty picture
}

TEST(Program, AHeadlessRunWithoutALengthIsBoundedAndItsDemoNeverTouchesTheRealSave) {
    TempDir t;
    // The folder must exist before the run: is_empty at the end throws on a missing path, and the
    // program needs a place for its temporary files.
    fs::create_directories(t / "tmp");
    // The player's own folders, as the program finds them.
    const std::string env = "HOME=" + (t / "home") + " XDG_DATA_HOME=" + (t / "data") + " TMPDIR=" + (t / "tmp") + " ";
    struct Case {
        const char* what;
        std::string command;
    };
    // The env string works in both places: in front of a command the shell reads it as
    // assignments, and after "env -u ..." the env tool does. It ends in a space so that the
    // program's path can follow directly. The second case passes no options at all, so the
    // fallback itself has to choose the demo and its length.
    const Case cases[] = {
        {"headless bot", env + FARMSTORE_EXE + " --headless --autoplay"},
        // A player's plain start on a machine without a display falls back to the same demo.
        {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= " + env + FARMSTORE_EXE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cmd = c.command + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = pclose(p);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        EXPECT_NE(out.find("running 180 game seconds"), std::string::npos) << out;
        // A legend before the first progress line, then a summary a person reads.
        const size_t legend = out.find("progress every 30 game seconds: t=game time");
        const size_t first = out.find("\nt=30s ");
        // find returns npos, the largest size_t, when the legend is missing, so the comparison
        // fails then as well as when the order is wrong.
        EXPECT_LT(legend, first) << out;
        EXPECT_NE(out.find("served="), std::string::npos) << out;
        // 10800 frames are 180 seconds at 60 frames a second, so a changed time step shows up
        // here.
        EXPECT_NE(out.find("done: 180 game seconds, 10800 frames\n"), std::string::npos) << out;
        for (const char* line : {"\n  money ", "\n  tiles ", "\n  served ", "\n  tutorial ", "\n  save "})
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        EXPECT_NE(out.find("\nspeed: "), std::string::npos) << out;
        // Nothing written into the player's save, and the demo's own folder cleaned away.
        EXPECT_FALSE(fs::exists(fs::path(t / "data") / "farmstore")) << out;
        EXPECT_TRUE(fs::is_empty(t / "tmp")) << out;
    }
}

TEST(Program, ThePlayCommandOpensTheGameForAPersonAndRunsTheDemoOnlyWithoutADisplay) {
    TempDir t;
    const std::string play = std::string(FARM_CONTENT) + "/../scripts/play.sh";
    // XDG_STATE_HOME is set but empty, which hides any value from the tester's own session; the
    // demo's save is then expected under HOME, in .local/state.
    const std::string env = "FARMSTORE=" + std::string(FARMSTORE_EXE) + " HOME=" + (t / "home") +
                            " XDG_DATA_HOME=" + (t / "data") + " XDG_STATE_HOME= ";
    {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + env + play + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        // A wait status of 0 means a normal exit with code 0, so this one check covers signals
        // too.
        ASSERT_EQ(pclose(p), 0) << out;
        EXPECT_NE(out.find("done: 180 game seconds"), std::string::npos) << out;
        EXPECT_NE(out.find("to play yourself"), std::string::npos) << out;
        // The demo's save is the user's own, apart from his real one.
        EXPECT_TRUE(fs::exists(fs::path(t / "home") / ".local/state/farmstore/demo/save.db")) << out;
        EXPECT_FALSE(fs::exists(fs::path(t / "data") / "farmstore")) << out;
    }
    // The skip comes after the part without a display, so that part is tested on machines that
    // lack xvfb-run as well.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    {
        // With a display the person plays: nobody moves the player unless he does.
        const std::string dump = t / "d.json";
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + env + "xvfb-run -a -s \"-screen 0 1280x1024x24\" " +
                                play + " --seconds 1 --fresh --save-dir " + (t / "win") + " --state-out " + dump +
                                " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ASSERT_EQ(pclose(p), 0) << out;
        EXPECT_EQ(out.find("headless"), std::string::npos) << out;
        const std::string d = Slurp(dump);
        // The final state must still say that the player has not moved after a second of play
        // without input; a bot at the controls would be expected to change that. A missing dump
        // reads as empty and fails here too.
        EXPECT_NE(d.find("\"PlayerMovedOnce\": false"), std::string::npos) << out;
    }
}
