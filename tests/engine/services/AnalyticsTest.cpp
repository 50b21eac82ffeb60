/*
 * Checks when the analytics service becomes ready and what it records. Readiness is driven by
 * world frames: components ask for the service as they wake or update, and either act at once or
 * wait for its notification. Reports are kept in memory in call order and, once an output
 * directory is set, appended as one JSON object per line, so the tests compare the list in memory
 * with the file read back. Tests that touch the disk work in a scratch folder of their own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"
#include "engine/services/ServiceTypes.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A scratch folder removed at the end of the test.
struct ScratchDir {
    fs::path path;
    ScratchDir() {
        // The process id and test name keep parallel runs and different tests apart. This must run
        // inside a test, as current_test_info() is null elsewhere. Leftovers are deleted, but the
        // folder itself is not created.
        path = fs::temp_directory_path() / ("services-test-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters because an
        // exception leaving a destructor would end the program.
        fs::remove_all(path, ec);
    }
};

// A file that cannot be opened gives an empty list, so callers check the size. A line that is not
// valid JSON, even a blank one, throws and fails the test.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Asks the service whether it is ready when it wakes, as a caller at scene load does.
struct Caller : Component {
    int setups = 0;
    bool waited = false;
    void Awake() override {
        Analytics& a = world().Service<Analytics>();
        if (a.IsInitialized())
            Setup();
        else {
            waited = true;
            a.OnInitialized.Add(this, &Caller::Setup);
        }
    }
    void Setup() { ++setups; }
};

// Creates the service for the first time in the middle of a frame.
struct LateCreator : Component {
    // Starts as true so that the test's EXPECT_FALSE also fails if Update never ran.
    bool readyInCreatingFrame = true;
    void Update() override {
        // Later frames stop here, which keeps the answer from the creating frame.
        if (world().FindService<Analytics>()) return;
        readyInCreatingFrame = world().Service<Analytics>().IsInitialized();
    }
};

}  // namespace

TEST(Analytics, InitialisesInTheFirstFrameSoBothPathsOfACallerRun) {
    World w;
    auto* early = w.CreateObject("Early")->AddComponent<Caller>();
    EXPECT_TRUE(early->waited);
    EXPECT_EQ(early->setups, 0);
    EXPECT_FALSE(w.Service<Analytics>().IsInitialized());

    w.Frame(World::kHeadlessFrame);
    EXPECT_TRUE(w.Service<Analytics>().IsInitialized());
    EXPECT_EQ(early->setups, 1);

    auto* late = w.CreateObject("Late")->AddComponent<Caller>();
    EXPECT_FALSE(late->waited);
    EXPECT_EQ(late->setups, 1) << "already initialised: set up at once";

    w.Advance(0.5);
    EXPECT_EQ(early->setups, 1) << "the notification fires once";
    EXPECT_EQ(late->setups, 1);
}

TEST(Analytics, CreatedDuringAFrameIsReadyOnlyFromTheNextFrame) {
    World w;
    // Uses up the world's first frame before the service exists, so readiness cannot come from
    // that frame.
    w.Frame(World::kHeadlessFrame);
    auto* creator = w.CreateObject("Creator")->AddComponent<LateCreator>();
    w.Frame(World::kHeadlessFrame);
    EXPECT_FALSE(creator->readyInCreatingFrame);
    EXPECT_FALSE(w.Service<Analytics>().IsInitialized()) << "still the frame it was created in";
    w.Frame(World::kHeadlessFrame);
    EXPECT_TRUE(w.Service<Analytics>().IsInitialized());
}

TEST(Analytics, ReportsAreKeptInOrderAndAppendedAsJsonLines) {
    ScratchDir dir;
    const fs::path out = dir.path / "nested" / "save";
    World w;
    Analytics& a = w.Service<Analytics>();
    a.GameplayStarted();  // before the directory is known: written once it is
    a.SetOutputDir(out.string());
    a.LevelStarted(1);
    a.TutorialStepStarted(1);
    w.Advance(1.0);
    a.LevelCompleted();  // closes the level started last
    a.LevelStarted(2);
    a.TutorialStepCompleted(1);

    const std::vector<nlohmann::json> expected = {
        {{"event", "gameplay_started"}},
        {{"event", "level_started"}, {"level", 1}},
        {{"event", "tutorial_step_started"}, {"step", 1}},
        {{"event", "level_completed"}, {"level", 1}},
        {{"event", "level_started"}, {"level", 2}},
        {{"event", "tutorial_step_completed"}, {"step", 1}},
    };
    EXPECT_EQ(a.Reports(), expected);
    EXPECT_EQ(a.OutputPath(), (out / "analytics.jsonl").string());

    std::vector<nlohmann::json> lines = ReadLines(out / "analytics.jsonl");
    ASSERT_EQ(lines.size(), expected.size());
    // Index 3 is the first report made after the clock moved on by one second. The times are then
    // erased, because the reports in memory do not carry them.
    EXPECT_DOUBLE_EQ(lines[3]["time"].get<double>(), 1.0);
    for (auto& l : lines) l.erase("time");
    EXPECT_EQ(lines, expected);

    // Pointing at the same place again does not repeat what is there; a new run appends.
    a.SetOutputDir(out.string());
    EXPECT_EQ(ReadLines(out / "analytics.jsonl").size(), expected.size());
    {
        // A second world stands for a new run. It is destroyed at the end of the block, before the
        // file is read again.
        World again;
        Analytics& b = again.Service<Analytics>();
        b.SetOutputDir(out.string());
        b.GameplayStarted();
    }
    lines = ReadLines(out / "analytics.jsonl");
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_EQ(lines.back()["event"], "gameplay_started");

    EXPECT_EQ(DumpServices(w)["analytics"], nlohmann::json(expected));
}

TEST(Analytics, AnUnwritableDirectoryGivesOneWarningAndKeepsTheReports) {
    ScratchDir dir;
    fs::create_directories(dir.path);
    const fs::path blocker = dir.path / "file";
    std::ofstream(blocker) << "not a folder";
    // The log is shared by the whole process, so earlier entries would upset the count below.
    Log::Get().Clear();

    World w;
    Analytics& a = w.Service<Analytics>();
    // The parent of this path is a regular file, so the directory cannot be created.
    a.SetOutputDir((blocker / "save").string());
    a.GameplayStarted();
    a.LevelStarted(1);

    EXPECT_EQ(a.Reports().size(), 2u);
    ASSERT_EQ(Log::Get().Entries().size(), 1u);
    EXPECT_EQ(Log::Get().Entries()[0].level, LogEntry::Level::Warning);
    EXPECT_NE(Log::Get().Entries()[0].message.find("analytics.jsonl"), std::string::npos);

    // A usable directory later gets everything so far.
    a.SetOutputDir(dir.path.string());
    EXPECT_EQ(ReadLines(dir.path / "analytics.jsonl").size(), 2u);
}

TEST(Analytics, ACompletionBeforeAnyStartCarriesNoNumber) {
    World w;
    Analytics& a = w.Service<Analytics>();
    a.LevelCompleted();
    a.TutorialStepCompleted();
    // With no start to take a number from, the field is left out altogether, not written as 0 or
    // null.
    EXPECT_EQ(a.Reports()[0], nlohmann::json({{"event", "level_completed"}}));
    EXPECT_EQ(a.Reports()[1], nlohmann::json({{"event", "tutorial_step_completed"}}));
}
