/*
 * Unpacks a zip archive into a folder with several threads, using the version file as the mark of
 * a finished job: ExtractZip removes the old one first and Run writes the new one last. In
 * between, Scan judges the whole directory before any entry is written; then the workers claim
 * files through a shared counter and inflate them from one shared descriptor. The first failure or
 * a cancel raises a flag that the other workers poll. Files written up to then stay in the folder,
 * without a new version file.
 */
#include "src/update/ZipExtractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include <zlib.h>

#include "engine/core/Log.h"
#include "src/update/AtomicFile.h"
#include "src/update/ZipDirectory.h"

namespace orvella {

namespace {

using engine::Log;

// Size of each worker's input and output buffer, and so the most that is read, inflated or written
// between two looks at the stop flags.
constexpr size_t CHUNK = 64 * 1024;
constexpr const char* VERSION_FILE = "version.txt";
// A version file is one short line; anything longer is not one.
constexpr uint64_t MAX_VERSION_FILE_BYTES = 64 * 1024;
constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATE = 8;
constexpr uint8_t HOST_UNIX = 3;

// Owns a descriptor and closes it on destruction; copying is off because two owners would close
// the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return _fd; }
    // Closes early so that the caller sees the result. _fd is cleared first, so the destructor
    // does not close again; with nothing open it reports success.
    bool Close() {
        int fd = _fd;
        _fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int _fd;
};

// "a\b//./c/" → "a/b/c".
std::string normalise(const std::string& name) {
    std::string out;
    size_t start = 0;
    // The <= gives the part after a trailing separator a turn too; it is empty and dropped. When
    // no separator is left, end + 1 passes the size and ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        std::string_view part(name.data() + start, end - start);
        if (!part.empty() && part != ".") {
            if (!out.empty()) {
                out.push_back('/');
            }
            out += part;
        }
        start = end + 1;
    }
    return out;
}

// Paths in an order where equal paths (ASCII case aside) are neighbours and a path is followed
// at once by what lies inside it ("/" sorts before every other character).
int pathOrderChar(char c) {
    // In plain byte order "a.txt" would sort between "a" and "a/b", because '.' (46) comes before
    // '/' (47). With '/' as 0 the folder's content follows it directly, which checkClashes relies
    // on when it compares neighbours only.
    if (c == '/') return 0;
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + 32 : u;
}
int comparePaths(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = pathOrderChar(a[i]) - pathOrderChar(b[i]);
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
bool sameFoldedPath(const std::string& a, const std::string& b) { return comparePaths(a, b) == 0; }
// Whether `inner` lies inside the folder `outer` (ASCII case aside).
bool isInside(const std::string& inner, const std::string& outer) {
    // The separator test keeps "ab" out of the folder "a", while "A/b" is inside it. The size test
    // comes first, so the index is in range.
    return inner.size() > outer.size() && inner[outer.size()] == '/' &&
           sameFoldedPath(inner.substr(0, outer.size()), outer);
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// pread takes its offset as an argument, so the workers can read through one descriptor without
// disturbing each other.
bool readAt(int fd, uint64_t offset, unsigned char* out, size_t size) {
    while (size > 0) {
        ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (n <= 0) {
            return false;
        }
        out += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One worker's inflate state and buffers, reused for every entry it extracts.
struct Worker {
    // Negative window bits select raw deflate data, which is how zip stores it, without a zlib
    // header or trailer.
    Worker() { ok = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~Worker() {
        if (ok) inflateEnd(&z);
    }
    // zlib's internal state points back to its z_stream, so a copied or moved Worker would not
    // work.
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    z_stream z{};
    bool ok = false;
    std::vector<unsigned char> in = std::vector<unsigned char>(CHUNK);
    std::vector<unsigned char> out = std::vector<unsigned char>(CHUNK);
};

// One archive's extraction: Scan once, then Run if Scan succeeded. Scan fills _entries, _dirs,
// _files and _version, and they are only read after that, so the workers need no lock for them.
// What the workers change together is _next, _failed and the progress counters, all atomic, and
// the folders on disk, guarded by _dirMutex.
class Extraction {
public:
    Extraction(const std::filesystem::path& zipFile, const std::filesystem::path& target,
               ZipProgress& progress, const ZipLimits& limits, int zipFd)
        : _zipFile(zipFile), _target(target), _progress(progress), _limits(limits), _zipFd(zipFd) {}

    // Checks the whole directory of the archive; nothing is written yet.
    ZipResult Scan(std::vector<ZipDirEntry> entries, uint64_t zipBytes) {
        _entries = std::move(entries);
        // Counts every entry, with folders and the version file; filesDone grows by one for each
        // of them as it is dealt with.
        _progress.totalFiles.store(static_cast<int>(_entries.size()));
        uint64_t total = 0;
        std::vector<uint32_t> paths;
        for (uint32_t i = 0; i < _entries.size(); ++i) {
            ZipDirEntry& entry = _entries[i];
            const std::string& name = entry.name;
            if (!IsSafeEntryName(name)) {
                return refuse("entry '" + name + "' would land outside the folder");
            }
            // Has to be settled before normalise drops the trailing separator. back() is valid
            // because IsSafeEntryName refuses empty names.
            bool isDir = name.back() == '/' || name.back() == '\\';
            if (entry.hostSystem == HOST_UNIX) {
                // The upper 16 bits hold the Unix mode: 0xa1ff0000 gives 0120777, a symbolic link,
                // which is refused. Type 0 means that no type was recorded, so the name alone
                // decides.
                unsigned type = (entry.externalAttributes >> 16) & S_IFMT;
                if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                    return refuse("entry '" + name + "' is a link or device");
                }
                isDir = isDir || type == S_IFDIR;
            }
            if ((entry.flags & 1u) != 0) {
                return refuse("entry '" + name + "' is encrypted");
            }
            if (!isDir && entry.method != METHOD_STORED && entry.method != METHOD_DEFLATE) {
                return refuse("entry '" + name + "' uses compression method " +
                              std::to_string(entry.method));
            }
            if (isDir) {
                // A folder is never inflated, so a size announced for it must not count towards
                // the total.
                entry.size = 0;
            } else if (exceedsRatio(entry.size, entry.compSize)) {
                return refuse("entry '" + name + "' announces a " + std::to_string(entry.size) +
                              " to " + std::to_string(entry.compSize) + " inflation");
            }
            total += entry.size;
            if (total > _limits.maxTotalBytes) {
                return refuse("it would inflate past " + std::to_string(_limits.maxTotalBytes) +
                              " bytes");
            }
            // Changes what the reference name shows as well, so messages that quote the stored
            // name have to come before this line.
            entry.name = normalise(name);  // from here on the path inside the folder
            // Names such as "./" stand for the target folder itself, for which there is nothing to
            // create.
            if (entry.name.empty()) {
                _progress.filesDone.fetch_add(1);  // the folder itself
                continue;
            }
            (isDir ? _dirs : _files).push_back(i);
            paths.push_back(i);
        }
        // Takes the list by value because it sorts it. _dirs has to be complete by now, since
        // isDirEntry searches it.
        if (ZipResult clash = checkClashes(std::move(paths)); clash != ZipResult::Success) {
            return clash;
        }
        if (ZipResult budget = checkBudget(total, zipBytes); budget != ZipResult::Success) {
            return budget;
        }
        // Biggest files first keeps the threads busy to the end; the package's version file is
        // written last of all.
        std::stable_sort(_files.begin(), _files.end(), [this](uint32_t a, uint32_t b) {
            return _entries[a].size > _entries[b].size;
        });
        // Only a file at the top of the folder matches; "data/version.txt" is unpacked like any
        // other file. Erasing it from _files keeps the workers from writing it early.
        auto version = std::find_if(_files.begin(), _files.end(), [this](uint32_t i) {
            return _entries[i].name == VERSION_FILE;
        });
        if (version != _files.end()) {
            // The version file is inflated into memory, so its size is limited here; inflateEntry
            // then holds it to the announced size.
            if (_entries[*version].size > MAX_VERSION_FILE_BYTES) {
                return refuse("its version file has " + std::to_string(_entries[*version].size) +
                              " bytes");
            }
            _version = *version;
            _files.erase(version);
        }
        return ZipResult::Success;
    }

    ZipResult Run(unsigned threads) {
        // Folders are made before any worker starts, so that empty ones exist too. Parents of
        // files that have no entry of their own are made later by extractFile.
        for (uint32_t dir : _dirs) {
            if (!makeDirs(_entries[dir].name)) {
                return ZipResult::ExtractionFailed;
            }
            _progress.filesDone.fetch_add(1);
        }
        // No more threads than files, but at least one. The calling thread works as well, so the
        // loop below starts at 1: four threads mean three in the pool.
        threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(_files.size())));
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            pool.emplace_back([this] { work(); });
        }
        work();
        // All workers must be done before _failed is judged and before the version file is
        // written.
        for (auto& thread : pool) {
            thread.join();
        }
        if (_failed.load()) {
            // Workers raise _failed for a cancel as well, so the cancel flag decides which of the
            // two results is reported.
            return _progress.cancel.load() ? ZipResult::Unknown : ZipResult::ExtractionFailed;
        }
        if (_version) {
            return writeVersionFile(_entries[*_version]);
        }
        return ZipResult::Success;
    }

private:
    ZipResult refuse(const std::string& why) const {
        Log::Warn("UNZIP: {} refused: {}", _zipFile.string(), why);
        return ZipResult::ExtractionFailed;
    }

    bool exceedsRatio(uint64_t inflated, uint64_t compressed) const {
        // Small outputs may have any ratio, since short runs of equal bytes shrink a lot. Above
        // the floor, with a maxRatio of 100 for example, 50 KB may become at most 5000 KB. An
        // empty input counts as one byte, so inflating from nothing is caught as well.
        return inflated > _limits.ratioFloor &&
               static_cast<double>(inflated) >
                   _limits.maxRatio * static_cast<double>(std::max<uint64_t>(compressed, 1));
    }

    // Two entries for one path, or a file where a folder must be, would be written into each
    // other by two threads at once.
    ZipResult checkClashes(std::vector<uint32_t> paths) const {
        std::sort(paths.begin(), paths.end(), [this](uint32_t a, uint32_t b) {
            return comparePaths(_entries[a].name, _entries[b].name) < 0;
        });
        for (size_t k = 1; k < paths.size(); ++k) {
            const std::string& before = _entries[paths[k - 1]].name;
            const std::string& after = _entries[paths[k]].name;
            const bool beforeIsDir = isDirEntry(paths[k - 1]);
            const bool afterIsDir = isDirEntry(paths[k]);
            // Two entries for one folder are harmless, as makeDirs accepts a folder that is
            // already there. Letter case is ignored because some file systems treat "A.png" and
            // "a.png" as one file.
            if (sameFoldedPath(before, after) && !(beforeIsDir && afterIsDir)) {
                return refuse("two entries for '" + after + "'");
            }
            if (!beforeIsDir && isInside(after, before)) {
                return refuse("'" + after + "' needs a folder where the file '" + before + "' is");
            }
        }
        return ZipResult::Success;
    }

    bool isDirEntry(uint32_t index) const {
        // Works only because Scan adds the indices in ascending order; _dirs must not be sorted in
        // another way.
        return std::binary_search(_dirs.begin(), _dirs.end(), index);
    }

    // The output must fit the package's declared size with a margin and the free disk space.
    ZipResult checkBudget(uint64_t total, uint64_t zipBytes) const {
        // The smaller of the declared size and the real one counts, and a declared size of 0 means
        // none is known. For example, 10 MB declared for a 12 MB file, with a factor of 4 and a
        // floor of 1 MB, allows 41 MB.
        const uint64_t basis =
            _limits.declaredBytes > 0 ? std::min(_limits.declaredBytes, zipBytes) : zipBytes;
        const uint64_t budget =
            std::min(_limits.maxTotalBytes, basis * _limits.outputFactor + _limits.outputFloor);
        if (total > budget) {
            return refuse("its " + std::to_string(total) + " bytes exceed the " +
                          std::to_string(budget) + " a package of " + std::to_string(basis) +
                          " bytes may unpack to");
        }
        std::optional<uint64_t> free =
            _limits.freeSpace ? _limits.freeSpace(_target) : std::nullopt;
        // Without a figure for the free space the check is left out instead of failing the
        // archive.
        if (!free || total + _limits.keepFree <= *free) {
            return ZipResult::Success;
        }
        // Files the archive overwrites give their room back.
        uint64_t room = *free;
        // Costs one lstat per file, so it runs only when the plain free space is too small.
        for (uint32_t i : _files) {
            struct stat st {};
            if (::lstat((_target / _entries[i].name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                room += static_cast<uint64_t>(st.st_size);
            }
        }
        if (total + _limits.keepFree > room) {
            return refuse("its " + std::to_string(total) + " bytes do not fit the " +
                          std::to_string(room) + " bytes free on the disk");
        }
        return ZipResult::Success;
    }

    void work() {
        Worker worker;
        if (!worker.ok) {
            _failed.store(true);
            return;
        }
        while (!_failed.load() && !_progress.cancel.load()) {
            // fetch_add hands each index to exactly one worker. The counter may run past the end,
            // once per worker, which the next test catches.
            size_t next = _next.fetch_add(1);
            if (next >= _files.size()) {
                return;
            }
            if (!extractFile(worker, _entries[_files[next]])) {
                // Makes the other workers stop at their next chunk instead of finishing the
                // archive.
                _failed.store(true);
                return;
            }
            _progress.filesDone.fetch_add(1);
        }
        // A cancel ends the loop without an error of its own, so it is recorded here; otherwise
        // Run would go on to write the version file.
        if (_progress.cancel.load()) {
            _failed.store(true);
        }
    }

    bool makeDirs(const std::string& relPath) {
        // Held for the whole walk, so two workers that need the same new folder do not run between
        // each other's lstat and mkdir.
        std::lock_guard<std::mutex> lock(_dirMutex);
        std::filesystem::path path = _target;
        size_t start = 0;
        while (start < relPath.size()) {
            size_t end = relPath.find('/', start);
            if (end == std::string::npos) {
                end = relPath.size();
            }
            path /= relPath.substr(start, end - start);
            struct stat st {};
            // lstat looks at the entry itself, so a link counts as an obstacle even when it leads
            // to a folder.
            if (::lstat(path.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) {  // a link planted on disk is not followed either
                    Log::Warn("UNZIP: {} is in the way of a folder", path.string());
                    return false;
                }
            } else if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
                Log::Warn("UNZIP: cannot create {}", path.string());
                return false;
            }
            start = end + 1;
        }
        return true;
    }

    bool extractFile(Worker& worker, const ZipDirEntry& entry) {
        size_t slash = entry.name.rfind('/');
        if (slash != std::string::npos && !makeDirs(entry.name.substr(0, slash))) {
            return false;
        }
        std::filesystem::path path = _target / entry.name;
        // O_NOFOLLOW makes the open fail if the last part of the path is a link; the parts above
        // it were checked by makeDirs. An existing file is emptied and overwritten.
        Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.get() < 0) {
            Log::Warn("UNZIP: cannot write {}", path.string());
            return false;
        }
        bool ok = inflateEntry(worker, entry, [&](const unsigned char* data, size_t size) {
            if (writeAll(fd.get(), data, size)) return true;
            Log::Warn("UNZIP: write to {} failed", path.string());
            return false;
        });
        // Close comes first so that it runs even after a failed entry, and because some write
        // errors show up only there.
        return fd.Close() && ok;
    }

    // Streams an entry's data through `sink` in chunks, checking its size and checksum.
    template <typename Sink>
    bool inflateEntry(Worker& worker, const ZipDirEntry& entry, Sink&& sink) {
        if (entry.method == METHOD_STORED && entry.compSize != entry.size) {
            Log::Warn("UNZIP: '{}' is stored with {} bytes but announces {}", entry.name,
                      entry.compSize, entry.size);
            return false;
        }
        z_stream& z = worker.z;
        // Clears what the worker's previous entry left in the zlib state; avail_in is reset by
        // hand because inflateReset leaves the input fields alone.
        if (inflateReset(&z) != Z_OK) {
            return false;
        }
        z.avail_in = 0;
        uint64_t readPos = entry.dataOffset;
        uint64_t compLeft = entry.compSize;
        uint64_t inflated = 0;
        uLong crc = crc32(0, nullptr, 0);
        for (;;) {
            if (_failed.load() || _progress.cancel.load()) {
                return false;
            }
            // New input is read only when the old is used up, since it goes to the start of the
            // same buffer. A stored entry of 150000 bytes arrives as 65536, 65536 and 18928.
            if (z.avail_in == 0 && compLeft > 0) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(CHUNK, compLeft));
                if (!readAt(_zipFd, readPos, worker.in.data(), n)) {
                    Log::Warn("UNZIP: cannot read '{}'", entry.name);
                    return false;
                }
                readPos += n;
                compLeft -= n;
                z.next_in = worker.in.data();
                z.avail_in = static_cast<uInt>(n);
            }
            const unsigned char* produced = nullptr;
            size_t producedSize = 0;
            bool finished = false;
            if (entry.method == METHOD_STORED) {
                // Stored data goes from the input buffer straight to the sink. An empty entry
                // finishes in the first round with no bytes.
                produced = z.next_in;
                producedSize = z.avail_in;
                z.avail_in = 0;
                finished = compLeft == 0;
            } else {
                z.next_out = worker.out.data();
                z.avail_out = static_cast<uInt>(CHUNK);
                int rc = inflate(&z, Z_NO_FLUSH);
                produced = worker.out.data();
                producedSize = CHUNK - z.avail_out;
                finished = rc == Z_STREAM_END;
                // Z_BUF_ERROR means that zlib could make no progress. That is fine while
                // compressed bytes are still to be read; with none left the stream is cut short
                // and counts as damaged.
                const bool needsInput = rc == Z_BUF_ERROR && z.avail_in == 0 && compLeft > 0;
                if (rc != Z_OK && !finished && !needsInput) {
                    Log::Warn("UNZIP: '{}' is damaged", entry.name);
                    return false;
                }
            }
            inflated += producedSize;
            // Checked before the sink sees the chunk, so no more than the announced size is ever
            // written. With 100000 bytes announced, a second full chunk would make 131072 and is
            // refused.
            if (inflated > entry.size || exceedsRatio(inflated, entry.compSize)) {
                Log::Warn("UNZIP: '{}' inflates past its announced {} bytes, refused", entry.name,
                          entry.size);
                return false;
            }
            if (producedSize > 0) {
                crc = crc32(crc, produced, static_cast<uInt>(producedSize));
                if (!sink(produced, producedSize)) {
                    return false;
                }
            }
            if (finished) {
                break;
            }
        }
        if (inflated != entry.size) {
            Log::Warn("UNZIP: '{}' gave {} of its announced {} bytes", entry.name, inflated,
                      entry.size);
            return false;
        }
        // The checksum is known only at the end, when the data is already with the sink, so a bad
        // entry fails the extraction but its file stays on disk.
        if (crc != entry.crc) {
            Log::Warn("UNZIP: '{}' fails its checksum", entry.name);
            return false;
        }
        return true;
    }

    // Last of all: everything else is on the disk before the mark of a complete package is.
    ZipResult writeVersionFile(const ZipDirEntry& entry) {
        // Runs on the calling thread after the workers are joined; their buffers are gone by then,
        // so it needs a Worker of its own.
        Worker worker;
        std::string content;
        if (!worker.ok || !inflateEntry(worker, entry, [&](const unsigned char* data, size_t n) {
                content.append(reinterpret_cast<const char*>(data), n);
                return true;
            })) {
            return ZipResult::ExtractionFailed;
        }
        if (_limits.bSync) {
            SyncFileSystem(_target);
        }
        // Reached only after the content passed its size and checksum tests, so a bad version file
        // does not replace anything.
        if (!WriteFileAtomically(_target / VERSION_FILE, content)) {
            return ZipResult::ExtractionFailed;
        }
        _progress.filesDone.fetch_add(1);
        return ZipResult::Success;
    }

    std::filesystem::path _zipFile;
    std::filesystem::path _target;
    ZipProgress& _progress;
    const ZipLimits& _limits;
    int _zipFd;
    std::vector<ZipDirEntry> _entries;
    std::vector<uint32_t> _dirs;   // indices into _entries, ascending
    std::vector<uint32_t> _files;  // indices into _entries
    std::optional<uint32_t> _version;
    // Position in _files, not in _entries, of the next file to claim.
    std::atomic<size_t> _next{0};
    std::atomic<bool> _failed{false};
    std::mutex _dirMutex;
};

}  // namespace

std::optional<uint64_t> FreeBytesAt(const std::filesystem::path& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    // f_bavail leaves out blocks reserved for the superuser and is counted in units of f_frsize:
    // 1000 blocks of 4096 bytes are 4096000 bytes.
    return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

// Judges the name as stored, before normalise. Both kinds of slash separate parts, so "a\..\b" is
// refused like "a/../b", while "a..b" passes because only a whole part of two dots counts. Drive
// forms such as "C:x" are refused as well.
bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) {
        return false;
    }
    if (name[0] == '/' || name[0] == '\\') {
        return false;
    }
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

ZipResult ExtractZip(const std::filesystem::path& zipFile, const std::filesystem::path& targetDir,
                     ZipProgress& progress, const ZipLimits& limits, unsigned threads) {
    // From here until the very end the folder is no complete package.
    std::error_code ec;
    // Comes even before the archive is opened, so a file that turns out not to be a zip also
    // leaves the folder without its version file.
    if (std::filesystem::remove(targetDir / VERSION_FILE, ec)) {
        SyncFolder(targetDir);
    }
    Fd zipFd(::open(zipFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (zipFd.get() < 0) {
        Log::Warn("UNZIP: {} is not a readable zip archive", zipFile.string());
        return ZipResult::CannotOpen;
    }
    ZipDirectory directory = ReadZipDirectory(zipFd.get(), limits.maxEntries);
    if (directory.status == ZipDirectory::Status::NotAZip) {
        Log::Warn("UNZIP: {} is not a readable zip archive: {}", zipFile.string(),
                  directory.reason);
        return ZipResult::CannotOpen;
    }
    // The error code is not looked at, because the test below settles both cases: the folder was
    // there already or has just been made.
    std::filesystem::create_directories(targetDir, ec);
    if (!std::filesystem::is_directory(targetDir)) {
        Log::Warn("UNZIP: cannot create {}", targetDir.string());
        return ZipResult::Unknown;
    }
    // Kept apart from NotAZip above: a readable archive that breaks a rule gives ExtractionFailed,
    // an unreadable one CannotOpen.
    if (directory.status != ZipDirectory::Status::Ok) {
        Log::Warn("UNZIP: {} refused: {}", zipFile.string(), directory.reason);
        return ZipResult::ExtractionFailed;
    }
    struct stat st {};
    // If the size cannot be read, 0 is used, and checkBudget then allows no more than the fixed
    // floor.
    const uint64_t zipBytes =
        ::fstat(zipFd.get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // Keeps references to progress and limits and borrows the descriptor; all three outlive it
    // because Run joins its threads before it returns.
    Extraction extraction(zipFile, targetDir, progress, limits, zipFd.get());
    ZipResult scanned = extraction.Scan(std::move(directory.entries), zipBytes);
    if (scanned != ZipResult::Success) {
        return scanned;
    }
    if (threads == 0) {
        // hardware_concurrency may return 0 when the number is unknown, so one thread is the
        // minimum.
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    return extraction.Run(threads);
}

}  // namespace orvella
