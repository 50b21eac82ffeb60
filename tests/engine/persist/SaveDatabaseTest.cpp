// The settings store and save file: typed entries, key spaces, frame transactions, bound keys.
#include "PersistTestUtil.h"

#include "engine/persist/SaveDatabase.h"
#include "engine/persist/SaveDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

using engine::OpenOptions;
using engine::SaveDatabase;
using persist_test::RawDb;
using persist_test::TempDir;
namespace fs = std::filesystem;

// Exercises the settings and save-file entries through one handle: writes gather in a frame, stay
// readable at once and reach the disk on EndFrame, or on FlushSettings for the settings. Tests
// confirm what was stored either by closing and reopening the folder or by looking through a
// second raw connection, which sees committed rows alone. Most start from this helper, which opens
// a save and expects no notice. Its checks do not stop the caller, so a test must assert the
// returned pointer before using it. The last test covers the choice of save folder from
// environment variables.
std::unique_ptr<SaveDatabase> OpenClean(const std::string& dir, const OpenOptions& opts = {}) {
    // Starts non-empty, so Open has to clear it when nothing is wrong.
    std::string notice = "unset";
    auto db = SaveDatabase::Open(dir, opts, &notice);
    EXPECT_EQ(notice, "");
    EXPECT_NE(db, nullptr);
    return db;
}

TEST(SaveDatabase, EntriesOfEveryTypeSurviveReopenInNewFolders) {
    TempDir tmp;
    // Neither folder exists yet, so Open must create both levels.
    const std::string dir = (tmp.Path() / "a" / "b").string();
    const std::string longText(100000, 'z');
    // The length is given because a plain literal would end at the zero byte: 3 characters instead
    // of 10.
    const std::string withNul("nul\0inside", 10);
    {
        auto db = OpenClean(dir);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->Path(), (fs::path(dir) / "save.db").string());
        db->SetInt("min", INT_MIN);
        db->SetInt("max", INT_MAX);
        db->SetFloat("pi", 3.14159f);
        db->SetFloat("negZero", -0.0f);
        db->SetFloat("inf", std::numeric_limits<float>::infinity());
        db->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        db->SetString("json", "{\"records\":[]}");
        db->SetString("empty", "");
        db->SetString("long", longText);
        db->SetString("nul", withNul);
        db->SetString("utf8", "h\xc3\xa9llo \xe2\x82\xac");
        db->SaveInt("money", -42);
        db->SaveInt("big", INT_MAX);
        db->SaveBool("yes", true);
        db->SaveBool("no", false);
        EXPECT_TRUE(db->EndFrame());
    }
    auto db = OpenClean(dir);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->GetInt("min", 0), INT_MIN);
    EXPECT_EQ(db->GetInt("max", 0), INT_MAX);
    EXPECT_EQ(db->GetFloat("pi", 0.0f), 3.14159f);
    // Minus zero compares equal to zero, so the sign bit is checked. The default of 1 is positive,
    // so a lost entry fails too.
    EXPECT_TRUE(std::signbit(db->GetFloat("negZero", 1.0f)));
    EXPECT_EQ(db->GetFloat("inf", 0.0f), std::numeric_limits<float>::infinity());
    // NaN is not equal to itself, so a plain comparison could not pass.
    EXPECT_TRUE(std::isnan(db->GetFloat("nan", 0.0f)));
    EXPECT_EQ(db->GetString("json", ""), "{\"records\":[]}");
    EXPECT_TRUE(db->HasSetting("empty"));
    // The differing default tells a stored empty string from a missing entry.
    EXPECT_EQ(db->GetString("empty", "def"), "");
    EXPECT_EQ(db->GetString("long", ""), longText);
    EXPECT_EQ(db->GetString("nul", ""), withNul);
    EXPECT_EQ(db->GetString("utf8", ""), "h\xc3\xa9llo \xe2\x82\xac");
    EXPECT_EQ(db->LoadInt("money", 0), -42);
    EXPECT_EQ(db->LoadInt("big", 0), INT_MAX);
    EXPECT_TRUE(db->LoadBool("yes", false));
    // The default is the opposite of the stored value, so falling back to it would show.
    EXPECT_FALSE(db->LoadBool("no", true));
    EXPECT_TRUE(db->HasSave("no"));
}

// Missing keys and keys of another type read as their default, whether the entry is still
// pending in the frame or already committed.
TEST(SaveDatabase, MissingKeysAndOtherTypesGiveTheDefault) {
    TempDir tmp;
    auto db = OpenClean(tmp.Str());
    ASSERT_TRUE(db);
    EXPECT_EQ(db->GetInt("absent", 7), 7);
    EXPECT_EQ(db->GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(db->GetString("absent", "d"), "d");
    EXPECT_EQ(db->LoadInt("absent", -3), -3);
    EXPECT_TRUE(db->LoadBool("absent", true));
    EXPECT_FALSE(db->HasSetting("absent"));
    EXPECT_FALSE(db->HasSave("absent"));

    // The first round reads entries still waiting in the frame, the second writes the same keys
    // again and reads them after a commit, so both read paths must agree.
    for (bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "pending");
        db->SetInt("i", 5);
        db->SetFloat("f", 2.0f);
        db->SetString("s", "text");
        db->SaveInt("si", 9);
        db->SaveBool("sb", true);
        if (committed) {
            ASSERT_TRUE(db->EndFrame());
        }
        // No conversion takes place: the stored 5 does not come back as 5.0 but gives the default.
        EXPECT_EQ(db->GetFloat("i", -1.0f), -1.0f);
        EXPECT_EQ(db->GetString("i", "d"), "d");
        EXPECT_EQ(db->GetInt("f", -1), -1);
        EXPECT_EQ(db->GetInt("s", -1), -1);
        // A converted 9 would read as true, so the default false shows that the type was checked.
        EXPECT_FALSE(db->LoadBool("si", false));
        EXPECT_EQ(db->LoadInt("sb", -1), -1);
        // The settings and the save file are separate key spaces.
        EXPECT_EQ(db->LoadInt("i", -1), -1);
        EXPECT_EQ(db->GetInt("si", -1), -1);
        EXPECT_TRUE(db->HasSetting("i"));
        EXPECT_FALSE(db->HasSave("i"));
    }
}

TEST(SaveDatabase, DeleteAllClearsTheSettingsAndLeavesTheSaveFile) {
    TempDir tmp;
    {
        auto db = OpenClean(tmp.Str());
        ASSERT_TRUE(db);
        // The same key goes into both key spaces, so an erase that reached too far would also
        // remove the 2.
        db->SetInt("shared", 1);
        db->SetFloat("volume", 0.5f);
        db->SaveInt("shared", 2);
        db->SaveBool("tutorialDone", true);
        ASSERT_TRUE(db->EndFrame());

        // Within one frame: written, erased, one key written again after the erase.
        db->SetInt("doomed", 3);
        // Order within the frame counts: doomed was written before the erase and must go, after is
        // written later and must stay.
        db->DeleteAllSettings();
        db->SetInt("after", 4);
        // The erase is not committed yet, but reads already have to respect it.
        EXPECT_FALSE(db->HasSetting("shared"));
        EXPECT_FALSE(db->HasSetting("doomed"));
        EXPECT_EQ(db->GetInt("after", 0), 4);
        EXPECT_EQ(db->LoadInt("shared", 0), 2);
        ASSERT_TRUE(db->EndFrame());
    }
    // Repeats the checks from disk, since replaying the frame in another order could lose after or
    // bring doomed back.
    auto db = OpenClean(tmp.Str());
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->HasSetting("shared"));
    EXPECT_FALSE(db->HasSetting("volume"));
    EXPECT_FALSE(db->HasSetting("doomed"));
    EXPECT_EQ(db->GetInt("after", 0), 4);
    EXPECT_EQ(db->LoadInt("shared", 0), 2);
    EXPECT_TRUE(db->LoadBool("tutorialDone", false));
}

TEST(SaveDatabase, AFrameIsOneTransactionSeenWholeOrNotAtAll) {
    TempDir tmp;
    auto db = OpenClean(tmp.Str());
    ASSERT_TRUE(db);
    // Reads the same file through its own connection, so it cannot see the frame's pending writes.
    RawDb other(db->Path());
    ASSERT_TRUE(other.Ok());

    // Counts are compared with this baseline and not with zero, so commits made while opening do
    // not matter.
    const std::uint64_t commitsBefore = db->CommitCount();
    // With nothing to write, EndFrame succeeds without a transaction.
    EXPECT_TRUE(db->EndFrame()) << "an empty frame";
    EXPECT_EQ(db->CommitCount(), commitsBefore);

    for (int i = 0; i < 30; ++i) {
        db->SaveInt("i" + std::to_string(i), i);
        db->SaveBool("b" + std::to_string(i), i % 2 == 0);
        db->SetInt("s" + std::to_string(i), i);
    }
    db->SaveInt("i0", 100);  // rewritten within the frame: the last write wins
    // 30 rounds of 3 writes plus the rewrite of i0: calls are counted, not distinct keys.
    EXPECT_EQ(db->WriteCount(), 91u);
    EXPECT_EQ(db->LoadInt("i0", 0), 100) << "reads see the frame's own writes";
    EXPECT_EQ(db->CommitCount(), commitsBefore);
    EXPECT_EQ(other.Int("SELECT count(*) FROM save"), 0);
    EXPECT_EQ(other.Int("SELECT count(*) FROM settings"), 0);

    ASSERT_TRUE(db->EndFrame());
    EXPECT_EQ(db->CommitCount(), commitsBefore + 1);
    // 30 numbers and 30 flags. The rewritten i0 replaced its entry and added no row.
    EXPECT_EQ(other.Int("SELECT count(*) FROM save"), 60);
    EXPECT_EQ(other.Int("SELECT count(*) FROM settings"), 30);
    EXPECT_EQ(other.Int("SELECT value FROM save WHERE key = 'i0'"), 100);

    EXPECT_TRUE(db->EndFrame());
    EXPECT_EQ(db->CommitCount(), commitsBefore + 1) << "nothing new was written";
}

TEST(SaveDatabase, FlushSettingsCommitsTheSettingsAtOnce) {
    TempDir tmp;
    auto db = OpenClean(tmp.Str());
    ASSERT_TRUE(db);
    RawDb other(db->Path());
    db->SaveInt("money", 10);
    db->SetFloat("speed", 2.5f);
    const std::uint64_t commitsBefore = db->CommitCount();
    ASSERT_TRUE(db->FlushSettings());
    EXPECT_EQ(db->CommitCount(), commitsBefore + 1);
    // 2.5 is exact in binary, so its text form has no rounding digits.
    EXPECT_EQ(other.Column("SELECT value FROM settings WHERE key = 'speed'"), std::vector<std::string>{"2.5"});
    // The frame's save-file writes are not split off; they go with the frame.
    EXPECT_EQ(other.Int("SELECT count(*) FROM save"), 0);
    // Flushing the settings must not drop the save-file write that is still pending.
    EXPECT_EQ(db->LoadInt("money", 0), 10);
    ASSERT_TRUE(db->EndFrame());
    EXPECT_EQ(other.Int("SELECT value FROM save WHERE key = 'money'"), 10);
    // One commit for the flush and one for the frame.
    EXPECT_EQ(db->CommitCount(), commitsBefore + 2);

    db->DeleteAllSettings();
    // The erase counts as a settings change, so a flush carries it to disk as well.
    ASSERT_TRUE(db->FlushSettings());
    EXPECT_EQ(other.Int("SELECT count(*) FROM settings"), 0);
}

TEST(SaveDatabase, KeysWithSqlTextAreStoredVerbatim) {
    const std::vector<std::string> keys = {
        "'; DROP TABLE save; --",
        "x'); DELETE FROM settings; --",
        "\"quoted\" and 'single'",
        "semi;colon;",
        "%_* LIKE wildcards",
        "",
        "line\nbreak",
        "?1 :name @p $v",
    };
    TempDir tmp;
    {
        auto db = OpenClean(tmp.Str());
        ASSERT_TRUE(db);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The text serves as key and value, so both have to pass through untouched.
            db->SetString(keys[i], keys[i]);
            db->SaveInt(keys[i], static_cast<int>(i));
        }
        ASSERT_TRUE(db->EndFrame());
    }
    auto db = OpenClean(tmp.Str());
    ASSERT_TRUE(db);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(db->GetString(keys[i], "missing"), keys[i]);
        // No index is -1, so a missing key cannot pass for a stored one.
        EXPECT_EQ(db->LoadInt(keys[i], -1), static_cast<int>(i)) << keys[i];
    }
    // One key starts with x and a quote; had it been cut at the quote, an entry named x would
    // exist.
    EXPECT_FALSE(db->HasSetting("x"));
    RawDb other(db->Path());
    std::vector<std::string> sorted = keys;
    // std::sort and SQLite's default text order both go by bytes, so the lists can be compared
    // directly.
    std::sort(sorted.begin(), sorted.end());
    // Comparing whole lists also shows that both tables still exist and hold no extra rows.
    EXPECT_EQ(other.Column("SELECT key FROM save ORDER BY key"), sorted);
    EXPECT_EQ(other.Column("SELECT key FROM settings ORDER BY key"), sorted);
}

// A commit that cannot go through (here another program holds the write lock) loses nothing:
// the writes stay readable and the next frame commits them.
TEST(SaveDatabase, AFailedCommitKeepsTheWritesForTheNextFrame) {
    TempDir tmp;
    OpenOptions opts;
    // Each attempt below waits for the lock, so a short limit keeps the test quick.
    opts.busyTimeoutMs = 20;
    auto db = OpenClean(tmp.Str(), opts);
    ASSERT_TRUE(db);
    RawDb other(db->Path());
    // Takes the write lock without changing anything; in write-ahead mode others can still read.
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));

    db->SaveInt("money", 5);
    db->SetInt("level", 2);
    EXPECT_FALSE(db->EndFrame());
    // The failed frame left the level setting pending, so the flush has something to commit and
    // fails on the same lock.
    EXPECT_FALSE(db->FlushSettings());
    EXPECT_EQ(db->FailedCommitCount(), 2u);
    EXPECT_NE(db->LastError(), "");
    EXPECT_EQ(db->LoadInt("money", 0), 5);
    EXPECT_EQ(db->GetInt("level", 0), 2);

    ASSERT_TRUE(other.Exec("ROLLBACK"));
    const std::uint64_t commitsBefore = db->CommitCount();
    EXPECT_TRUE(db->EndFrame());
    // A single commit carries the kept writes of both key spaces.
    EXPECT_EQ(db->CommitCount(), commitsBefore + 1);
    EXPECT_EQ(other.Int("SELECT value FROM save WHERE key = 'money'"), 5);
    EXPECT_EQ(other.Int("SELECT value FROM settings WHERE key = 'level'"), 2);
}

// The log is folded back into the database while the game runs, so it does not grow without
// end over a long session.
TEST(SaveDatabase, TheWriteAheadLogIsFoldedInWhileOpen) {
    TempDir tmp;
    OpenOptions opts;
    // A low limit, so the 300 commits below pass it many times.
    opts.checkpointPages = 8;
    auto db = OpenClean(tmp.Str(), opts);
    ASSERT_TRUE(db);
    // 300 frames of 3,000 bytes under separate keys make 900,000 bytes. The main file must reach
    // 600,000, which it can't while most of them sit in the log.
    const std::string blob(3000, 'q');
    for (int frame = 0; frame < 300; ++frame) {
        db->SetString("blob" + std::to_string(frame), blob);
        ASSERT_TRUE(db->EndFrame());
    }
    // The fold runs on a background thread; give it time on a loaded machine.
    std::error_code ec;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fs::file_size(db->Path(), ec) < 600000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The handle is still open, so folding done at close cannot account for the size.
    EXPECT_GE(fs::file_size(db->Path(), ec), 600000u);
}

// Sets an environment variable for one scope and restores it afterwards.
class EnvVar {
public:
    // Just the pointer to the name is kept, so it must outlive the object, as a literal does. A
    // null value removes the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) {
            // Copied, because the pointer from getenv may stop being valid once the variable is
            // changed.
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvVar() {
        // A variable that was unset is removed again and not left empty; the optional keeps the
        // two apart.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SaveDir, OverrideThenXdgDataHomeThenHome) {
    // Fixed for the whole test, so the expected paths do not depend on who runs it.
    EnvVar home("HOME", "/home/player");
    {
        EnvVar xdg("XDG_DATA_HOME", "/data");
        // An explicit folder wins although the variable is set, and it is used as given with
        // nothing appended.
        EXPECT_EQ(engine::ResolveSaveDir("/custom/dir"), "/custom/dir");
        EXPECT_EQ(engine::ResolveSaveDir(""), "/data/farmstore");
    }
    // Unset, empty and relative values all count as not given. The cast lets the list settle on
    // one element type, which a bare nullptr would prevent.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        EnvVar xdg("XDG_DATA_HOME", xdgValue);
        EXPECT_EQ(engine::ResolveSaveDir(""), "/home/player/.local/share/farmstore");
    }
}

}  // namespace
