// A SQLite file layer over the system's that can fail the way a full disk or a read-only file
// does, whoever runs the tests (root ignores file modes). Installed as the default layer for
// as long as an instance lives.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace persist_test {

// Puts a copy of SQLite's default file layer in front of the original, so connections opened
// without naming a layer go through it. Open places a small header before the system's own file
// object and hands SQLite a method table that forwards each call to that inner file. The two flags
// are static, so a test can flip them while connections are open: full is read at each write,
// readOnly when a database file is opened. SQLite keeps the address of the registered layer, so
// connections made through it must be closed before the instance goes away.
class FailingVfs {
public:
    // Every write fails as on a full disk.
    static inline std::atomic<bool> full{false};
    // The database file opens read-only, as a file without write permission does.
    static inline std::atomic<bool> readOnly{false};

    FailingVfs() {
        // Looked up before registering; afterwards the default would be this layer itself and Open
        // would call itself.
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        // SQLite allocates this many bytes per open file. If File takes 16 and the system's file
        // 120, it reserves 136, and Open splits that block in two.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "failing";
        // Open is handed just the layer pointer and finds the system's layer through this field.
        vfs_.pAppData = real_;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
        full = false;
        readOnly = false;
    }
    ~FailingVfs() {
        full = false;
        readOnly = false;
        // With this layer off the list, the system's one is the default again.
        sqlite3_vfs_unregister(&vfs_);
    }
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

private:
    struct File {
        // Must stay first: SQLite's file pointer is cast to File and back.
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // Log and journal files keep their flags. Dropping CREATE as well means a missing database
        // fails to open instead of being made.
        if (readOnly && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE)) {
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int rc = real->xOpen(real, name, f->real, flags, outFlags);
        if (rc != SQLITE_OK || !f->real->pMethods) {
            // A null table tells SQLite that there is nothing to close.
            file->pMethods = nullptr;
            return rc;
        }
        static const sqlite3_io_methods methods = Methods();
        file->pMethods = &methods;
        return rc;
    }

    static sqlite3_io_methods Methods() {
        sqlite3_io_methods m{};
        // Version 3 announces the shared-memory calls, which the write-ahead log needs, and the
        // fetch calls.
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xRead(Real(f), b, n, o);
        };
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            // Checked before anything reaches the disk, for database and log alike; reads, syncs
            // and truncation still go through.
            return full ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); };
        m.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); };
        m.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return Real(f)->pMethods->xFileControl(Real(f), op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
        m.xShmMap = [](sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
            return Real(f)->pMethods->xShmMap(Real(f), i, sz, ext, p);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
        };
        m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return Real(f)->pMethods->xFetch(Real(f), o, n, p);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), o, p);
        };
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace persist_test
