// Helpers for the persistence tests: scratch folders, a raw second connection, files, and
// running a check as an ordinary user so permissions apply even when the tests run as root.
#pragma once

#include <grp.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/persist/SaveDatabase.h"
#include "tests/common/TempDir.h"

namespace persist_test {

namespace fs = std::filesystem;

// The shared scratch folder, made removable again first: tests make folders read-only.
class TempDir : public testutil::TempDir {
public:
    TempDir() : testutil::TempDir("persist-test"), path_(path) {}
    ~TempDir() {
        // Give write back so the removal works for any user.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code ignored;
            if (it->is_directory(ignored)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    const fs::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

private:
    fs::path path_;
};

// A plain SQLite connection, to look at the file from outside the module.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
        if (db_) {
            sqlite3_busy_timeout(db_, 5000);
        }
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool Ok() const { return db_ != nullptr; }
    sqlite3* Get() const { return db_; }
    // Leaves the WAL as it is at close, as a killed process would.
    void KeepWalOnClose() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

    bool Exec(const std::string& sql) {
        return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The first column of every row, as text; nullopt when the query fails.
    std::optional<std::vector<std::string>> Column(const std::string& sql) {
        if (!db_) {
            return std::nullopt;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return std::nullopt;
        }
        std::vector<std::string> rows;
        int rc = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            int bytes = sqlite3_column_bytes(st, 0);
            rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "", static_cast<std::size_t>(bytes));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            return std::nullopt;
        }
        return rows;
    }

    // A single integer result, or nullopt when there is no row or the query fails.
    std::optional<std::int64_t> Int(const std::string& sql) {
        auto rows = Column(sql);
        if (!rows || rows->empty()) {
            return std::nullopt;
        }
        return std::stoll(rows->front());
    }

private:
    sqlite3* db_ = nullptr;
};

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) {
        c = static_cast<char>(rng() & 0xff);
    }
    return s;
}

// Entries of dir whose names start with prefix.
inline std::vector<fs::path> Matching(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().filename().string().rfind(prefix, 0) == 0) {
            out.push_back(e.path());
        }
    }
    return out;
}

// True for "<8 digits>-<6 digits>" with an optional "-<n>": a stamp, never a companion's suffix.
inline bool IsStamp(const std::string& s) {
    auto digits = [&](std::size_t from, std::size_t count) {
        return s.size() >= from + count && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                                                       s.begin() + static_cast<std::ptrdiff_t>(from + count),
                                                       [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    if (!digits(0, 8) || s.size() < 15 || s[8] != '-' || !digits(9, 6)) {
        return false;
    }
    return s.size() == 15 || (s[15] == '-' && digits(16, s.size() - 16) && s.size() > 16);
}

// The main files moved aside as save.db.<tag>-<stamp>, without their companions.
inline std::vector<fs::path> AsideMains(const fs::path& dir, const std::string& tag) {
    const std::string prefix = "save.db." + tag + "-";
    std::vector<fs::path> out;
    for (const fs::path& p : Matching(dir, prefix)) {
        if (IsStamp(p.filename().string().substr(prefix.size()))) {
            out.push_back(p);
        }
    }
    return out;
}

// A save the module made in dir and closed cleanly, holding what fill wrote; false when it
// could not be made.
inline bool MakeSave(const fs::path& dir, const std::function<void(engine::SaveDatabase&)>& fill) {
    auto db = engine::SaveDatabase::Open(dir.string(), {}, nullptr);
    if (!db) {
        return false;
    }
    fill(*db);
    return db->EndFrame();
}

// Collects failed expectations where gtest's own macros cannot report (a child process).
class Checks {
public:
    void Expect(bool ok, const std::string& what) {
        if (!ok) {
            failures_ += what + "\n";
        }
    }
    const std::string& Failures() const { return failures_; }

private:
    std::string failures_;
};

// Outcome of RunUnprivileged.
struct Unprivileged {
    bool ran = false;      // false: could not drop to an ordinary user
    std::string failures;  // empty when every check passed
};

constexpr uid_t kNobody = 65534;

// Runs body as an ordinary user, so file permissions apply. Root bypasses them; when the tests
// run as root, body runs in a forked child that drops to nobody, and the folders given in
// `owned` are handed to that user first.
inline Unprivileged RunUnprivileged(const std::vector<fs::path>& owned, const std::function<std::string()>& body) {
    Unprivileged out;
    if (geteuid() != 0) {
        out.ran = true;
        out.failures = body();
        return out;
    }
    for (const fs::path& p : owned) {
        if (chown(p.c_str(), kNobody, kNobody) != 0) {
            return out;
        }
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return out;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return out;
    }
    if (pid == 0) {
        close(fds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(77);
        }
        std::string failures = body();
        std::size_t off = 0;
        while (off < failures.size()) {
            ssize_t n = write(fds[1], failures.data() + off, failures.size() - off);
            if (n <= 0) {
                break;
            }
            off += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        out.failures.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        return out;
    }
    out.ran = true;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.failures += "the unprivileged child died (status " + std::to_string(status) + ")\n";
    }
    return out;
}

}  // namespace persist_test
