#include "engine/persist/SaveDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "save.db";
constexpr const char* kMemory = ":memory:";
// SQLite's own companions of a database file. A rollback journal or WAL left beside a new
// database would be replayed into it, so they always move together with the main file.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};
// Marks a database as one of our saves, so another program's database is never written into.
constexpr std::int32_t kApplicationId = 0x45534156;
// Layout of the tables, for a later version that changes it.
constexpr int kLayoutVersion = 1;
// Log size, in multiples of the checkpoint size, past which the log is forced to start over.
constexpr int kRestartFactor = 8;

// Type tags stored next to each value, so a get of another type can tell and return its default.
enum class Kind : int { Int = 1, Float = 2, String = 3, Bool = 4 };

// One typed entry, as buffered in memory or read back from the database.
struct Value {
    Kind kind = Kind::Int;
    std::int64_t i = 0;
    double f = 0.0;
    std::string s;
};

// Owns a prepared statement.
struct StmtDeleter {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// One key space: its cached statements and the writes not yet committed.
struct Table {
    Stmt select;
    Stmt upsert;
    std::map<std::string, Value, std::less<>> pending;
};

// Binds text without copying. An empty string_view may carry a null pointer, which SQLite would
// bind as NULL rather than as the empty key.
int BindText(sqlite3_stmt* st, int index, std::string_view text) {
    static const char kEmpty[] = "";
    return sqlite3_bind_text64(st, index, text.data() ? text.data() : kEmpty, text.size(), nullptr, SQLITE_UTF8);
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Database messages can span lines (integrity reports); a notice is one line.
std::string OneLine(std::string text) {
    const std::string banner = "*** in database main ***";
    if (text.rfind(banner, 0) == 0) {
        text.erase(0, banner.size());
    }
    std::string out;
    for (char ch : text) {
        const bool control = static_cast<unsigned char>(ch) < 0x20;
        if (control && !out.empty() && out.back() != ' ') {
            out += ' ';
        } else if (!control) {
            out += ch;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool SaveExists(const std::string& path) {
    // A lone -shm is only an index that SQLite rebuilds; the rest hold data.
    return Exists(path) || Exists(path + "-wal") || Exists(path + "-journal");
}

// Result of moving a save and its companions aside.
struct Moved {
    bool ok = false;
    std::string to;     // new name of the main file
    std::string error;  // why it could not be moved
};

// Renames path (and its companions) to path.<tag>-<stamp>[-n]; all or nothing.
Moved MoveAside(const std::string& path, const char* tag) {
    Moved out;
    std::string base = path + "." + tag + "-" + TimeStamp();
    std::string target;
    for (int n = 1; n < 1000 && target.empty(); ++n) {
        std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        bool free = true;
        for (const char* suffix : kCompanions) {
            free = free && !Exists(candidate + suffix);
        }
        if (free) {
            target = candidate;
        }
    }
    if (target.empty()) {
        out.error = "no free name beside it";
        return out;
    }
    std::vector<const char*> done;
    for (const char* suffix : kCompanions) {
        std::string from = path + suffix;
        if (!Exists(from)) {
            continue;
        }
        std::error_code ec;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            for (const char* undo : done) {
                std::error_code ignored;
                fs::rename(target + undo, path + undo, ignored);
            }
            out.error = ec.message();
            return out;
        }
        done.push_back(suffix);
    }
    if (done.empty()) {
        out.error = "it does not exist";
        return out;
    }
    out.ok = true;
    out.to = target;
    return out;
}

// Takes the save folder's lock file, held until the descriptor is closed (or the process ends,
// however it ends, so a killed copy never leaves a stale lock). -1 with busy=false when no lock
// file can be made there (a read-only folder): the save is then used without one.
int LockFolder(const std::string& dir, bool* busy) {
    *busy = false;
    const std::string path = (fs::path(dir) / (std::string(kFileName) + ".lock")).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *busy = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Keeps the newest `keep` saves moved aside as path.<tag>-... (by when they were moved, which
// a rename records as the status-change time) and removes the older ones with their companions.
void PruneAside(const std::string& path, const char* tag, int keep, const std::string& justMoved) {
    const fs::path dir = fs::path(path).parent_path();
    const std::string prefix = fs::path(path).filename().string() + "." + tag + "-";
    std::vector<std::pair<std::int64_t, std::string>> mains;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        bool companion = false;
        for (const char* suffix : kCompanions) {
            const std::size_t n = std::strlen(suffix);
            companion = companion || (n > 0 && name.size() > n && name.compare(name.size() - n, n, suffix) == 0);
        }
        struct stat st {};
        if (companion || ::lstat(it->path().c_str(), &st) != 0) {
            continue;
        }
        mains.emplace_back(static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                           it->path().string());
    }
    std::sort(mains.begin(), mains.end(), std::greater<>());
    for (std::size_t i = static_cast<std::size_t>(std::max(0, keep)); i < mains.size(); ++i) {
        if (mains[i].second == justMoved) {
            continue;
        }
        for (const char* suffix : kCompanions) {
            std::error_code ignored;
            fs::remove_all(mains[i].second + suffix, ignored);
        }
    }
}

// Folds the WAL back into the database on its own thread and connection. A checkpoint syncs
// the disk twice; on the main thread that would be a visible hitch every few seconds of play.
class Checkpointer {
public:
    static std::unique_ptr<Checkpointer> Start(const std::string& path, int busyTimeoutMs) {
        if (!sqlite3_threadsafe()) {
            return nullptr;
        }
        sqlite3* db = nullptr;
        // A connection only knows the file is in WAL mode once it has read it; before that a
        // checkpoint does nothing.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, busyTimeoutMs);
        std::unique_ptr<Checkpointer> c(new Checkpointer(db));
        try {
            c->thread_ = std::thread([raw = c.get()] { raw->Run(); });
        } catch (const std::system_error&) {
            return nullptr;
        }
        return c;
    }

    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
        sqlite3_close_v2(db_);
    }

    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // `restart`: the log has run far ahead of the folding; fold it all and start it over.
    void Request(bool restart) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requested_ = true;
            restart_ = restart_ || restart;
        }
        wake_.notify_one();
    }

private:
    explicit Checkpointer(sqlite3* db) : db_(db) {}

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_ || stop_; });
            if (stop_) {
                return;
            }
            const bool restart = restart_;
            requested_ = false;
            restart_ = false;
            lock.unlock();
            // Passive never waits for the writer, so it never blocks a frame. The log only starts
            // over when a write begins with everything folded in; with frames back to back that
            // can keep missing, so past a limit a restart holds the writer off for one fold.
            sqlite3_wal_checkpoint_v2(db_, nullptr, restart ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE,
                                      nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* db_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool restart_ = false;
    bool stop_ = false;
};

}  // namespace

struct SaveDatabase::Impl {
    // Why an attempt to open a database file failed.
    // WriteBlocked: sound as far as it could be read, but it cannot be written now (read-only,
    // disk full). Future: a save of a newer layout than this build's.
    enum class Status { Ok, Busy, Unusable, WriteBlocked, Future };

    // Result of one attempt to open and set up a database file.
    struct Attempt {
        std::unique_ptr<Impl> impl;
        Status status = Status::Unusable;
        std::string reason;
    };

    sqlite3* db = nullptr;
    std::string path;
    int checkpointPages = 1000;
    Stmt begin, commit, rollback, clearSettings;
    Table settings, save;
    bool clearSettingsPending = false;
    std::uint64_t commits = 0;
    std::uint64_t writes = 0;
    std::uint64_t failedCommits = 0;
    std::string lastError;
    std::unique_ptr<Checkpointer> checkpointer;
    int lockFd = -1;     // the lock of a fallback folder in use
    int dirLockFd = -1;  // the lock of the save folder
    // Played from a copy in memory because the file cannot be written (see Open).
    bool detached = false;
    bool neverResume = false;  // a newer version's save: never written by this build
    std::string detachedWhy;
    std::string filePath;  // the save file a detached copy came from
    OpenOptions opts;
    int resumeIn = 0;
    bool lastCommitFailed = false;
    int repaired = 0;
    // Kinds of the entries that came with the save and were not written since: a read of one
    // of them as another kind finds damage to repair.
    std::map<std::string, Kind, std::less<>> foundSettings, foundSave;
    // Save-file entries removed at open as unusable, and what each held (for the restore's warnings).
    std::map<std::string, std::string, std::less<>> removedSave;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    ~Impl() {
        if (db) {
            Commit(true);
        }
        checkpointer.reset();
        for (Stmt* st : {&begin, &commit, &rollback, &clearSettings, &settings.select, &settings.upsert, &save.select,
                         &save.upsert}) {
            st->reset();
        }
        // The last connection to close folds the WAL into the database and removes it.
        sqlite3_close_v2(db);
        for (int fd : {lockFd, dirLockFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // The connection's last error, with the system's reason when there is one.
    std::string Describe() const {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        int sysErr = db ? sqlite3_system_errno(db) : 0;
        if (sysErr != 0) {
            msg += std::string(" (") + std::strerror(sysErr) + ")";
        }
        return msg;
    }

    static Attempt Fail(std::unique_ptr<Impl> impl, int rc, std::string reason) {
        Attempt a;
        int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            a.status = Status::Busy;
        } else if (primary == SQLITE_READONLY || primary == SQLITE_FULL || primary == SQLITE_IOERR ||
                   primary == SQLITE_PERM || primary == SQLITE_CANTOPEN) {
            a.status = Status::WriteBlocked;
        } else {
            a.status = Status::Unusable;
        }
        a.reason = OneLine(std::move(reason));
        // A rejected file is left exactly as found: closing must not fold its log into it.
        if (impl && impl->db) {
            sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        impl.reset();
        return a;
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs a statement that yields text in its first row (pragmas); `out` gets that text.
    int QueryText(const char* sql, std::string* out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        Stmt st(raw);
        if (rc != SQLITE_OK) {
            return rc;
        }
        rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(raw, 0);
            *out = text ? reinterpret_cast<const char*>(text) : "";
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int Prepare(const char* sql, Stmt* out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out->reset(raw);
        return rc;
    }

    static int WalHook(void* arg, sqlite3*, const char*, int pages) {
        auto* self = static_cast<Impl*>(arg);
        if (pages >= self->checkpointPages && self->checkpointer) {
            self->checkpointer->Request(pages >= kRestartFactor * self->checkpointPages);
        }
        return SQLITE_OK;
    }

    // Opens path and makes it ready for use, or says why it cannot be used.
    static Attempt TryOpen(const std::string& path, const OpenOptions& opts, sqlite3* adopt = nullptr) {
        const bool memory = path == kMemory;
        if (!memory) {
            std::error_code ec;
            fs::file_status st = fs::status(path, ec);
            if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
                Attempt a;
                a.reason = fs::is_directory(st) ? "a folder is in its place" : "it is not a regular file";
                return a;
            }
        }
        auto impl = std::make_unique<Impl>();
        impl->path = path;
        impl->opts = opts;
        impl->checkpointPages = std::max(1, opts.checkpointPages);
        int rc = SQLITE_OK;
        if (adopt) {
            impl->db = adopt;
        } else {
            rc = sqlite3_open_v2(path.c_str(), &impl->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        }
        if (rc != SQLITE_OK) {
            std::string why = impl->Describe();
            return Fail(std::move(impl), rc, why);
        }
        sqlite3_extended_result_codes(impl->db, 1);
        sqlite3_busy_timeout(impl->db, std::max(0, opts.busyTimeoutMs));
        if (!memory && sqlite3_db_readonly(impl->db, "main") == 1) {
            return Fail(std::move(impl), SQLITE_READONLY, "it cannot be written");
        }
        // Everything that can reject the file only reads it, so a file that is moved aside is
        // kept exactly as it was found.
        std::string check;
        rc = impl->QueryText("PRAGMA quick_check", &check);
        if (rc != SQLITE_OK) {
            std::string why = impl->Describe();
            return Fail(std::move(impl), rc, why);
        }
        if (check != "ok") {
            return Fail(std::move(impl), SQLITE_CORRUPT, "it failed its integrity check: " + check);
        }
        std::string appId;
        std::string tables;
        rc = impl->QueryText("PRAGMA application_id", &appId);
        if (rc == SQLITE_OK) {
            rc = impl->QueryText("SELECT count(*) FROM sqlite_master", &tables);
        }
        if (rc != SQLITE_OK) {
            std::string why = impl->Describe();
            return Fail(std::move(impl), rc, why);
        }
        const bool empty = tables == "0";
        if (!empty && appId != std::to_string(kApplicationId)) {
            return Fail(std::move(impl), SQLITE_ERROR, "it holds another program's data");
        }
        std::string version;
        rc = impl->QueryText("PRAGMA user_version", &version);
        if (rc != SQLITE_OK) {
            std::string why = impl->Describe();
            return Fail(std::move(impl), rc, why);
        }
        if (!empty && !adopt && std::atoi(version.c_str()) > kLayoutVersion) {
            Attempt a = Fail(std::move(impl), SQLITE_ERROR, "it was made by a newer version of the game");
            a.status = Status::Future;
            return a;
        }
        std::string mode;
        rc = impl->QueryText("PRAGMA journal_mode=WAL", &mode);
        if (rc != SQLITE_OK) {
            std::string why = impl->Describe();
            return Fail(std::move(impl), rc, why);
        }
        if (!memory && mode != "wal") {
            return Fail(std::move(impl), SQLITE_ERROR, "it cannot be put in WAL mode");
        }
        // In WAL mode a commit is complete once its frames are written to the log with write();
        // the kernel keeps them when the process is killed, and a torn tail of the log fails its
        // checksums and is ignored, so NORMAL never loses a committed frame to a crash or kill and
        // never tears the file. FULL would add an fsync per frame, which costs milliseconds, to
        // guard only against power loss, where NORMAL still keeps the file whole and loses at
        // most the last frames.
        rc = impl->Exec("PRAGMA synchronous=NORMAL");
        if (rc == SQLITE_OK) {
            // Once the log starts over, its file is cut back rather than kept at its peak size.
            rc = impl->Exec("PRAGMA journal_size_limit=4194304");
        }
        if (rc == SQLITE_OK && empty) {
            const std::string create =
                "BEGIN IMMEDIATE;"
                "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                "NOT NULL, value) WITHOUT ROWID;"
                "CREATE TABLE IF NOT EXISTS save(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                "NULL, value) WITHOUT ROWID;"
                "PRAGMA application_id=" +
                std::to_string(kApplicationId) +
                ";"
                "PRAGMA user_version=" +
                std::to_string(kLayoutVersion) +
                ";"
                "COMMIT;";
            rc = impl->Exec(create.c_str());
        }
        if (rc != SQLITE_OK) {
            std::string why = impl->Describe();
            return Fail(std::move(impl), rc, why);
        }
        const std::pair<const char*, Stmt*> statements[] = {
            {"BEGIN IMMEDIATE", &impl->begin},
            {"COMMIT", &impl->commit},
            {"ROLLBACK", &impl->rollback},
            {"DELETE FROM settings", &impl->clearSettings},
            {"SELECT kind, value FROM settings WHERE key = ?1", &impl->settings.select},
            {"INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", &impl->settings.upsert},
            {"SELECT kind, value FROM save WHERE key = ?1", &impl->save.select},
            {"INSERT OR REPLACE INTO save(key, kind, value) VALUES(?1, ?2, ?3)", &impl->save.upsert},
        };
        for (const auto& [sql, stmt] : statements) {
            rc = impl->Prepare(sql, stmt);
            if (rc != SQLITE_OK) {
                std::string why = "its layout is not a save's: " + impl->Describe();
                return Fail(std::move(impl), rc, why);
            }
        }
        rc = impl->RepairEntries();
        if (rc != SQLITE_OK) {
            std::string why = impl->Describe();
            return Fail(std::move(impl), rc, why);
        }
        if (!memory) {
            impl->checkpointer = Checkpointer::Start(path, std::max(0, opts.busyTimeoutMs));
            if (impl->checkpointer) {
                sqlite3_wal_hook(impl->db, &Impl::WalHook, impl.get());
            } else {
                sqlite3_wal_autocheckpoint(impl->db, impl->checkpointPages);
            }
        }
        Attempt a;
        a.status = Status::Ok;
        a.impl = std::move(impl);
        return a;
    }

    // Removes entries no reader could use (an unknown kind, a value of another type than its
    // kind) and notes the kinds of the rest.
    int RepairEntries() {
        static const char* kBad =
            " WHERE NOT ((kind = 1 AND typeof(value) = 'integer') OR"
            " (kind = 2 AND typeof(value) IN ('real', 'integer', 'null')) OR"
            " (kind = 3 AND typeof(value) = 'text') OR"
            " (kind = 4 AND typeof(value) = 'integer' AND value IN (0, 1)))";
        std::string count;
        int rc = QueryText((std::string("SELECT (SELECT count(*) FROM settings") + kBad +
                            ") + (SELECT count(*) FROM save" + kBad + ")")
                               .c_str(),
                           &count);
        if (rc != SQLITE_OK) {
            return rc;
        }
        if (count != "0") {
            rc = NoteRemoved(kBad);
            if (rc != SQLITE_OK) {
                return rc;
            }
            rc = Exec((std::string("BEGIN IMMEDIATE; DELETE FROM settings") + kBad + "; DELETE FROM save" + kBad +
                       "; COMMIT;")
                          .c_str());
            if (rc != SQLITE_OK) {
                if (!sqlite3_get_autocommit(db)) {
                    Exec("ROLLBACK");
                }
                return rc;
            }
            repaired += std::atoi(count.c_str());
        }
        for (auto [table, found] : {std::pair{"settings", &foundSettings}, std::pair{"save", &foundSave}}) {
            sqlite3_stmt* raw = nullptr;
            rc = sqlite3_prepare_v2(db, (std::string("SELECT key, kind FROM ") + table).c_str(), -1, &raw, nullptr);
            Stmt st(raw);
            if (rc != SQLITE_OK) {
                return rc;
            }
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                const unsigned char* key = sqlite3_column_text(raw, 0);
                if (key) {
                    found->emplace(reinterpret_cast<const char*>(key), static_cast<Kind>(sqlite3_column_int(raw, 1)));
                }
            }
            if (rc != SQLITE_DONE) {
                return rc;
            }
        }
        return SQLITE_OK;
    }

    // Notes what each save-file entry about to be removed as unusable held.
    int NoteRemoved(const char* where) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(
            db, (std::string("SELECT key, kind, typeof(value), substr(quote(value), 1, 40) FROM save") + where).c_str(),
            -1, &raw, nullptr);
        Stmt st(raw);
        if (rc != SQLITE_OK) {
            return rc;
        }
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(raw, 0);
            const unsigned char* type = sqlite3_column_text(raw, 2);
            const unsigned char* quoted = sqlite3_column_text(raw, 3);
            if (!key) {
                continue;
            }
            const int kind = sqlite3_column_int(raw, 1);
            const std::string_view t = type ? reinterpret_cast<const char*>(type) : "";
            const std::string q = quoted ? reinterpret_cast<const char*>(quoted) : "";
            std::string what = t == "null"   ? "NULL"
                               : t == "text" ? "text " + q
                               : t == "blob" ? "binary data"
                                             : "the number " + q;
            if (kind < 1 || kind > 4) {
                what = "an entry of unknown kind " + std::to_string(kind);
            } else if (kind == static_cast<int>(Kind::Bool) && t == "integer") {
                what = "the flag value " + q;
            }
            removedSave[reinterpret_cast<const char*>(key)] = std::move(what);
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Plays a save that cannot be written from a copy in memory. Unusable when the file cannot
    // be read as a save either.
    static Attempt OpenDetached(const std::string& path, const OpenOptions& opts, std::string why, bool never) {
        sqlite3* src = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        auto closeSrc = [&] {
            sqlite3_db_config(src, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close_v2(src);
        };
        Attempt out;
        std::string check;
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(src, std::max(0, opts.busyTimeoutMs));
            Impl probe;
            probe.db = src;
            rc = probe.QueryText("PRAGMA quick_check", &check);
            probe.db = nullptr;
        }
        if (rc != SQLITE_OK || check != "ok") {
            out.reason = rc != SQLITE_OK ? OneLine(sqlite3_errmsg(src)) : "it failed its integrity check: " + check;
            closeSrc();
            return out;
        }
        sqlite3* mem = nullptr;
        rc = sqlite3_open_v2(kMemory, &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_backup* backup = rc == SQLITE_OK ? sqlite3_backup_init(mem, "main", src, "main") : nullptr;
        if (backup) {
            sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
        } else if (rc == SQLITE_OK) {
            rc = sqlite3_errcode(mem);
        }
        closeSrc();
        if (rc != SQLITE_OK) {
            out.reason = OneLine(mem ? sqlite3_errmsg(mem) : "out of memory");
            sqlite3_close_v2(mem);
            return out;
        }
        out = TryOpen(kMemory, opts, mem);
        if (out.status == Status::Ok) {
            out.impl->detached = true;
            out.impl->neverResume = never;
            out.impl->detachedWhy = std::move(why);
            out.impl->filePath = path;
            out.impl->resumeIn = std::max(1, opts.resumeEvery);
        } else {
            out.status = Status::Unusable;
        }
        return out;
    }

    // Opens a database away from the save folder: the fallback folder kept for this save folder
    // (so repeated trouble reuses one, and its progress), or memory when no folder works. `what`
    // says what went wrong and starts the notice.
    static std::unique_ptr<Impl> OpenFallback(const std::string& dir, const OpenOptions& opts, const std::string& what,
                                              std::string& notice) {
        std::error_code ec;
        fs::path parent = opts.fallbackDir.empty() ? fs::temp_directory_path(ec) : fs::path(opts.fallbackDir);
        if (!ec) {
            fs::create_directories(parent, ec);
        }
        if (!ec) {
            const fs::path absolute = fs::absolute(dir, ec);
            char name[64];
            std::snprintf(name, sizeof name, "save-fallback-%u-%016zx", static_cast<unsigned>(::getuid()),
                          std::hash<std::string>{}(absolute.lexically_normal().string()));
            const fs::path folder = parent / name;
            ec.clear();
            fs::create_directory(folder, ec);
            struct stat st {};
            const bool ours =
                !ec && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
            bool busy = false;
            const int fd = ours ? LockFolder(folder.string(), &busy) : -1;
            if (fd >= 0) {
                std::string path = (folder / kFileName).string();
                Attempt a = TryOpen(path, opts);
                if (a.status == Status::Ok) {
                    a.impl->lockFd = fd;
                    notice = what + "; this session saves to '" + path + "'.";
                    return std::move(a.impl);
                }
                ::close(fd);
            }
        }
        Attempt a = TryOpen(kMemory, opts);
        if (a.status == Status::Ok) {
            notice = what +
                     "; no folder could hold a save, so this session's progress will not be "
                     "kept.";
            return std::move(a.impl);
        }
        notice = what + "; no save could be opened at all.";
        return nullptr;
    }

    // Moves the save's log (-wal, -shm) aside on its own, as path.corrupt-<stamp>-wal.
    static Moved MoveLogAside(const std::string& path) {
        Moved out;
        std::string base = path + ".corrupt-" + TimeStamp();
        for (int n = 1; n < 1000 && out.to.empty(); ++n) {
            std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
            bool free = true;
            for (const char* suffix : kCompanions) {
                free = free && !Exists(candidate + suffix);
            }
            if (free) {
                out.to = candidate;
            }
        }
        if (out.to.empty()) {
            out.error = "no free name beside it";
            return out;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ec;
            if (Exists(path + suffix)) {
                fs::rename(path + suffix, out.to + suffix, ec);
            }
            if (ec) {
                out.error = ec.message();
                UndoLogAside(path, out.to);
                out.to.clear();
                return out;
            }
        }
        out.ok = true;
        return out;
    }

    static void UndoLogAside(const std::string& path, const std::string& to) {
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ec;
            if (Exists(to + suffix)) {
                fs::rename(to + suffix, path + suffix, ec);
            } else {
                fs::remove(path + suffix, ec);  // made by the attempt without the log
            }
        }
    }

    static std::unique_ptr<Impl> OpenIn(const std::string& dir, const OpenOptions& opts, std::string& notice,
                                        OpenInfo& info) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || dir.empty()) {
            std::string why = dir.empty() ? "no folder was given" : ec.message();
            return OpenFallback(dir, opts, "Save folder '" + dir + "' could not be made (" + why + ")", notice);
        }
        bool busy = false;
        const int lockFd = LockFolder(dir, &busy);
        if (busy) {
            info.inUse = true;
            notice = "The save in '" + dir + "' is in use by another copy of the game.";
            return nullptr;
        }
        std::unique_ptr<Impl> impl = OpenLocked(dir, opts, notice, info);
        // Held for as long as the save is open, whatever this session plays from.
        if (impl) {
            impl->dirLockFd = lockFd;
        } else if (lockFd >= 0) {
            ::close(lockFd);
        }
        return impl;
    }

    static void Aside(const std::string& path, const char* tag, const Moved& m, const OpenOptions& opts) {
        if (m.ok) {
            PruneAside(path, tag, opts.keepAside, m.to);
        }
    }

    static std::unique_ptr<Impl> OpenLocked(const std::string& dir, const OpenOptions& opts, std::string& notice,
                                            OpenInfo& info) {
        const std::string path = (fs::path(dir) / kFileName).string();
        std::string note;
        if (opts.fresh && SaveExists(path)) {
            Moved m = MoveAside(path, "old");
            if (!m.ok) {
                return OpenFallback(dir, opts,
                                    "The old save '" + path +
                                        "' could not be moved aside for a "
                                        "fresh start (" +
                                        m.error + ") and was left alone",
                                    notice);
            }
            Aside(path, "old", m, opts);
            note = "Started a fresh save; the old one was moved to '" + m.to + "'.";
        } else if (!Exists(path) && (Exists(path + "-wal") || Exists(path + "-journal"))) {
            // A log without its save holds nothing that can be played; a new save beside it
            // would take it in.
            Moved m = MoveAside(path, "corrupt");
            if (m.ok) {
                Aside(path, "corrupt", m, opts);
                note = "A save log was found without its save in '" + dir + "'; it was moved to '" + m.to +
                       "-wal' and a fresh save was started.";
            }
        }
        Attempt a = TryOpen(path, opts);
        if (a.status == Status::Unusable && Exists(path) && Exists(path + "-wal")) {
            // Perhaps the save is sound and only its log is not its own: try the save alone.
            Moved log = MoveLogAside(path);
            if (log.ok) {
                Attempt alone = TryOpen(path, opts);
                if (alone.status == Status::Ok) {
                    Aside(path, "corrupt", log, opts);
                    notice = "The save log beside '" + path + "' did not belong to it (" + a.reason +
                             "); it was moved to '" + log.to + "-wal' and the save was used without it.";
                    return std::move(alone.impl);
                }
                alone.impl.reset();
                UndoLogAside(path, log.to);
            }
        }
        if (a.status == Status::Ok) {
            notice = note;
            info.onlyFreshNote = opts.fresh && !note.empty();
            return std::move(a.impl);
        }
        if (a.status == Status::WriteBlocked || a.status == Status::Future) {
            const bool future = a.status == Status::Future;
            const std::string why = future ? "the save was made by a newer version of the game"
                                           : "the save cannot be written (" + a.reason + ")";
            Attempt copy = OpenDetached(path, opts, why, future);
            if (copy.status == Status::Ok) {
                notice = note;
                return std::move(copy.impl);
            }
            if (future) {
                return OpenFallback(dir, opts,
                                    "Save file '" + path +
                                        "' was made by a newer version of the game and could not "
                                        "be read (" +
                                        copy.reason + "), so it was left alone",
                                    notice);
            }
            a.reason = copy.reason.empty() ? a.reason : copy.reason;
        }
        if (a.status == Status::Busy) {
            return OpenFallback(
                dir, opts,
                "Save file '" + path + "' is in use by another program (" + a.reason + ") and was left alone", notice);
        }
        Moved m = MoveAside(path, "corrupt");
        if (!m.ok) {
            return OpenFallback(dir, opts,
                                "Save file '" + path + "' could not be used (" + a.reason + ") nor moved aside (" +
                                    m.error + "), so it was left alone",
                                notice);
        }
        Aside(path, "corrupt", m, opts);
        const std::string what =
            "Save file '" + path + "' could not be used (" + a.reason + "); it was moved to '" + m.to + "'";
        Attempt again = TryOpen(path, opts);
        if (again.status == Status::Ok) {
            notice = what + " and a fresh save was started.";
            return std::move(again.impl);
        }
        return OpenFallback(dir, opts, what + " but a new one could not be made there (" + again.reason + ")", notice);
    }

    // Steps a statement that returns no rows; records the error when it fails.
    bool Run(sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok) {
            lastError = Describe();
        }
        sqlite3_reset(st);
        return ok;
    }

    bool WriteAll(Table& table) {
        sqlite3_stmt* st = table.upsert.get();
        for (const auto& [key, v] : table.pending) {
            BindText(st, 1, key);
            sqlite3_bind_int(st, 2, static_cast<int>(v.kind));
            switch (v.kind) {
                case Kind::Int:
                case Kind::Bool:
                    sqlite3_bind_int64(st, 3, v.i);
                    break;
                case Kind::Float:
                    // SQLite turns NaN into NULL; a NULL float reads back as NaN.
                    sqlite3_bind_double(st, 3, v.f);
                    break;
                case Kind::String:
                    BindText(st, 3, v.s);
                    break;
            }
            if (!Run(st)) {
                return false;
            }
        }
        return true;
    }

    // Commits the pending settings and, when withSave, the pending save entries.
    bool Commit(bool withSave) {
        const bool settingsWork = clearSettingsPending || !settings.pending.empty();
        const bool saveWork = withSave && !save.pending.empty();
        if (!settingsWork && !saveWork) {
            return true;
        }
        bool ok = Run(begin.get());
        if (ok && clearSettingsPending) {
            ok = Run(clearSettings.get());
        }
        ok = ok && WriteAll(settings);
        if (withSave) {
            ok = ok && WriteAll(save);
        }
        ok = ok && Run(commit.get());
        if (!ok) {
            if (!sqlite3_get_autocommit(db)) {
                std::string keep = lastError;
                Run(rollback.get());
                lastError = keep;
            }
            ++failedCommits;
            lastCommitFailed = true;
            return false;
        }
        lastCommitFailed = false;
        clearSettingsPending = false;
        settings.pending.clear();
        if (withSave) {
            save.pending.clear();
        }
        ++commits;
        return true;
    }

    void Put(Table& table, std::string_view key, Value v) {
        auto& found = &table == &settings ? foundSettings : foundSave;
        if (!found.empty()) {
            if (auto f = found.find(key); f != found.end()) {
                found.erase(f);
            }
        }
        auto it = table.pending.find(key);
        if (it == table.pending.end()) {
            table.pending.emplace(std::string(key), std::move(v));
        } else {
            it->second = std::move(v);
        }
        ++writes;
    }

    // The entry under key: the frame's pending write, else the committed one.
    std::optional<Value> Find(Table& table, bool cleared, std::string_view key) {
        auto it = table.pending.find(key);
        if (it != table.pending.end()) {
            return it->second;
        }
        if (cleared) {
            return std::nullopt;
        }
        sqlite3_stmt* st = table.select.get();
        BindText(st, 1, key);
        std::optional<Value> out;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            Value v;
            v.kind = static_cast<Kind>(sqlite3_column_int(st, 0));
            const bool isNull = sqlite3_column_type(st, 1) == SQLITE_NULL;
            v.i = sqlite3_column_int64(st, 1);
            v.f = isNull ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(st, 1);
            if (v.kind == Kind::String) {
                const unsigned char* text = sqlite3_column_text(st, 1);
                int bytes = sqlite3_column_bytes(st, 1);
                if (text) {
                    v.s.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
                }
            }
            out = std::move(v);
        } else if (rc != SQLITE_DONE) {
            lastError = Describe();
        }
        sqlite3_reset(st);
        return out;
    }

    // A read as `wanted` of an entry that came with the save as another kind: the save was
    // damaged there; the reader's default, stored as that kind, is the entry's sound value.
    void RepairRead(Table& table, std::string_view key, Kind wanted, Value sound) {
        auto& found = &table == &settings ? foundSettings : foundSave;
        auto f = found.find(key);
        if (f == found.end() || f->second == wanted) {
            return;
        }
        ++repaired;
        sound.kind = wanted;
        Put(table, key, std::move(sound));
    }

    // Replaces everything in `to` with what `from` holds, in one transaction.
    static bool CopyAll(Impl& from, Impl& to) {
        bool ok = to.Run(to.begin.get()) && to.Exec("DELETE FROM settings") == SQLITE_OK &&
                  to.Exec("DELETE FROM save") == SQLITE_OK;
        for (auto [table, target] : {std::pair{"settings", &to.settings}, std::pair{"save", &to.save}}) {
            if (!ok) {
                break;
            }
            sqlite3_stmt* raw = nullptr;
            ok = sqlite3_prepare_v2(from.db, (std::string("SELECT key, kind, value FROM ") + table).c_str(), -1, &raw,
                                    nullptr) == SQLITE_OK;
            Stmt st(raw);
            int rc = SQLITE_ROW;
            while (ok && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
                sqlite3_stmt* up = target->upsert.get();
                sqlite3_bind_value(up, 1, sqlite3_column_value(raw, 0));
                sqlite3_bind_value(up, 2, sqlite3_column_value(raw, 1));
                sqlite3_bind_value(up, 3, sqlite3_column_value(raw, 2));
                ok = to.Run(up);
            }
            ok = ok && rc == SQLITE_DONE;
        }
        ok = ok && to.Run(to.commit.get());
        if (!ok && !sqlite3_get_autocommit(to.db)) {
            to.Run(to.rollback.get());
        }
        return ok;
    }

    std::optional<Value> FindSetting(std::string_view key) { return Find(settings, clearSettingsPending, key); }
    std::optional<Value> FindSave(std::string_view key) { return Find(save, false, key); }

    static std::optional<int> AsInt(const std::optional<Value>& v) {
        if (!v || v->kind != Kind::Int || v->i < std::numeric_limits<int>::min() ||
            v->i > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(v->i);
    }
};

SaveDatabase::SaveDatabase(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SaveDatabase::~SaveDatabase() = default;

std::unique_ptr<SaveDatabase> SaveDatabase::Open(const std::string& dir, const OpenOptions& opts, std::string* notice,
                                                 OpenInfo* info) {
    std::string scratch;
    std::string& note = notice ? *notice : scratch;
    note.clear();
    OpenInfo scratchInfo;
    OpenInfo& found = info ? *info : scratchInfo;
    found = OpenInfo{};
    std::unique_ptr<Impl> impl = Impl::OpenIn(dir, opts, note, found);
    note = OneLine(std::move(note));  // a folder name may hold a line break
    if (!impl) {
        return nullptr;
    }
    return std::unique_ptr<SaveDatabase>(new SaveDatabase(std::move(impl)));
}

const std::string& SaveDatabase::Path() const { return impl_->path; }

namespace {

Value IntValueOf(std::int64_t i, Kind kind) {
    Value v;
    v.kind = kind;
    v.i = i;
    return v;
}

}  // namespace

int SaveDatabase::GetInt(std::string_view key, int def) const {
    std::optional<Value> v = impl_->FindSetting(key);
    if (v && v->kind != Kind::Int) {
        impl_->RepairRead(impl_->settings, key, Kind::Int, IntValueOf(def, Kind::Int));
    }
    return Impl::AsInt(v).value_or(def);
}

float SaveDatabase::GetFloat(std::string_view key, float def) const {
    std::optional<Value> v = impl_->FindSetting(key);
    if (v && v->kind != Kind::Float) {
        Value sound;
        sound.f = def;
        impl_->RepairRead(impl_->settings, key, Kind::Float, std::move(sound));
    }
    return v && v->kind == Kind::Float ? static_cast<float>(v->f) : def;
}

std::string SaveDatabase::GetString(std::string_view key, std::string_view def) const {
    std::optional<Value> v = impl_->FindSetting(key);
    if (v && v->kind != Kind::String) {
        Value sound;
        sound.s.assign(def.data() ? def.data() : "", def.size());
        impl_->RepairRead(impl_->settings, key, Kind::String, std::move(sound));
    }
    return v && v->kind == Kind::String ? std::move(v->s) : std::string(def);
}

bool SaveDatabase::HasSetting(std::string_view key) const { return impl_->FindSetting(key).has_value(); }

void SaveDatabase::SetInt(std::string_view key, int value) {
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    impl_->Put(impl_->settings, key, std::move(v));
}

void SaveDatabase::SetFloat(std::string_view key, float value) {
    Value v;
    v.kind = Kind::Float;
    v.f = value;
    impl_->Put(impl_->settings, key, std::move(v));
}

void SaveDatabase::SetString(std::string_view key, std::string_view value) {
    Value v;
    v.kind = Kind::String;
    v.s.assign(value.data() ? value.data() : "", value.size());
    impl_->Put(impl_->settings, key, std::move(v));
}

void SaveDatabase::DeleteAllSettings() {
    impl_->settings.pending.clear();
    impl_->clearSettingsPending = true;
    ++impl_->writes;
}

bool SaveDatabase::FlushSettings() { return impl_->Commit(false); }

int SaveDatabase::LoadInt(std::string_view key, int def) const {
    std::optional<Value> v = impl_->FindSave(key);
    if (v && v->kind != Kind::Int) {
        impl_->RepairRead(impl_->save, key, Kind::Int, IntValueOf(def, Kind::Int));
    }
    return Impl::AsInt(v).value_or(def);
}

bool SaveDatabase::LoadBool(std::string_view key, bool def) const {
    std::optional<Value> v = impl_->FindSave(key);
    if (v && v->kind != Kind::Bool) {
        impl_->RepairRead(impl_->save, key, Kind::Bool, IntValueOf(def ? 1 : 0, Kind::Bool));
    }
    return v && v->kind == Kind::Bool ? v->i != 0 : def;
}

void SaveDatabase::SaveInt(std::string_view key, int value) {
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    impl_->Put(impl_->save, key, std::move(v));
}

void SaveDatabase::SaveBool(std::string_view key, bool value) {
    Value v;
    v.kind = Kind::Bool;
    v.i = value ? 1 : 0;
    impl_->Put(impl_->save, key, std::move(v));
}

bool SaveDatabase::HasSave(std::string_view key) const { return impl_->FindSave(key).has_value(); }

void SaveDatabase::RepairSave(std::string_view key, int value) {
    auto r = impl_->removedSave.find(key);
    if (r == impl_->removedSave.end()) {
        ++impl_->repaired;
    } else {
        impl_->removedSave.erase(r);
    }
    SaveInt(key, value);
}

void SaveDatabase::RepairSaveBool(std::string_view key, bool value) {
    auto r = impl_->removedSave.find(key);
    if (r == impl_->removedSave.end()) {
        ++impl_->repaired;
    } else {
        impl_->removedSave.erase(r);
    }
    SaveBool(key, value);
}

SaveDatabase::Stored SaveDatabase::InspectSave(std::string_view key) const {
    Stored out;
    std::optional<Value> v = impl_->FindSave(key);
    if (!v) {
        if (auto r = impl_->removedSave.find(key); r != impl_->removedSave.end()) {
            out.kind = Stored::Kind::Removed;
            out.what = r->second;
        }
        return out;
    }
    switch (v->kind) {
        case Kind::Int:
            out.kind = Stored::Kind::Int;
            out.number = v->i;
            break;
        case Kind::Bool:
            out.kind = Stored::Kind::Bool;
            out.number = v->i;
            break;
        case Kind::Float:
            out.kind = Stored::Kind::Other;
            out.what = "a number with a fraction";
            break;
        case Kind::String:
            out.kind = Stored::Kind::Other;
            out.what = "text";
            break;
    }
    return out;
}

bool SaveDatabase::EndFrame() {
    const bool ok = impl_->Commit(true);
    if (ok && impl_->detached && !impl_->neverResume && --impl_->resumeIn <= 0) {
        impl_->resumeIn = std::max(1, impl_->opts.resumeEvery);
        TryResume();
    }
    return ok;
}

void SaveDatabase::TryResume() {
    Impl::Attempt a = Impl::TryOpen(impl_->filePath, impl_->opts);
    if (a.status != Impl::Status::Ok || !Impl::CopyAll(*impl_, *a.impl)) {
        return;
    }
    Impl& next = *a.impl;
    std::swap(next.dirLockFd, impl_->dirLockFd);
    std::swap(next.lockFd, impl_->lockFd);
    next.foundSettings = std::move(impl_->foundSettings);
    next.foundSave = std::move(impl_->foundSave);
    next.commits = impl_->commits + 1;
    next.writes = impl_->writes;
    next.failedCommits = impl_->failedCommits;
    next.repaired += impl_->repaired;
    impl_ = std::move(a.impl);
}

bool SaveDatabase::Saving() const { return !impl_->detached && !impl_->lastCommitFailed; }

std::string SaveDatabase::NotSavingReason() const {
    if (impl_->detached) {
        return impl_->detachedWhy;
    }
    if (impl_->lastCommitFailed) {
        return "the save cannot be written (" + OneLine(impl_->lastError) + ")";
    }
    return {};
}

int SaveDatabase::RepairedEntries() const { return impl_->repaired; }

std::uint64_t SaveDatabase::CommitCount() const { return impl_->commits; }

std::uint64_t SaveDatabase::WriteCount() const { return impl_->writes; }

std::uint64_t SaveDatabase::FailedCommitCount() const { return impl_->failedCommits; }

const std::string& SaveDatabase::LastError() const { return impl_->lastError; }

}  // namespace engine
