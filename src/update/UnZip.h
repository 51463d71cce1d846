// UnZip: unpacks one resource package at a time off the main thread.
//
// Unzip() starts a worker that counts the archive's entries, extracts it safely (ZipExtractor)
// and stores the result before raising the done flag. The owner calls Update(deltaSeconds) once
// per frame on the main thread: it reports progress (files done / entries) and, once the flag is
// up, finishes: on success, 0.5 s later, the completion receives true and the zip file is
// deleted; on any failure (a refused archive included) the completion receives false at once.
//
// Verify() checks a downloaded zip against its SHA-256 on the same worker, before anything is
// unpacked; its completion runs on the frame the check ends, with no delay and no file deleted.
//
// A second Unzip() or Verify() before the first finishes replaces it: the first worker is
// cancelled and its completion never runs.
//
// Threads: every public call belongs to the main thread; the worker touches only the shared
// counters, the result and the flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "src/update/ZipExtractor.h"

namespace orvella {

class UnZip {
public:
    using Completion = std::function<void(bool)>;
    using Progress = std::function<void(float)>;

    static constexpr float SUCCESS_DELAY_SECONDS = 0.5f;

    UnZip() = default;
    ~UnZip();
    UnZip(const UnZip&) = delete;
    UnZip& operator=(const UnZip&) = delete;

    // declaredBytes: the package's size from its version file, which bounds the output (0: not
    // known, the zip file's size is used).
    void Unzip(const std::string& zipFile, const std::string& targetFolder, Completion callback,
               Progress progress = {}, uint64_t declaredBytes = 0);
    // expectedSha256: 64 lower-case hex digits. The completion receives whether the file matches.
    void Verify(const std::string& zipFile, const std::string& expectedSha256, Completion callback);
    void Update(float deltaSeconds);

    // Extraction threads for the next Unzip (0: every core).
    void SetThreads(unsigned threads) { _threads = threads; }
    void SetLimits(const ZipLimits& limits) { _limits = limits; }
    // Extracting, or waiting to report success.
    bool IsBusy() const { return _job != nullptr || _laterZip >= 0.0f; }
    bool IsUnpacking() const { return _job != nullptr; }

private:
    struct Job {
        ZipProgress progress;
        std::atomic<int> nRes{0};
        std::atomic<bool> isUnZip{false};
        bool bVerify = false;  // a checksum check, not an extraction
    };

    void stopWorker();

    std::string _zipPath;  // target folder
    std::string _resPath;  // zip file
    Completion _callback;
    Progress _progress;
    std::shared_ptr<Job> _job;
    std::thread _zipListener;
    unsigned _threads = 0;
    ZipLimits _limits;
    float _laterZip = -1.0f;  // seconds until the delayed success report, or < 0
    Completion _laterCallback;
    std::string _laterZipFile;
};

}  // namespace orvella
