// Group commit for SQLite in WAL mode. The connections commit with synchronous=NORMAL (the WAL is
// written but not flushed), and a committed writer then waits here until one fdatasync of the WAL
// file has covered its commit. One flush covers every commit made before it started, so writers
// that arrive together share it, where synchronous=FULL flushes once per commit. An acknowledged
// write is as durable as with FULL: checkpoints in NORMAL mode flush the WAL before copying it and
// the database after.
//
// Threads: Committed() is called under the database's write lock; WaitDurable from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace orvella::detail {

class WalSync {
public:
    explicit WalSync(std::string walPath) : _walPath(std::move(walPath)) {}
    ~WalSync();
    WalSync(const WalSync&) = delete;
    WalSync& operator=(const WalSync&) = delete;

    // Numbers a commit that just finished; the ticket to wait for.
    std::uint64_t Committed();
    // Returns once the commit `ticket` is on disk; throws StorageError when the flush fails.
    void WaitDurable(std::uint64_t ticket);

private:
    bool Flush();  // fdatasync of the WAL file, reopened when SQLite has replaced it

    const std::string _walPath;
    std::mutex _mutex;
    std::condition_variable _done;
    std::uint64_t _committed = 0;  // guarded by _mutex
    std::uint64_t _durable = 0;
    bool _flushing = false;
    int _fd = -1;  // only the flushing thread touches it
};

}  // namespace orvella::detail
