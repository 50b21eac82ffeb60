// A writer killed at random moments never loses a committed frame and never tears the file.
#include "PersistTestUtil.h"

#include "engine/persist/SaveDatabase.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using engine::OpenOptions;
using engine::SaveDatabase;
using persist_test::RawDb;
using persist_test::TempDir;
namespace fs = std::filesystem;

constexpr std::uint32_t kSeed = 20240611;
constexpr int kKills = 60;
constexpr int kDamaged = -1;  // the child found the save damaged at open
constexpr int kCommitFailed = -2;

bool Report(int fd, int value) {
    const char* p = reinterpret_cast<const char*>(&value);
    std::size_t off = 0;
    while (off < sizeof value) {
        ssize_t n = write(fd, p + off, sizeof value - off);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// The child: frames that advance a counter (and write a spread of other entries with it), each
// reported once EndFrame has committed it. Runs until killed.
[[noreturn]] void RunWriter(const std::string& dir, int fd) {
    signal(SIGPIPE, SIG_IGN);
    OpenOptions opts;
    opts.checkpointPages = 8;  // fold the log often, so kills land in checkpoints too
    std::string notice;
    auto db = SaveDatabase::Open(dir, opts, &notice);
    if (!db || !notice.empty()) {
        Report(fd, kDamaged);
        _exit(1);
    }
    int counter = db->LoadInt("counter", 0);
    for (int frame = 0; frame < 1000000; ++frame) {
        ++counter;
        db->SaveInt("counter", counter);
        for (int k = 0; k < 12; ++k) {
            db->SaveInt("filler" + std::to_string(k), counter * k);
        }
        db->SaveBool("odd", counter % 2 == 1);
        db->SetString("blob" + std::to_string(counter % 5), std::string(700, static_cast<char>('a' + counter % 26)));
        db->SetInt("counter", counter);
        db->SaveInt("counterMirror", counter);
        if (!db->EndFrame()) {
            Report(fd, kCommitFailed);
            _exit(1);
        }
        if (!Report(fd, counter)) {
            _exit(0);
        }
    }
    _exit(0);
}

// Reads reports until `want` arrived or the pipe closed; false on a long silence.
bool ReadReports(int fd, int want, int& last, int& received, bool& childFailed) {
    while (want < 0 || received < want) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, 30000);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return false;
        }
        int value = 0;
        ssize_t n = read(fd, &value, sizeof value);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return true;  // the child is gone
        }
        if (n != static_cast<ssize_t>(sizeof value)) {
            return true;  // cut off mid-report by the kill
        }
        if (value < 0) {
            childFailed = true;
            return true;
        }
        last = value;
        ++received;
    }
    return true;
}

TEST(SaveCrash, AKilledWriterLosesNoCommittedFrameAndNeverTearsTheFile) {
    TempDir tmp;
    const std::string dir = tmp.Str();
    std::mt19937 rng(kSeed);
    int lastReported = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(kSeed));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(dir, fds[1]);
        }
        close(fds[1]);

        // Kill after a random number of committed frames (none: during open) and a random
        // extra delay, so the kill lands anywhere in a frame, a commit or a checkpoint.
        const int framesFirst = static_cast<int>(rng() % 40);
        const auto extra = std::chrono::microseconds(rng() % 3000);
        int received = 0;
        bool childFailed = false;
        const bool timely = ReadReports(fds[0], framesFirst, lastReported, received, childFailed);
        std::this_thread::sleep_for(extra);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const bool drained = ReadReports(fds[0], -1, lastReported, received, childFailed);
        close(fds[0]);
        ASSERT_TRUE(timely && drained) << "the writer went silent";
        ASSERT_FALSE(childFailed) << "the writer found a damaged save or could not commit";

        RawDb raw((fs::path(dir) / "save.db").string());
        ASSERT_TRUE(raw.Ok());
        raw.KeepWalOnClose();  // leave the log for the next writer to recover, as after a crash
        ASSERT_EQ(raw.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        if (raw.Int("SELECT count(*) FROM sqlite_master WHERE name = 'save'").value_or(0) == 0) {
            ASSERT_EQ(lastReported, 0) << "tables gone after frames were committed";
            continue;
        }
        const int counter = static_cast<int>(raw.Int("SELECT value FROM save WHERE key = 'counter'").value_or(0));
        // A commit can land just before the kill and never be reported, but no later one.
        EXPECT_GE(counter, lastReported);
        EXPECT_LE(counter, lastReported + 1);
        // One frame's writes are all there or none is, across both key spaces.
        if (counter > 0) {
            EXPECT_EQ(raw.Int("SELECT value FROM save WHERE key = 'counterMirror'"), counter);
            EXPECT_EQ(raw.Int("SELECT value FROM settings WHERE key = 'counter'"), counter);
            EXPECT_EQ(raw.Int("SELECT value FROM save WHERE key = 'filler11'"), counter * 11);
        }
        lastReported = std::max(lastReported, counter);
    }
    EXPECT_GT(lastReported, kKills) << "the writer hardly ever got to commit";
    EXPECT_TRUE(persist_test::Matching(tmp.Path(), "save.db.corrupt").empty());
}

}  // namespace
