/*
 * Replaces files through a temporary sibling and a rename, and flushes folders or whole file
 * systems on request. Each descriptor sits in an Fd, so early exits close it too.
 */
#include "src/update/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace orvella {

using engine::Log;

namespace {

class Fd {
public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return _fd; }
    // Clears _fd first, so the destructor does not close the same number twice, and reports the
    // close error the destructor would drop.
    bool Close() {
        int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
    // For "config/version.txt" this is "config/.version.txt.part"; a rename needs both names on
    // one file system.
    std::filesystem::path temporary =
        path.parent_path() / ("." + path.filename().string() + ".part");
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    // The bytes must be on the disk before the rename, or a power cut could leave the new name on
    // incomplete content.
    bool ok = fd.get() >= 0 && writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    // Close stands before ok, so it runs after a failed write too.
    ok = fd.get() >= 0 && fd.Close() && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) {
        SyncFolder(path.parent_path());
        return true;
    }
    Log::Warn("FILES: cannot write {}", path.string());
    ::unlink(temporary.c_str());
    return false;
}

bool SyncFolder(const std::filesystem::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

void SyncFileSystem(const std::filesystem::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0) {
        ::sync();  // no syncfs for this folder: every file system then
    }
}

}  // namespace orvella
