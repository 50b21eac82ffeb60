#include "engine/persist/SaveDatabase.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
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
    enum class Status { Ok, Busy, Unusable };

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
        a.status = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Status::Busy : Status::Unusable;
        a.reason = OneLine(std::move(reason));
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
    static Attempt TryOpen(const std::string& path, const OpenOptions& opts) {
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
        impl->checkpointPages = std::max(1, opts.checkpointPages);
        int rc = sqlite3_open_v2(path.c_str(), &impl->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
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

    // Opens a fresh database away from the save folder: a new folder in the fallback place, or
    // memory when no folder works. `what` says what went wrong and starts the notice.
    static std::unique_ptr<Impl> OpenFallback(const OpenOptions& opts, const std::string& what, std::string& notice) {
        std::error_code ec;
        fs::path parent = opts.fallbackDir.empty() ? fs::temp_directory_path(ec) : fs::path(opts.fallbackDir);
        if (!ec) {
            fs::create_directories(parent, ec);
        }
        if (!ec) {
            std::string pattern = (parent / "save-fallback-XXXXXX").string();
            std::vector<char> buf(pattern.begin(), pattern.end());
            buf.push_back('\0');
            if (mkdtemp(buf.data())) {
                std::string path = (fs::path(buf.data()) / kFileName).string();
                Attempt a = TryOpen(path, opts);
                if (a.status == Status::Ok) {
                    notice = what + "; this session saves to '" + path + "'.";
                    return std::move(a.impl);
                }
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

    static std::unique_ptr<Impl> OpenIn(const std::string& dir, const OpenOptions& opts, std::string& notice) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || dir.empty()) {
            std::string why = dir.empty() ? "no folder was given" : ec.message();
            return OpenFallback(opts, "Save folder '" + dir + "' could not be made (" + why + ")", notice);
        }
        const std::string path = (fs::path(dir) / kFileName).string();
        std::string freshNote;
        if (opts.fresh && SaveExists(path)) {
            Moved m = MoveAside(path, "old");
            if (!m.ok) {
                return OpenFallback(opts,
                                    "The old save '" + path +
                                        "' could not be moved aside for a "
                                        "fresh start (" +
                                        m.error + ") and was left alone",
                                    notice);
            }
            freshNote = "Started a fresh save; the old one was moved to '" + m.to + "'.";
        }
        Attempt a = TryOpen(path, opts);
        if (a.status == Status::Ok) {
            notice = freshNote;
            return std::move(a.impl);
        }
        if (a.status == Status::Busy) {
            return OpenFallback(
                opts, "Save file '" + path + "' is in use by another program (" + a.reason + ") and was left alone",
                notice);
        }
        Moved m = MoveAside(path, "corrupt");
        if (!m.ok) {
            return OpenFallback(opts,
                                "Save file '" + path + "' could not be used (" + a.reason + ") nor moved aside (" +
                                    m.error + "), so it was left alone",
                                notice);
        }
        const std::string what =
            "Save file '" + path + "' could not be used (" + a.reason + "); it was moved to '" + m.to + "'";
        Attempt again = TryOpen(path, opts);
        if (again.status == Status::Ok) {
            notice = what + " and a fresh save was started.";
            return std::move(again.impl);
        }
        return OpenFallback(opts, what + " but a new one could not be made there (" + again.reason + ")", notice);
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
            return false;
        }
        clearSettingsPending = false;
        settings.pending.clear();
        if (withSave) {
            save.pending.clear();
        }
        ++commits;
        return true;
    }

    void Put(Table& table, std::string_view key, Value v) {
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

std::unique_ptr<SaveDatabase> SaveDatabase::Open(const std::string& dir, const OpenOptions& opts, std::string* notice) {
    std::string scratch;
    std::string& note = notice ? *notice : scratch;
    note.clear();
    std::unique_ptr<Impl> impl = Impl::OpenIn(dir, opts, note);
    note = OneLine(std::move(note));  // a folder name may hold a line break
    if (!impl) {
        return nullptr;
    }
    return std::unique_ptr<SaveDatabase>(new SaveDatabase(std::move(impl)));
}

const std::string& SaveDatabase::Path() const { return impl_->path; }

int SaveDatabase::GetInt(std::string_view key, int def) const {
    return Impl::AsInt(impl_->FindSetting(key)).value_or(def);
}

float SaveDatabase::GetFloat(std::string_view key, float def) const {
    std::optional<Value> v = impl_->FindSetting(key);
    return v && v->kind == Kind::Float ? static_cast<float>(v->f) : def;
}

std::string SaveDatabase::GetString(std::string_view key, std::string_view def) const {
    std::optional<Value> v = impl_->FindSetting(key);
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
    return Impl::AsInt(impl_->FindSave(key)).value_or(def);
}

bool SaveDatabase::LoadBool(std::string_view key, bool def) const {
    std::optional<Value> v = impl_->FindSave(key);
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

bool SaveDatabase::EndFrame() { return impl_->Commit(true); }

std::uint64_t SaveDatabase::CommitCount() const { return impl_->commits; }

std::uint64_t SaveDatabase::WriteCount() const { return impl_->writes; }

std::uint64_t SaveDatabase::FailedCommitCount() const { return impl_->failedCommits; }

const std::string& SaveDatabase::LastError() const { return impl_->lastError; }

}  // namespace engine
