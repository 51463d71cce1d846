// Keeps SQLite's write-ahead log bounded while the server runs. Commits append to the log and
// only a checkpoint copies it into the database file; the log starts again from its beginning only
// once a checkpoint has copied all of it, and no checkpoint runs inside a commit here (writers
// would stall behind the copy and its flushes). So:
// - a thread of its own runs a passive checkpoint (it never blocks readers or writers) every half
//   second, or at once when a commit leaves WAKE_FRAMES frames in the log;
// - when the log still holds TRUNCATE_FRAMES after that (readers kept the copy from catching up,
//   or the log could not start again), it takes the write lock and truncates the log;
// - a writer whose commit leaves HARD_FRAMES truncates the log itself before it answers, so a
//   starved checkpoint thread cannot let the log grow without bound;
// - journal_size_limit trims a log that restarts after a burst.
// A frame is one database page (4 KiB) and its header.
//
// Threads: AfterCommit runs on a committing writer that holds the database's write lock.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace orvella::detail {

class WalCheckpointer {
public:
    static constexpr int WAKE_FRAMES = 1000;
    static constexpr int TRUNCATE_FRAMES = 4000;
    static constexpr int HARD_FRAMES = 8000;
    static constexpr std::int64_t JOURNAL_SIZE_LIMIT = 4 * 1024 * 1024;

    // `writeLock` is the lock every writer of this process holds while it commits.
    WalCheckpointer(const std::string& file, std::mutex& writeLock);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // After a commit on `db` left `frames` frames in the log.
    void AfterCommit(sqlite3* db, const char* schema, int frames);

private:
    void Run();
    void Checkpoint();

    std::mutex& _writeLock;
    sqlite3* _db = nullptr;  // only the thread uses it
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _woken = false;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace orvella::detail
