// Damaged, unusable, locked and replaced saves: each is kept aside or left alone, the player is
// told in one line, and play goes on with a fresh save that works.
#include "PersistTestUtil.h"

#include "engine/persist/SaveDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace {

using engine::OpenOptions;
using engine::SaveDatabase;
using namespace persist_test;

// A save with enough entries to span many pages, closed cleanly.
bool MakeRealSave(const fs::path& dir) {
    // The texts alone come to 300 * 200 = 60,000 bytes, so cutting or overwriting the middle of
    // the file hits stored data and not just the header.
    return MakeSave(dir, [](SaveDatabase& db) {
        for (int i = 0; i < 300; ++i) {
            db.SaveInt("entry" + std::to_string(i), i);
            db.SetString("text" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
        }
    });
}

// Identity and content of a file or folder: a move keeps the inode; a copy or rewrite would not.
std::string Fingerprint(const fs::path& p) {
    struct stat st {};
    // stat needs no read permission on the file itself, so an unreadable save still gives its
    // inode and size; ReadFile then adds an empty string both before and after the move.
    if (stat(p.c_str(), &st) != 0) {
        return "missing";
    }
    std::string out = std::to_string(st.st_ino) + ":" + std::to_string(st.st_size);
    if (S_ISDIR(st.st_mode)) {
        // A folder has no bytes of its own to read, so the file planted inside stands for its
        // content.
        return out + ":" + ReadFile(p / "inside.txt");
    }
    return out + ":" + ReadFile(p);
}

bool OneLine(const std::string& s) { return !s.empty() && s.find('\n') == std::string::npos; }

// A fresh save at path works: it takes writes, commits them and gives them back after a reopen
// that finds nothing wrong.
void CheckWorks(const fs::path& dir, Checks& c) {
    {
        // The inner scope closes this handle before the second open, so the values checked below
        // have to come from disk and not from pending writes.
        auto db = SaveDatabase::Open(dir.string(), {}, nullptr);
        c.Expect(db != nullptr, "reopen gave no database");
        if (!db) {
            return;
        }
        // MakeRealSave writes entry1, so finding it here would mean the old content leaked into
        // the fresh save.
        c.Expect(!db->HasSave("entry1"), "the fresh save holds old entries");
        db->SaveInt("coins", 12);
        db->SetString("name", "fresh");
        c.Expect(db->EndFrame(), "commit failed: " + db->LastError());
    }
    std::string notice;
    auto db = SaveDatabase::Open(dir.string(), {}, &notice);
    c.Expect(db != nullptr && notice.empty(), "second open: '" + notice + "'");
    if (db) {
        c.Expect(db->LoadInt("coins", 0) == 12 && db->GetString("name", "") == "fresh",
                 "values did not survive the reopen");
    }
}

// Opens a save folder whose save.db the case damaged, and checks what the player gets.
std::string CheckDamaged(const fs::path& dir, bool expectMoved) {
    // Failures are gathered as text because this may run in a forked child, whose gtest results
    // would never reach the parent.
    Checks c;
    const fs::path save = dir / "save.db";
    // Taken before Open, which may rename the file; the same inode under the new name later proves
    // a move and not a copy.
    const std::string before = Fingerprint(save);
    std::string notice;
    {
        // Closed at the end of this block, before the folder is searched and CheckWorks opens the
        // same save again.
        auto db = SaveDatabase::Open(dir.string(), {}, &notice);
        c.Expect(db != nullptr, "no database");
        if (db) {
            // The fresh save has to take the original place, not a fallback or memory.
            c.Expect(db->Path() == save.string(), "runs from " + db->Path());
        }
    }
    std::vector<fs::path> aside = AsideMains(dir, "corrupt");
    if (expectMoved) {
        c.Expect(OneLine(notice), "notice is not one line: '" + notice + "'");
        // The count guards the index below, and also catches a save that was set aside twice.
        c.Expect(aside.size() == 1, "moved-aside copies: " + std::to_string(aside.size()));
        if (aside.size() == 1) {
            c.Expect(notice.find(aside[0].string()) != std::string::npos, "notice does not say where: " + notice);
            c.Expect(Fingerprint(aside[0]) == before, "the moved file is not the original");
        }
    } else {
        // A usable file must cause neither a message nor a move, so both are checked.
        c.Expect(notice.empty(), "unexpected notice: " + notice);
        c.Expect(aside.empty(), "moved aside though usable");
    }
    CheckWorks(dir, c);
    return c.Failures();
}

// One row of the table below. make runs in the test process, possibly as root, and just the check
// that follows may drop to an ordinary user.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir)> make;
    bool moved;
    bool unprivileged;  // needs permissions to apply
};

TEST(SaveDamage, EachDamagedSaveIsMovedAsideAndAFreshOneWorks) {
    const std::vector<DamageCase> cases = {
        {"random bytes", [](const fs::path& d) { WriteFile(d / "save.db", RandomBytes(8192, 7)); }, true, false},
        {"truncated database",
         [](const fs::path& d) {
             // ASSERT_TRUE returns from this lambda alone: the failure is recorded, and the loop
             // still goes on to check the folder.
             ASSERT_TRUE(MakeRealSave(d));
             // The start of the file with its SQLite header survives while the later pages are
             // gone.
             fs::resize_file(d / "save.db", fs::file_size(d / "save.db") / 2);
         },
         true, false},
        {"damaged page inside",
         [](const fs::path& d) {
             ASSERT_TRUE(MakeRealSave(d));
             std::string bytes = ReadFile(d / "save.db");
             const std::string junk = RandomBytes(300, 3);
             // Junk of equal length keeps the file size. In a 100,000-byte file, bytes 50,000 to
             // 50,299 change and the header stays intact, so the damage shows just in the pages it
             // hits.
             bytes.replace(bytes.size() / 2, junk.size(), junk);
             WriteFile(d / "save.db", bytes);
         },
         true, false},
        {"another program's database",
         [](const fs::path& d) {
             RawDb other((d / "save.db").string());
             // A sound SQLite file, but its save table has a single column x and no key or value,
             // so the layout has to be judged and not just the file's integrity.
             other.Exec("CREATE TABLE save(x); INSERT INTO save VALUES(1);");
         },
         true, false},
        {"folder named save.db",
         [](const fs::path& d) {
             fs::create_directory(d / "save.db");
             // Fingerprint reads this file to show that the folder was moved with its content.
             WriteFile(d / "save.db" / "inside.txt", "keep me");
         },
         true, false},
        // SQLite reads a zero-length file as an empty database, and so do we: an empty save.
        {"zero-length file", [](const fs::path& d) { WriteFile(d / "save.db", ""); }, false, false},
        {"file without read permission",
         [](const fs::path& d) {
             ASSERT_TRUE(MakeRealSave(d));
             // As root this hands the file to the user the child becomes. For an ordinary user the
             // call fails and the file keeps its owner, which serves as well.
             chown((d / "save.db").c_str(), kNobody, kNobody);
             // Even the owner can't read it now. Renaming needs write permission on the folder,
             // not on the file, so the save can still be moved aside.
             fs::permissions(d / "save.db", fs::perms::none);
         },
         true, true},
    };
    for (const DamageCase& dc : cases) {
        SCOPED_TRACE(dc.name);
        // A new folder per case, so copies moved aside by one case are not counted in the next.
        TempDir tmp;
        dc.make(tmp.Path());
        if (!dc.unprivileged) {
            EXPECT_EQ(CheckDamaged(tmp.Path(), dc.moved), "");
            continue;
        }
        // The folder is handed over too, because the child has to rename the old save and create a
        // new one in it.
        Unprivileged run = RunUnprivileged({tmp.Path()}, [&] { return CheckDamaged(tmp.Path(), dc.moved); });
        if (!run.ran) {
            // Recorded as a failure and not a skip, and the remaining cases still run.
            ADD_FAILURE() << "could not run as an ordinary user to test permissions";
            continue;
        }
        EXPECT_EQ(run.failures, "");
    }
}

TEST(SaveDamage, ASaveThatCannotBeMovedIsLeftAloneAndAFallbackIsUsed) {
    TempDir tmp;
    const fs::path dir = tmp.Path() / "save";
    const fs::path fallback = tmp.Path() / "fallback";
    fs::create_directories(dir);
    fs::create_directories(fallback);
    WriteFile(dir / "save.db", RandomBytes(4096, 11));
    // Done after the file is written. Without write permission on the folder, its entries can be
    // read but not renamed, removed or added to.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // Changing the owner keeps the mode, so the folder stays closed to writes for its new owner.
    // The parent folder is handed over as well, so the child can pass through it.
    Unprivileged run = RunUnprivileged({tmp.Path(), dir, fallback}, [&] {
        Checks c;
        const std::string before = Fingerprint(dir / "save.db");
        OpenOptions opts;
        opts.fallbackDir = fallback.string();
        std::string notice;
        auto db = SaveDatabase::Open(dir.string(), opts, &notice);
        c.Expect(db != nullptr, "no database");
        if (!db) {
            return c.Failures();
        }
        c.Expect(OneLine(notice), "notice: '" + notice + "'");
        // rfind from position 0 matches at the start alone, so this is a prefix test: the path
        // must lie under the fallback folder.
        c.Expect(db->Path().rfind(fallback.string(), 0) == 0, "runs from " + db->Path());
        c.Expect(notice.find(db->Path()) != std::string::npos, "notice does not say where");
        c.Expect(notice.find("left alone") != std::string::npos, "notice: " + notice);
        db->SaveInt("coins", 3);
        c.Expect(db->EndFrame(), "commit failed: " + db->LastError());
        c.Expect(db->LoadInt("coins", 0) == 3, "value lost");
        // A second connection sees committed rows alone, so this proves the value left the first
        // handle.
        RawDb other(db->Path());
        c.Expect(other.Int("SELECT value FROM save WHERE key = 'coins'") == 3, "not on disk");
        // Compared while the fallback save is still open, after writes that could have gone to the
        // wrong place.
        c.Expect(Fingerprint(dir / "save.db") == before, "the damaged save was touched");
        c.Expect(AsideMains(dir, "corrupt").empty(), "something was moved");
        return c.Failures();
    });
    if (!run.ran) {
        GTEST_SKIP() << "could not run as an ordinary user, and root may rename anything";
    }
    EXPECT_EQ(run.failures, "");
}

TEST(SaveDamage, AFolderThatCannotBeMadeFallsBackThenToMemory) {
    TempDir tmp;
    // No folder can be made below a regular file, not even by root, so this test needs no change
    // of user.
    WriteFile(tmp.Path() / "file", "a file where a folder should be");
    const std::string blocked = (tmp.Path() / "file" / "save").string();
    for (bool fallbackBlocked : {false, true}) {
        SCOPED_TRACE(fallbackBlocked ? "no fallback folder either" : "fallback folder");
        OpenOptions opts;
        // The fallback folder does not exist yet in the first round, so Open has to create it. In
        // the second round both paths are blocked and memory is what remains.
        opts.fallbackDir = fallbackBlocked ? blocked : (tmp.Path() / "fallback").string();
        std::string notice;
        auto db = SaveDatabase::Open(blocked, opts, &notice);
        ASSERT_TRUE(db);
        EXPECT_TRUE(OneLine(notice)) << notice;
        EXPECT_NE(notice.find("could not be made"), std::string::npos) << notice;
        if (fallbackBlocked) {
            // SQLite's own name for a database without a file.
            EXPECT_EQ(db->Path(), ":memory:");
            EXPECT_NE(notice.find("will not be kept"), std::string::npos) << notice;
        } else {
            EXPECT_EQ(db->Path().rfind(opts.fallbackDir, 0), 0u) << db->Path();
            EXPECT_NE(notice.find(db->Path()), std::string::npos) << notice;
        }
        db->SetFloat("volume", 0.25f);
        db->SaveBool("done", true);
        // Frames have to commit in memory too, so callers need no special case for a session that
        // will not be kept.
        EXPECT_TRUE(db->EndFrame());
        EXPECT_EQ(db->GetFloat("volume", 0.0f), 0.25f);
        EXPECT_TRUE(db->LoadBool("done", false));
    }
}

// A save another program holds is not damaged: it is left where it is, untouched.
TEST(SaveDamage, ALockedSaveIsLeftAloneWithoutWaitingLong) {
    TempDir tmp;
    const fs::path dir = tmp.Path() / "save";
    ASSERT_TRUE(MakeRealSave(dir));
    const std::string before = Fingerprint(dir / "save.db");
    {
        RawDb holder((dir / "save.db").string());
        // In write-ahead mode BEGIN EXCLUSIVE alone still lets others read. The exclusive locking
        // mode, set first, shuts readers out as well.
        ASSERT_TRUE(holder.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"));
        OpenOptions opts;
        // Short enough that the open gives up on the lock quickly and moves on to the fallback.
        opts.busyTimeoutMs = 50;
        opts.fallbackDir = (tmp.Path() / "fallback").string();
        std::string notice;
        auto db = SaveDatabase::Open(dir.string(), opts, &notice);
        ASSERT_TRUE(db);
        EXPECT_TRUE(OneLine(notice)) << notice;
        EXPECT_NE(notice.find("in use"), std::string::npos) << notice;
        EXPECT_EQ(db->Path().rfind(opts.fallbackDir, 0), 0u) << db->Path();
        EXPECT_TRUE(AsideMains(dir, "corrupt").empty());
        db->SaveInt("x", 1);
        EXPECT_TRUE(db->EndFrame());
        ASSERT_TRUE(holder.Exec("COMMIT"));
    }
    // Checked after the holder has closed. Its transaction wrote nothing, so inode, size and bytes
    // must be as before.
    EXPECT_EQ(Fingerprint(dir / "save.db"), before);
    std::string notice;
    auto db = SaveDatabase::Open(dir.string(), {}, &notice);
    ASSERT_TRUE(db);
    EXPECT_EQ(notice, "");
    // The last entry written by MakeRealSave, so the data reads through to its end once the lock
    // is gone.
    EXPECT_EQ(db->LoadInt("entry299", 0), 299);
}

// Gives the 15 characters IsStamp accepts: eight digits, a dash and six digits. It uses local
// time, and the name clash below works just if the module stamps its files the same way.
std::string StampAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

TEST(SaveDamage, FreshMovesTheOldSaveAsideWithItsLog) {
    TempDir tmp;
    const fs::path dir = tmp.Path();
    {
        OpenOptions opts;
        opts.fresh = true;
        // A value Open has to clear, so a notice left untouched would fail the check.
        std::string notice = "unset";
        auto db = SaveDatabase::Open(dir.string(), opts, &notice);
        ASSERT_TRUE(db);
        EXPECT_EQ(notice, "") << "nothing to move on a first start";
        db->SaveInt("money", 10);
        ASSERT_TRUE(db->EndFrame());
    }
    {
        // The last commit lives only in the log, as after a crash.
        RawDb raw((dir / "save.db").string());
        // Otherwise closing the last connection would fold the log into the database and delete
        // it, and the case would be lost.
        raw.KeepWalOnClose();
        ASSERT_TRUE(raw.Exec("INSERT INTO save VALUES('inLogOnly', 1, 77)"));
    }
    // Confirms the setup: without a log file the 77 checked at the end would prove nothing.
    ASSERT_TRUE(fs::exists(dir / "save.db-wal"));

    // Names already taken for the next seconds, so the move must pick a numbered one.
    const std::time_t now = std::time(nullptr);
    // Seven stamps, from one second back to five ahead, so the clock may tick before Open picks
    // its name and still hit a taken one.
    for (std::time_t t = now - 1; t <= now + 5; ++t) {
        WriteFile(dir / ("save.db.old-" + StampAt(t)), "taken");
    }

    OpenOptions opts;
    opts.fresh = true;
    std::string notice;
    auto db = SaveDatabase::Open(dir.string(), opts, &notice);
    ASSERT_TRUE(db);
    EXPECT_TRUE(OneLine(notice)) << notice;
    EXPECT_FALSE(db->HasSave("money"));
    EXPECT_FALSE(db->HasSave("inLogOnly"));

    std::vector<fs::path> old;
    for (const fs::path& p : AsideMains(dir, "old")) {
        // The planted files match the pattern too, so content tells the real save from them.
        if (ReadFile(p) != "taken") {
            old.push_back(p);
        }
    }
    ASSERT_EQ(old.size(), 1u);
    EXPECT_NE(notice.find(old[0].string()), std::string::npos) << notice;
    // The plain stamp counts as the first name, so the first numbered one ends in 2.
    EXPECT_EQ(old[0].string().substr(old[0].string().size() - 2), "-2");
    RawDb moved(old[0].string());
    EXPECT_EQ(moved.Int("SELECT value FROM save WHERE key = 'money'"), 10);
    // SQLite looks for a log named after the database file. Reading 77 shows that the log was
    // moved along and renamed to match.
    EXPECT_EQ(moved.Int("SELECT value FROM save WHERE key = 'inLogOnly'"), 77);
}

}  // namespace
