// What opening the save finds reaches the player as a notice: in the world's notices (which
// the window shows) and in the state dump, whatever the save's surroundings.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "IntegrationUtil.h"
#include "StartGame.h"
#include "app/StateDumpWriter.h"
#include "engine/core/Persistence.h"
#include "engine/services/Notices.h"

using namespace integration;

namespace {

// A save as a first run leaves it.
void MakeSave(const std::string& dir) {
    // The world is local, so it is destroyed before a caller such as the Sql cases opens the file
    // it wrote.
    engine::World world;
    farm::StartOptions start;
    start.saveDir = dir;
    start.fresh = true;
    start.contentDir = FARM_CONTENT;
    std::string error;
    // A failed assertion returns from this function only; the test finds out through
    // HasFatalFailure after arranging.
    ASSERT_EQ(farm::StartWorld(world, start, nullptr, &error), farm::StartResult::Started) << error;
    world.Advance(0.1);
    // Commits at once, so the save is in the file before the world goes away and a case edits it.
    world.Service<engine::Persistence>().CommitNow();
}

void Sql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace

// Each case arranges a save folder, starts a world on it and follows the expected notice from the
// Notices service into the dump, then dismisses it and builds the dump again.
TEST(SaveNotices, WhatOpeningTheSaveFoundIsANoticeAndInTheDump) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> arrange;  // dir: the save folder
        const char* id;                                       // the notice expected; "" for none
        const char* says;
    };
    const Case cases[] = {
        {"a damaged save is moved aside",
         [](const std::string& dir) {
             std::filesystem::create_directories(dir);
             // The temporary stream closes at the end of the statement, so the text is on disk
             // before the world opens it. It lacks the header every SQLite file starts with.
             std::ofstream(dir + "/save.db") << "this is not a save, just some text that is long enough";
         },
         "save.opened", "moved to"},
        {"a save folder that cannot be made falls back to another",
         [](const std::string& dir) { std::ofstream(dir) << "a file where the folder should be"; }, "save.opened",
         "this session saves to"},
        {"a newer version's save is played without saving",
         [](const std::string& dir) {
             MakeSave(dir);
             // Only the version number changes; the store's data stays as MakeSave left it.
             Sql(dir + "/save.db", "PRAGMA user_version = 99");
         },
         "save.notSaving", "newer version"},
        {"entries of the wrong kind are repaired",
         [](const std::string& dir) {
             MakeSave(dir);
             // The row goes in by SQL, so the game first meets it when the world below loads the
             // save.
             Sql(dir + "/save.db", "INSERT INTO save VALUES('someoneElses', 9, 1)");
         },
         "save.repaired", "repaired"},
        {"a sound save says nothing", [](const std::string& dir) { MakeSave(dir); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for every case, so no save or moved file carries over to the next.
        TempDir tmp;
        const std::string dir = tmp / "save";
        c.arrange(dir);
        if (HasFatalFailure()) return;
        engine::World world;
        farm::StartOptions start;
        // Unlike MakeSave, this start does not ask for a fresh save: what the case arranged has to
        // be what gets opened.
        start.saveDir = dir;
        start.contentDir = FARM_CONTENT;
        std::string notice, error;
        ASSERT_EQ(farm::StartWorld(world, start, &notice, &error), farm::StartResult::Started) << error;
        world.Advance(0.1);
        const auto& notices = world.Service<engine::Notices>();
        const engine::Json dump = app::BuildStateDump(world, 1)["notices"];
        if (*c.id == 0) {
            EXPECT_TRUE(notices.Active().empty()) << dump.dump();
            continue;
        }
        // Fatal, because the text lookup and the dismissal below need the notice to be there.
        ASSERT_TRUE(notices.Has(c.id)) << dump.dump();
        std::string text;
        for (const engine::Notice& n : notices.Active())
            if (n.id == c.id) text = n.text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // The dump lists notices as plain texts, without ids, so the search is for the whole text.
        EXPECT_NE(std::find(dump.begin(), dump.end(), engine::Json(text)), dump.end()) << dump.dump();
        // The player closes it: gone from the dump too.
        EXPECT_TRUE(world.Service<engine::Notices>().Dismiss(c.id));
        // One fewer rather than none, so the check holds even if other notices are active.
        EXPECT_EQ(app::BuildStateDump(world, 1)["notices"].size(), dump.size() - 1);
        // A fallback save lives beside the temp folder, one per save folder: not left behind.
        if (const auto at = text.find("saves to '"); at != std::string::npos) {
            // The search text is 10 characters long, so at + 10 is the first character of the
            // path. For "saves to '/x/save.db'" this gives /x/save.db, and its parent /x is
            // removed.
            const std::string file = text.substr(at + 10, text.find('\'', at + 10) - at - 10);
            world.Service<engine::Persistence>().CommitNow();
            std::error_code ec;
            // With an error code, a failed removal does not throw and cannot fail the test.
            std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
        }
    }
}

// The program prints each notice once, and the --fresh note (not a notice) still once.
TEST(SaveNotices, TheProgramPrintsEachOnceAndDumpsIt) {
    TempDir tmp;
    const std::string dir = tmp / "save";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/save.db") << "this is not a save, just some text that is long enough";
    const std::string dumpFile = tmp / "dump.json";
    Result r = RunFarmstore("--headless --seconds 0.2 --save-dir " + dir + " --state-out " + dumpFile, tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    // Counts occurrences by searching again from one character past each hit.
    const auto count = [](const std::string& s, const std::string& what) {
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(r.err, "could not be used"), 1u) << r.err;
    const Json dump = ReadDump(dumpFile);
    // The dump is const, and indexing a const Json needs the key to exist, so this is checked
    // first.
    ASSERT_TRUE(dump.contains("notices")) << dump.dump();
    ASSERT_EQ(dump["notices"].size(), 1u) << dump["notices"].dump();
    EXPECT_NE(dump["notices"][0].get<std::string>().find("moved to"), std::string::npos);

    // The same folder again: the first run already moved the damaged file away, leaving this one
    // only the fresh start to report.
    r = RunFarmstore("--headless --fresh --seconds 0.2 --save-dir " + dir + " --state-out " + dumpFile, tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    // The shell's 2> replaces stderr.txt on each run, so the count covers this run alone.
    EXPECT_EQ(count(r.err, "Started a fresh save"), 1u) << r.err;
    EXPECT_TRUE(ReadDump(dumpFile)["notices"].empty());
}
