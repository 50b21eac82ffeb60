// The player's persistent state: a settings store and a save file in one crash-safe database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// How SaveDatabase::Open treats the save folder.
struct OpenOptions {
    // Start from an empty save: an existing save.db is moved aside (renamed, never deleted).
    bool fresh = false;
    // How long opening or committing waits for another process that holds the database, in
    // milliseconds. Past it Open gives up on the file (see Open) and a commit is retried next frame.
    int busyTimeoutMs = 2000;
    // Parent folder for the fallback database used when the save folder cannot be used; a new
    // unique folder is made inside it. Empty means the system's temporary folder.
    std::string fallbackDir;
    // Write-ahead-log size, in database pages, at which it is folded back into the database file.
    // That work (with its disk syncs) runs on a background thread so it never stalls a frame.
    int checkpointPages = 1000;
    // Moved-aside saves of each kind (.old-, .corrupt-) kept beside the save; older ones are removed.
    int keepAside = 5;
    // While a save cannot be written (read-only file, full disk), commits between tries to go back to it.
    int resumeEvery = 120;
};

// What Open found besides the notice.
struct OpenInfo {
    // Another running copy of the game holds this save folder: Open returned null.
    bool inUse = false;
    // The notice only says where --fresh moved the old save (nothing went wrong).
    bool onlyFreshNote = false;
};

// The settings store (int, float and string entries) and the save file (int and bool entries),
// two separate key spaces in save.db. Writes are buffered and committed together, one
// transaction per frame, at EndFrame; reads see the frame's uncommitted writes. A get of a key
// stored with another type returns the default, as if the key were absent. Main thread only.
class SaveDatabase {
public:
    // Opens (creating folders as needed) dir/save.db. A damaged or unusable save is moved aside as
    // save.db.corrupt-<YYYYMMDD>-<HHMMSS> and a fresh one started; one that cannot be moved, or
    // that another process holds locked, is left alone and a fresh database in a fallback folder
    // is used instead. `notice` (may be null) receives one line for the player when anything of
    // that kind happened or `fresh` moved an old save aside, and is empty otherwise. Never throws
    // for file or database trouble; returns null only when not even an in-memory database could
    // be made, with the reason in `notice`.
    //
    // A save folder is held by one process at a time through a lock file beside the save
    // (save.db.lock, an flock that ends with the process): a second opener gets null with
    // info->inUse set. A save that is sound but cannot be written (read-only file, full disk,
    // made by a newer version) is played from a copy in memory: Saving() is false and
    // NotSavingReason() says why; writes go to the copy and, except for a newer version's
    // save, go back to the file at the first commit that can write it. Entries a save cannot
    // hold (unknown kinds, values of another type) are removed when it opens, and an entry read
    // as another type than it was stored with is rewritten with the reader's default; both are
    // counted by RepairedEntries().
    static std::unique_ptr<SaveDatabase> Open(const std::string& dir, const OpenOptions& opts, std::string* notice,
                                              OpenInfo* info = nullptr);
    // Commits what is still pending, then closes.
    ~SaveDatabase();
    SaveDatabase(const SaveDatabase&) = delete;
    SaveDatabase& operator=(const SaveDatabase&) = delete;

    // The database file in use: dir/save.db, a file in the fallback folder, or ":memory:".
    const std::string& Path() const;

    // Settings store.
    int GetInt(std::string_view key, int def) const;
    float GetFloat(std::string_view key, float def) const;
    std::string GetString(std::string_view key, std::string_view def) const;
    bool HasSetting(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // Erases every settings entry (the save file is untouched); committed with the next commit.
    void DeleteAllSettings();
    // Commits the pending settings writes now, in their own transaction. Pending save-file writes
    // wait for EndFrame, so a frame's save-file changes are never split across transactions.
    // Returns false when the commit failed; the writes then stay pending and are retried.
    bool FlushSettings();

    // Save file.
    int LoadInt(std::string_view key, int def) const;
    bool LoadBool(std::string_view key, bool def) const;
    void SaveInt(std::string_view key, int value);
    void SaveBool(std::string_view key, bool value);
    bool HasSave(std::string_view key) const;
    // A save-file entry as stored, for checking what a save brings back before it is used.
    struct Stored {
        // None: no entry. Removed: Open removed it as unusable. Other: a settings-only kind.
        enum class Kind { None, Int, Bool, Other, Removed } kind = Kind::None;
        std::int64_t number = 0;  // Int and Bool
        std::string what;         // Other and Removed: what the entry held, for a warning
    };
    Stored InspectSave(std::string_view key) const;
    // Writes the sound value of an entry its reader found damaged (another kind, a number out
    // of range); counted by RepairedEntries() unless Open already counted it.
    void RepairSave(std::string_view key, int value);
    void RepairSaveBool(std::string_view key, bool value);

    // Commits everything written since the last commit in one transaction; does nothing when
    // nothing was written. Returns false when the commit failed (disk full, database held by
    // another process, ...): nothing is lost, the writes stay pending and readable and the next
    // EndFrame tries again. LastError() tells why.
    bool EndFrame();

    // False while commits cannot reach the save file (see Open, and a failing commit).
    bool Saving() const;
    // Why progress is not being saved now, one line; empty while Saving().
    std::string NotSavingReason() const;
    // Entries repaired since the save was opened (see Open).
    int RepairedEntries() const;

    // Transactions committed so far.
    std::uint64_t CommitCount() const;
    // Set/Save/DeleteAll calls made so far.
    std::uint64_t WriteCount() const;
    // Commits that failed so far.
    std::uint64_t FailedCommitCount() const;
    // The last database error, empty when there was none.
    const std::string& LastError() const;

private:
    struct Impl;
    explicit SaveDatabase(std::unique_ptr<Impl> impl);
    // Goes back from a copy in memory to the save file once the file can be written.
    void TryResume();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
