/*
 * Unpacks a zip archive into a folder in two passes. ExtractZip opens the archive, makes the
 * target folder and has Extraction::Scan judge the listed entries before Run writes any of them.
 * Run makes the listed folders, lets its threads draw files from one shared list through the
 * counter _next, and writes version.txt after the threads are joined. The threads also share
 * _failed: one that hits an error sets it, and the others stop at their next check. Scan has to
 * succeed before Run, because it fills the lists that Run reads without a lock.
 */
#include "src/update/ZipExtractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <zip.h>

#include "engine/core/Log.h"

namespace orvella {

namespace {

using engine::Log;

// Bytes asked for per read. extractFile tests cancel and _failed once per chunk, so this also sets
// how soon a large file stops.
constexpr size_t CHUNK = 64 * 1024;

// What Scan keeps of an entry for Run. The index finds it again in handles opened later, since
// relPath may differ from the name in the archive.
struct Entry {
    zip_uint64_t index = 0;
    std::string relPath;  // with "/" separators, no trailing "/"
    bool isDir = false;
    uint64_t size = 0;
    uint64_t compSize = 0;
};

// zip_discard closes without writing anything back, which suits handles opened read-only.
struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// Gives an empty handle on failure and drops the error code. Each worker calls this for itself,
// because one zip_t must not be used by two threads at once.
ZipHandle openZip(const std::filesystem::path& file) {
    int error = 0;
    return ZipHandle(zip_open(file.c_str(), ZIP_RDONLY, &error));
}

// The name a\b//./c/ becomes a/b/c, and ./ becomes an empty string. A ".." is left in place, so
// IsSafeEntryName has to run first.
std::string normalise(const std::string& name) {
    std::string out;
    size_t start = 0;
    std::string unified = name;
    std::replace(unified.begin(), unified.end(), '\\', '/');
    while (start <= unified.size()) {
        size_t end = unified.find('/', start);
        if (end == std::string::npos) {
            end = unified.size();
        }
        std::string part = unified.substr(start, end - start);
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

// write may take fewer bytes than asked: if 40000 of 65536 go out, the next round asks for the
// other 25536.
bool writeAll(int fd, const char* data, size_t size) {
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

class Extraction {
public:
    Extraction(const std::filesystem::path& zipFile, const std::filesystem::path& target,
               ZipProgress& progress, const ZipLimits& limits)
        : _zipFile(zipFile), _target(target), _progress(progress), _limits(limits) {}

    // Reads and checks the whole directory of the archive; nothing is written yet.
    ZipResult Scan(zip_t* zip) {
        zip_int64_t count = zip_get_num_entries(zip, 0);
        if (count < 0) {
            return ZipResult::CannotOpen;
        }
        if (static_cast<uint64_t>(count) > _limits.maxEntries) {
            Log::Warn("UNZIP: {} has {} entries, refused", _zipFile.string(), count);
            return ZipResult::ExtractionFailed;
        }
        // Folders and version.txt are counted too, so filesDone is raised for them as well; on
        // success it has grown by this number.
        _progress.totalFiles.store(static_cast<int>(count));
        uint64_t total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
                (st.valid & ZIP_STAT_NAME) == 0) {
                return ZipResult::ExtractionFailed;
            }
            std::string name = st.name;
            // Has to come before name.back(), which needs a non-empty name, and before normalise,
            // which would turn /x into a harmless-looking x.
            if (!IsSafeEntryName(name)) {
                Log::Warn("UNZIP: entry '{}' of {} would land outside the folder, refused", name,
                          _zipFile.string());
                return ZipResult::ExtractionFailed;
            }
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(i), 0, &opsys,
                                             &attributes);
            bool isDir = name.back() == '/' || name.back() == '\\';
            if (opsys == ZIP_OPSYS_UNIX) {
                // Unix archives keep the file mode in the upper 16 bits. Type 0 means none was
                // recorded, and then the trailing slash alone decides whether this is a folder.
                unsigned type = (attributes >> 16) & S_IFMT;
                if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                    Log::Warn("UNZIP: entry '{}' of {} is a link or device, refused", name,
                              _zipFile.string());
                    return ZipResult::ExtractionFailed;
                }
                isDir = isDir || type == S_IFDIR;
            }
            // No password is set here, so such an entry could not be read. Refusing it now keeps
            // Run from failing with some files already written.
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
                st.encryption_method != ZIP_EM_NONE) {
                Log::Warn("UNZIP: entry '{}' of {} is encrypted, refused", name, _zipFile.string());
                return ZipResult::ExtractionFailed;
            }
            Entry entry;
            entry.index = static_cast<zip_uint64_t>(i);
            entry.relPath = normalise(name);
            entry.isDir = isDir;
            entry.size = isDir ? 0 : st.size;
            entry.compSize = st.comp_size;
            if (!isDir && exceedsRatio(entry.size, entry.compSize)) {
                Log::Warn("UNZIP: entry '{}' of {} announces a {} to {} inflation, refused", name,
                          _zipFile.string(), entry.size, entry.compSize);
                return ZipResult::ExtractionFailed;
            }
            total += entry.size;
            if (total > _limits.maxTotalBytes) {
                Log::Warn("UNZIP: {} would inflate past {} bytes, refused", _zipFile.string(),
                          _limits.maxTotalBytes);
                return ZipResult::ExtractionFailed;
            }
            if (entry.relPath.empty()) {
                _progress.filesDone.fetch_add(1);  // the folder itself
                continue;
            }
            (isDir ? _dirs : _files).push_back(std::move(entry));
        }
        // Biggest files first keeps the threads busy to the end; the package's version file is
        // written last of all.
        std::stable_sort(_files.begin(), _files.end(),
                         [](const Entry& a, const Entry& b) { return a.size > b.size; });
        // The match is on the whole normalised path, so data/version.txt stays an ordinary file.
        // Erasing after the sort keeps the order of the rest.
        auto version = std::find_if(_files.begin(), _files.end(),
                                    [](const Entry& e) { return e.relPath == "version.txt"; });
        if (version != _files.end()) {
            _versionFile = *version;
            _files.erase(version);
        }
        return ZipResult::Success;
    }

    ZipResult Run(unsigned threads) {
        for (const Entry& dir : _dirs) {
            if (!makeDirs(dir.relPath)) {
                return ZipResult::ExtractionFailed;
            }
            _progress.filesDone.fetch_add(1);
        }
        // With 8 threads and 3 files this gives 3. With no files it gives 1, and that one finds
        // the list empty and returns.
        threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(_files.size())));
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            pool.emplace_back([this] { work(); });
        }
        // The calling thread works too, which is why the loop above starts at 1: for threads = 4
        // it starts three.
        work();
        for (auto& thread : pool) {
            thread.join();
        }
        // Read after the joins, so no worker can still change it. A cancel also arrives as a
        // failure, and the cancel flag tells the two apart.
        if (_failed.load()) {
            return _progress.cancel.load() ? ZipResult::Unknown : ZipResult::ExtractionFailed;
        }
        if (_versionFile) {
            // The workers closed their handles when they returned, so this file needs a new one.
            // At this point all of _files has been written.
            ZipHandle zip = openZip(_zipFile);
            if (!zip || !extractFile(zip.get(), *_versionFile)) {
                return ZipResult::ExtractionFailed;
            }
            _progress.filesDone.fetch_add(1);
        }
        return ZipResult::Success;
    }

private:
    // With the default limits, 300 MiB from 1 MiB is refused (300 > 250) and 200 MiB from 1 MiB
    // passes. Up to 1 MiB of output passes at any ratio, and a compressed size of 0 counts as 1.
    bool exceedsRatio(uint64_t inflated, uint64_t compressed) const {
        return inflated > _limits.ratioFloor &&
               static_cast<double>(inflated) >
                   _limits.maxRatio * static_cast<double>(std::max<uint64_t>(compressed, 1));
    }

    void work() {
        ZipHandle zip = openZip(_zipFile);
        if (!zip) {
            _failed.store(true);
            return;
        }
        while (!_failed.load() && !_progress.cancel.load()) {
            // fetch_add gives an index to one thread only. Indices past the end just stop a
            // worker: 3 files and 2 threads leave _next at 5.
            size_t next = _next.fetch_add(1);
            if (next >= _files.size()) {
                return;
            }
            if (!extractFile(zip.get(), _files[next])) {
                _failed.store(true);
                return;
            }
            _progress.filesDone.fetch_add(1);
        }
        // Cancel can end the loop without a failed extractFile, so it is recorded here for Run to
        // see.
        if (_progress.cancel.load()) {
            _failed.store(true);
        }
    }

    // Makes a/b/c one level at a time: a, then a/b, then a/b/c. The target itself must exist
    // already. The lock is there because workers may need the same parent folder at the same
    // moment.
    bool makeDirs(const std::string& relPath) {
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

    bool extractFile(zip_t* zip, const Entry& entry) {
        size_t slash = entry.relPath.rfind('/');
        if (slash != std::string::npos && !makeDirs(entry.relPath.substr(0, slash))) {
            return false;
        }
        std::filesystem::path path = _target / entry.relPath;
        // Opened before the output file, so an entry that cannot be read does not truncate a file
        // already on disk.
        zip_file_t* in = zip_fopen_index(zip, entry.index, 0);
        if (in == nullptr) {
            Log::Warn("UNZIP: cannot read '{}': {}", entry.relPath, zip_strerror(zip));
            return false;
        }
        // O_NOFOLLOW covers the last path component; the folders above it were checked by
        // makeDirs.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            zip_fclose(in);
            Log::Warn("UNZIP: cannot write {}", path.string());
            return false;
        }
        std::unique_ptr<char[]> buffer(new char[CHUNK]);
        uint64_t inflated = 0;
        bool ok = true;
        for (;;) {
            if (_failed.load() || _progress.cancel.load()) {
                ok = false;
                break;
            }
            // libzip compares the checksum at the end of the data and reports a mismatch as a
            // negative result, so the loop reads on until 0 even once the announced size is
            // reached.
            zip_int64_t n = zip_fread(in, buffer.get(), CHUNK);
            if (n < 0) {
                Log::Warn("UNZIP: '{}' is damaged: {}", entry.relPath, zip_file_strerror(in));
                ok = false;
                break;
            }
            if (n == 0) {
                break;
            }
            inflated += static_cast<uint64_t>(n);
            // Tested before the write, so the chunk that goes too far never reaches the disk.
            if (inflated > entry.size || exceedsRatio(inflated, entry.compSize)) {
                Log::Warn("UNZIP: '{}' inflates past its announced {} bytes, refused",
                          entry.relPath, entry.size);
                ok = false;
                break;
            }
            if (!writeAll(fd, buffer.get(), static_cast<size_t>(n))) {
                Log::Warn("UNZIP: write to {} failed", path.string());
                ok = false;
                break;
            }
        }
        if (ok && inflated != entry.size) {
            Log::Warn("UNZIP: '{}' gave {} of its announced {} bytes", entry.relPath, inflated,
                      entry.size);
            ok = false;
        }
        zip_fclose(in);
        // close stands first so that it runs even when ok is already false. Its result counts
        // because a delayed write error can surface here.
        ok = ::close(fd) == 0 && ok;
        return ok;
    }

    std::filesystem::path _zipFile;
    std::filesystem::path _target;
    // Owned by the caller, who can set cancel or read the counters from another thread during Run;
    // it has to outlive this object.
    ZipProgress& _progress;
    ZipLimits _limits;
    std::vector<Entry> _dirs;
    std::vector<Entry> _files;
    std::optional<Entry> _versionFile;
    std::atomic<size_t> _next{0};
    // Goes from false to true and is not reset, and neither is _next, so an Extraction serves for
    // one Run.
    std::atomic<bool> _failed{false};
    std::mutex _dirMutex;
};

}  // namespace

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
        // Compares a whole component: a/../b is refused, while a..b and ... pass.
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

ZipResult ExtractZip(const std::filesystem::path& zipFile, const std::filesystem::path& targetDir,
                     ZipProgress& progress, const ZipLimits& limits, unsigned threads) {
    ZipHandle zip = openZip(zipFile);
    if (!zip) {
        Log::Warn("UNZIP: {} is not a readable zip archive", zipFile.string());
        return ZipResult::CannotOpen;
    }
    std::error_code ec;
    // The error code is not read, because is_directory below answers both for a new folder and for
    // one that was there before.
    std::filesystem::create_directories(targetDir, ec);
    if (!std::filesystem::is_directory(targetDir)) {
        Log::Warn("UNZIP: cannot create {}", targetDir.string());
        return ZipResult::Unknown;
    }
    Extraction extraction(zipFile, targetDir, progress, limits);
    ZipResult scanned = extraction.Scan(zip.get());
    zip.reset();
    if (scanned != ZipResult::Success) {
        return scanned;
    }
    if (threads == 0) {
        // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of
        // 1.
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    return extraction.Run(threads);
}

}  // namespace orvella
