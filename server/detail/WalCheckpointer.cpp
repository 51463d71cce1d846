#include "server/detail/WalCheckpointer.h"

#include <chrono>

#include "server/SqlDatabase.h"

namespace orvella::detail {

WalCheckpointer::WalCheckpointer(const std::string& file, std::mutex& writeLock)
    : _writeLock(writeLock) {
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(_db);
        throw StorageError("cannot open the database for checkpoints");
    }
    sqlite3_busy_timeout(_db, 1000);
    // A connection that has run no statement has not opened the log, and SQLite's checkpoint on
    // it then does nothing at all (it reports -1 frames); reading the schema opens it.
    sqlite3_exec(_db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    _thread = std::thread([this] { Run(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
    sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close(_db);
}

void WalCheckpointer::AfterCommit(sqlite3* db, const char* schema, int frames) {
    if (frames >= HARD_FRAMES) {
        // The caller holds the write lock, so only readers are waited for (busy timeout).
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    } else if (frames >= WAKE_FRAMES) {
        {
            std::lock_guard lock(_mutex);
            _woken = true;
        }
        _wake.notify_one();
    }
}

void WalCheckpointer::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return _stop || _woken; });
        if (_stop) return;
        _woken = false;
        lock.unlock();
        Checkpoint();
        lock.lock();
    }
}

void WalCheckpointer::Checkpoint() {
    int logFrames = -1;
    sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, nullptr);
    if (logFrames < 0) {  // the log was not open on this connection: open it for the next round
        sqlite3_exec(_db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        return;
    }
    // A long log is cut whether or not the passive copy caught up with it: also a fully copied
    // log starts again at its beginning only when no reader still uses it.
    if (logFrames >= TRUNCATE_FRAMES) {
        // The write lock keeps this process's writers queued on the mutex rather than in
        // SQLite's sleeping retries while the log is copied and cut.
        std::lock_guard writers(_writeLock);
        sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
}

}  // namespace orvella::detail
