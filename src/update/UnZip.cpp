/*
 * Runs one job at a time, an extraction or a hash, on a worker thread and brings its outcome back
 * to the main thread through a shared Job that Update polls. The worker uses copies of its inputs
 * and its own reference to the Job, so it never reads this object's members. Starting a job first
 * cancels and joins the previous worker, which can block the caller until that worker ends. A
 * successful extraction leaves the Job and waits in separate delay fields before it is reported.
 */
#include "src/update/UnZip.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "src/update/PackageChecksum.h"

namespace orvella {

using engine::Log;

// Joins the worker, because destroying a std::thread that is still joinable terminates the
// program.
UnZip::~UnZip() { stopWorker(); }

void UnZip::stopWorker() {
    if (_job) {
        // Set before the join, which would otherwise wait for the complete job.
        _job->progress.cancel.store(true);
    }
    if (_zipListener.joinable()) {
        _zipListener.join();
    }
    _job.reset();
}

void UnZip::Unzip(const std::string& zipFile, const std::string& targetFolder, Completion callback,
                  Progress progress, uint64_t declaredBytes) {
    stopWorker();
    // Also discards a success that was still waiting to be reported: its completion never runs and
    // its zip is not deleted.
    _laterZip = -1.0f;
    _laterCallback = nullptr;
    _resPath = zipFile;
    _zipPath = targetFolder;
    _callback = std::move(callback);
    _progress = std::move(progress);
    _job = std::make_shared<Job>();
    std::shared_ptr<Job> job = _job;
    unsigned threads = _threads;
    ZipLimits limits = _limits;
    // Set on a copy, so the size belongs to this job and the limits from SetLimits stay unchanged.
    limits.declaredBytes = declaredBytes;
    std::string target = targetFolder + "/";
    _zipListener = std::thread([job, zipFile, target, limits, threads] {
        ZipResult result = ExtractZip(zipFile, target, job->progress, limits, threads);
        // The result is stored before the flag is raised with release order. Update reads the flag
        // with acquire order, so once it sees the flag the result is visible too.
        job->nRes.store(static_cast<int>(result), std::memory_order_relaxed);
        job->isUnZip.store(true, std::memory_order_release);
    });
}

void UnZip::Verify(const std::string& zipFile, const std::string& expectedSha256,
                   Completion callback) {
    stopWorker();
    _laterZip = -1.0f;
    _laterCallback = nullptr;
    _resPath = zipFile;
    _zipPath.clear();
    _callback = std::move(callback);
    _progress = nullptr;
    _job = std::make_shared<Job>();
    _job->bVerify = true;
    std::shared_ptr<Job> job = _job;
    _zipListener = std::thread([job, zipFile, expectedSha256] {
        // A file that yields no digest counts as no match.
        const auto digest = FileSha256Hex(zipFile, &job->progress.cancel);
        const bool match = digest && *digest == expectedSha256;
        if (digest && !match) {
            Log::Warn("RESUPDATE: {} has SHA-256 {}, the server says {}", zipFile, *digest,
                      expectedSha256);
        }
        job->nRes.store(static_cast<int>(match ? ZipResult::Success : ZipResult::Unknown),
                        std::memory_order_relaxed);
        job->isUnZip.store(true, std::memory_order_release);
    });
}

void UnZip::Update(float deltaSeconds) {
    if (_laterZip >= 0.0f) {
        _laterZip -= deltaSeconds;
        if (_laterZip < 0.0f) {
            Completion done = std::move(_laterCallback);
            _laterCallback = nullptr;
            std::error_code ec;
            // The zip is gone before the completion runs, so the completion may start a new
            // download to the same path.
            std::filesystem::remove(_laterZipFile, ec);
            Log::Debug("解压成功...{}", _laterZipFile);
            if (done) {
                done(true);
            }
        }
    }
    if (!_job) {
        return;
    }
    if (_job->isUnZip.load(std::memory_order_acquire)) {
        int result = _job->nRes.load(std::memory_order_relaxed);
        int total = _job->progress.totalFiles.load();
        int done = _job->progress.filesDone.load();
        const bool bVerify = _job->bVerify;
        if (_zipListener.joinable()) {
            _zipListener.join();
        }
        // Cleared before any callback runs, because a Verify completion may call Unzip at once and
        // must find no job left.
        _job.reset();
        if (bVerify) {
            Completion callback = std::move(_callback);
            _callback = nullptr;
            if (callback) {
                callback(result == static_cast<int>(ZipResult::Success));
            }
            return;
        }
        Progress progress = std::move(_progress);
        _progress = nullptr;
        // The total stays 0 when no entries were counted, and the test avoids dividing by it.
        if (progress && total > 0) {
            progress(static_cast<float>(done) / static_cast<float>(total));
        }
        Completion callback = std::move(_callback);
        _callback = nullptr;
        if (!callback) {
            return;
        }
        if (result == static_cast<int>(ZipResult::Success)) {
            _laterZip = SUCCESS_DELAY_SECONDS;
            _laterCallback = std::move(callback);
            _laterZipFile = _resPath;
            return;
        }
        if (result == static_cast<int>(ZipResult::CannotOpen)) {
            Log::Error("解压失败！===》could not initialize zip archive");
        } else if (result == static_cast<int>(ZipResult::ExtractionFailed)) {
            Log::Error("解压失败！===》failed extraction");
        } else {
            Log::Error("解压失败！===》failed 未知原因");
        }
        callback(false);
        return;
    }
    // Still extracting: 30 of 120 entries reports 0.25.
    int total = _job->progress.totalFiles.load();
    if (_progress && total > 0) {
        _progress(static_cast<float>(_job->progress.filesDone.load()) / static_cast<float>(total));
    }
}

}  // namespace orvella
