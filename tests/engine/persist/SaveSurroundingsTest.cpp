// What is around a save when it opens, and what becomes of it: a disk that fills, a file that
// cannot be written, another database's log, a second copy of the game, damaged entries, a
// newer version's save, a log without its save, and the files moved aside over many runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "engine/persist/SaveDatabase.h"
#include "tests/engine/persist/FailingVfs.h"
#include "tests/engine/persist/PersistTestUtil.h"

using namespace engine;

namespace {

using namespace persist_test;

// A save holding coins = 40 and a setting, closed cleanly.
bool MakeSave(const fs::path& dir) {
    // The qualification is needed: unqualified, the name would find this one-argument function
    // first, which hides the two-argument helper.
    return persist_test::MakeSave(dir, [](SaveDatabase& db) {
        // The int lands in the save table and the float in settings, so the tests can check that
        // both tables survive.
        db.SaveInt("coins", 40);
        db.SetFloat("volume", 0.5f);
    });
}

std::string Bytes(const fs::path& p) {
    // A hash of the whole content, with a fixed word for an absent file, so comparing two results
    // notices a deleted file as well as a changed one. The hashes are only compared within one
    // run, which is all std::hash promises.
    return fs::exists(p) ? std::to_string(std::hash<std::string>{}(ReadFile(p))) : "missing";
}

size_t Aside(const fs::path& dir, const std::string& tag) { return AsideMains(dir, tag).size(); }

// A full disk and a read-only file: the save is played from, not moved aside; progress made
// meanwhile reaches the file once it can be written again.
TEST(SaveSurroundings, AFullDiskOrAReadOnlyFileIsPlayedFromAndSavingResumes) {
    FailingVfs vfs;
    for (const char* what : {"full disk", "read-only file"}) {
        SCOPED_TRACE(what);
        TempDir tmp;
        ASSERT_TRUE(MakeSave(tmp.Path()));
        // Taken before the fault is switched on, so any byte written during or after Open shows up
        // in the comparison below.
        const std::string before = Bytes(tmp.Path() / "save.db");
        (std::string(what) == "full disk" ? FailingVfs::full : FailingVfs::readOnly) = true;
        OpenOptions opts;
        // Kept small so that the few EndFrame calls below are enough to reach a retry: five more
        // while the file is blocked, four once it is not.
        opts.resumeEvery = 3;
        std::string notice;
        auto db = SaveDatabase::Open(tmp.Str(), opts, &notice);
        ASSERT_TRUE(db);
        EXPECT_EQ(Aside(tmp.Path(), "corrupt"), 0u) << notice;
        EXPECT_EQ(db->LoadInt("coins", 0), 40);
        EXPECT_EQ(db->GetFloat("volume", 0), 0.5f);
        db->SaveInt("coins", 41);
        db->EndFrame();
        EXPECT_FALSE(db->Saving());
        EXPECT_NE(db->NotSavingReason(), "");
        for (int i = 0; i < 5; ++i) db->EndFrame();
        EXPECT_FALSE(db->Saving()) << "no going back while the file still cannot be written";
        // The value set while not saving must still be readable, even though the file still holds
        // 40.
        EXPECT_EQ(db->LoadInt("coins", 0), 41);
        EXPECT_EQ(Bytes(tmp.Path() / "save.db"), before) << "the save is untouched meanwhile";

        // The flags are static and shared by both passes, so both are cleared here whichever was
        // set; otherwise the first fault would still be on while the second pass makes its save.
        FailingVfs::full = false;
        FailingVfs::readOnly = false;
        // A third value, so the final check can tell this write from the 40 on disk and the 41 set
        // while blocked.
        db->SaveInt("coins", 42);
        for (int i = 0; i < 4; ++i) db->EndFrame();
        EXPECT_TRUE(db->Saving());
        EXPECT_EQ(db->NotSavingReason(), "");
        db.reset();
        // Reads the file directly after the database is closed, so the result comes from the disk
        // and not from values held in memory.
        RawDb raw((tmp.Path() / "save.db").string());
        EXPECT_EQ(raw.Int("SELECT value FROM save WHERE key = 'coins'"), 42);
        EXPECT_EQ(raw.Int("SELECT count(*) FROM settings WHERE key = 'volume'"), 1);
    }
}

// Another database's log beside a good save: the save is used without it and the log is
// moved aside exactly as it was found.
TEST(SaveSurroundings, AStrangersLogNeverMixesWithTheSave) {
    TempDir tmp;
    ASSERT_TRUE(MakeSave(tmp.Path()));
    const fs::path other = tmp.Path() / "other";
    fs::create_directories(other);
    {
        RawDb db((other / "x.db").string());
        // A 9000-byte blob does not fit in one default 4096-byte SQLite page, so the log carries
        // several pages. Table t is the marker looked for in the save at the end.
        ASSERT_TRUE(db.Exec("PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES(zeroblob(9000));"));
        // SQLite normally folds the log into the database and deletes it when the last connection
        // closes, which would leave nothing to copy.
        db.KeepWalOnClose();
    }
    ASSERT_TRUE(fs::exists(other / "x.db-wal"));
    // SQLite pairs a log with its database by file name alone, so under this name the stranger's
    // log is the one it would look at for save.db.
    fs::copy_file(other / "x.db-wal", tmp.Path() / "save.db-wal");
    const std::string save = Bytes(tmp.Path() / "save.db"), log = Bytes(tmp.Path() / "save.db-wal");

    std::string notice;
    auto db = SaveDatabase::Open(tmp.Str(), {}, &notice);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->LoadInt("coins", 0), 40) << notice;
    EXPECT_NE(notice.find("did not belong"), std::string::npos) << notice;
    std::vector<fs::path> logs;
    // The size check comes first because size() - 4 is unsigned and would wrap round for a shorter
    // path.
    for (const fs::path& p : Matching(tmp.Path(), "save.db.corrupt-"))
        if (p.string().size() > 4 && p.string().substr(p.string().size() - 4) == "-wal") logs.push_back(p);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(Bytes(logs[0]), log) << "the log is kept as found";
    db.reset();
    RawDb raw((tmp.Path() / "save.db").string());
    EXPECT_EQ(raw.Int("SELECT value FROM save WHERE key = 'coins'"), 40);
    // sqlite_master lists every table of the database, so a row for t would mean pages from the
    // other log had been applied.
    EXPECT_EQ(raw.Int("SELECT count(*) FROM sqlite_master WHERE name = 't'"), 0) << "no page of the stranger";
    (void)save;
}

// A second copy on the same save is refused; the lock ends with its holder, even a killed one.
TEST(SaveSurroundings, ASecondCopyIsRefusedUntilTheFirstEndsHoweverItEnds) {
    TempDir tmp;
    ASSERT_TRUE(MakeSave(tmp.Path()));
    {
        auto first = SaveDatabase::Open(tmp.Str(), {}, nullptr);
        ASSERT_TRUE(first);
        OpenInfo info;
        std::string notice;
        // This second open is in the same process, a case the forked child below does not cover.
        // The reason for the refusal comes back in info although no database is returned.
        EXPECT_EQ(SaveDatabase::Open(tmp.Str(), {}, &notice, &info), nullptr);
        EXPECT_TRUE(info.inUse);
        EXPECT_NE(notice.find("in use"), std::string::npos) << notice;
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The fork comes after the first database has gone out of scope, so the child inherits no open
    // save and has to take the lock itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = SaveDatabase::Open(tmp.Str(), {}, nullptr);
        // The child reports failure too, so the parent gets an answer and fails on the comparison
        // with 'y' instead of waiting on the pipe.
        const char c = held ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // The child holds the save until it is killed and must not return from here, or it would
        // carry on running the test as a second copy.
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has finished opening, so the refusal checked next does not depend on
    // timing.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    OpenInfo info;
    EXPECT_EQ(SaveDatabase::Open(tmp.Str(), {}, nullptr, &info), nullptr);
    EXPECT_TRUE(info.inUse);
    // SIGKILL cannot be caught, so no destructor runs in the child and the lock has to end with
    // the process itself.
    kill(child, SIGKILL);
    // Waits until the child is really gone; without this the next open could still meet its lock.
    waitpid(child, nullptr, 0);
    auto after = SaveDatabase::Open(tmp.Str(), {}, nullptr, &info);
    ASSERT_TRUE(after);
    // The same info was set to in use by the refused open, so this also checks that a successful
    // open clears it.
    EXPECT_FALSE(info.inUse);
    EXPECT_EQ(after->LoadInt("coins", 0), 40);
    close(ready[0]);
    close(ready[1]);
}

// Entries that cannot be right are repaired one by one; the save is never moved aside for them.
TEST(SaveSurroundings, BadEntriesAreRepairedOneByOne) {
    TempDir tmp;
    ASSERT_TRUE(MakeSave(tmp.Path()));
    {
        // Three rows are bad in themselves: an unknown kind, text under an integer kind and a blob
        // under a float kind. The fourth, boolAsBool, is well formed and only becomes a repair
        // when it is read as an int, which is why the count goes from 3 to 4 below.
        RawDb raw((tmp.Path() / "save.db").string());
        ASSERT_TRUE(
            raw.Exec("INSERT INTO save VALUES('unknownKind', 9, 1);"
                     "INSERT INTO save VALUES('textInt', 1, 'abc');"
                     "INSERT INTO save VALUES('boolAsBool', 4, 1);"
                     "INSERT INTO settings VALUES('blobFloat', 2, x'00ff');"));
    }
    std::string notice;
    auto db = SaveDatabase::Open(tmp.Str(), {}, &notice);
    ASSERT_TRUE(db);
    EXPECT_EQ(Aside(tmp.Path(), "corrupt"), 0u);
    EXPECT_EQ(db->RepairedEntries(), 3) << "three entries no reader could use";
    EXPECT_EQ(db->LoadInt("boolAsBool", 7), 7) << "read as another kind: the reader's default";
    EXPECT_EQ(db->RepairedEntries(), 4);
    EXPECT_EQ(db->LoadInt("coins", 0), 40) << "the sound entries are kept";
    EXPECT_EQ(db->LoadInt("textInt", 5), 5);
    ASSERT_TRUE(db->EndFrame());
    // Closed before reopening, because the assignment alone would run Open while the old database
    // still held the lock, and be refused.
    db.reset();
    db = SaveDatabase::Open(tmp.Str(), {}, &notice);
    ASSERT_TRUE(db);
    // The default is now 0, so a 7 can only have come from the file.
    EXPECT_EQ(db->LoadInt("boolAsBool", 0), 7) << "the sound value was written";
    EXPECT_EQ(db->RepairedEntries(), 0) << "nothing left to repair";
}

// A newer version's save is played but never written; a log without its save is moved aside.
TEST(SaveSurroundings, ANewerVersionsSaveIsPlayedUnsavedAndALoneLogIsMovedAside) {
    TempDir tmp;
    ASSERT_TRUE(MakeSave(tmp.Path()));
    {
        RawDb raw((tmp.Path() / "save.db").string());
        ASSERT_TRUE(raw.Exec("PRAGMA user_version = 99"));
    }
    const std::string before = Bytes(tmp.Path() / "save.db");
    {
        OpenOptions opts;
        // The shortest interval, so that resuming would have every chance to happen in the three
        // frames below and still must not.
        opts.resumeEvery = 1;
        std::string notice;
        auto db = SaveDatabase::Open(tmp.Str(), opts, &notice);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->LoadInt("coins", 0), 40);
        EXPECT_FALSE(db->Saving());
        EXPECT_NE(db->NotSavingReason().find("newer version"), std::string::npos);
        db->SaveInt("coins", 1);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(db->EndFrame());
        EXPECT_FALSE(db->Saving());
    }
    // Compared after the database has closed, so a write made on closing would be caught as well.
    EXPECT_EQ(Bytes(tmp.Path() / "save.db"), before);
    EXPECT_EQ(Aside(tmp.Path(), "corrupt"), 0u);

    TempDir lone;
    ASSERT_TRUE(MakeSave(lone.Path() / "a"));
    {
        RawDb raw((lone.Path() / "a" / "save.db").string());
        // Keeps the log on disk after closing, so the late row's log can be copied away from its
        // save.
        raw.KeepWalOnClose();
        ASSERT_TRUE(raw.Exec("INSERT INTO save VALUES('late', 1, 3)"));
    }
    fs::create_directories(lone.Path() / "b");
    fs::copy_file(lone.Path() / "a" / "save.db-wal", lone.Path() / "b" / "save.db-wal");
    std::string notice;
    auto db = SaveDatabase::Open((lone.Path() / "b").string(), {}, &notice);
    ASSERT_TRUE(db);
    EXPECT_NE(notice.find("without its save"), std::string::npos) << notice;
    // The new database may create a log of its own under the same name, so the file may exist as
    // long as it is not the copied one.
    EXPECT_FALSE(fs::exists(lone.Path() / "b" / "save.db-wal") &&
                 Bytes(lone.Path() / "b" / "save.db-wal") == Bytes(lone.Path() / "a" / "save.db-wal"));
    EXPECT_EQ(Matching(lone.Path() / "b", "save.db.corrupt-").size(), 1u);
}

// Many fresh starts keep only the last few old saves; trouble in one folder reuses one fallback.
TEST(SaveSurroundings, MovedAsideSavesAndFallbacksDoNotPileUp) {
    TempDir tmp;
    const fs::path dir = tmp.Path() / "save";
    // The first run finds nothing to move, and each later one moves its predecessor aside. Eight
    // runs therefore move saves 0 to 6, of which five may stay, and 6 is the newest of them.
    for (int i = 0; i < 8; ++i) {
        OpenOptions opts;
        opts.fresh = true;
        auto db = SaveDatabase::Open(dir.string(), opts, nullptr);
        ASSERT_TRUE(db);
        db->SaveInt("run", i);
        ASSERT_TRUE(db->EndFrame());
    }
    EXPECT_EQ(Aside(dir, "old"), 5u);
    bool newestKept = false;
    for (const fs::path& p : AsideMains(dir, "old")) {
        RawDb raw(p.string());
        newestKept = newestKept || raw.Int("SELECT value FROM save WHERE key = 'run'") == 6;
    }
    EXPECT_TRUE(newestKept) << "the most recent are the ones kept";

    // A folder cannot be created beneath a regular file, whatever the user's permissions, so this
    // path stays unusable for both opens.
    WriteFile(tmp.Path() / "file", "a file where a folder should be");
    const std::string blocked = (tmp.Path() / "file" / "save").string();
    OpenOptions opts;
    opts.fallbackDir = (tmp.Path() / "fallback").string();
    std::string first;
    {
        auto db = SaveDatabase::Open(blocked, opts, nullptr);
        ASSERT_TRUE(db);
        first = db->Path();
        db->SaveInt("kept", 1);
        ASSERT_TRUE(db->EndFrame());
    }
    auto db = SaveDatabase::Open(blocked, opts, nullptr);
    ASSERT_TRUE(db);
    // The second open must find the first fallback again; a new one would lose the progress and
    // leave another entry behind on every start.
    EXPECT_EQ(db->Path(), first);
    EXPECT_EQ(db->LoadInt("kept", 0), 1) << "the fallback keeps its progress too";
    EXPECT_EQ(Matching(tmp.Path() / "fallback", "save-fallback-").size(), 1u);
}

}  // namespace
