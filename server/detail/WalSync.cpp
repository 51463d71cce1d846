#include "server/detail/WalSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/SqlDatabase.h"

namespace orvella::detail {

WalSync::~WalSync() {
    if (_fd >= 0) ::close(_fd);
}

std::uint64_t WalSync::Committed() {
    std::lock_guard lock(_mutex);
    return ++_committed;
}

bool WalSync::Flush() {
    // SQLite deletes the WAL when its last connection closes (another process may do that) and
    // makes a new one; a descriptor of the old file would flush nothing.
    struct stat byPath {
    }, byFd{};
    if (_fd >= 0 && (::stat(_walPath.c_str(), &byPath) != 0 || ::fstat(_fd, &byFd) != 0 ||
                     byPath.st_ino != byFd.st_ino || byPath.st_dev != byFd.st_dev)) {
        ::close(_fd);
        _fd = -1;
    }
    if (_fd < 0) _fd = ::open(_walPath.c_str(), O_RDONLY | O_CLOEXEC);
    return _fd >= 0 && ::fdatasync(_fd) == 0;
}

void WalSync::WaitDurable(std::uint64_t ticket) {
    std::unique_lock lock(_mutex);
    while (_durable < ticket) {
        if (_flushing) {
            _done.wait(lock);
            continue;
        }
        // This thread flushes for everyone who committed so far.
        _flushing = true;
        const std::uint64_t covered = _committed;
        lock.unlock();
        const bool ok = Flush();
        lock.lock();
        _flushing = false;
        if (ok && covered > _durable) _durable = covered;
        _done.notify_all();
        if (!ok) throw StorageError("flushing the database log to disk failed");
    }
}

}  // namespace orvella::detail
