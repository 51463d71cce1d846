/*
 * Runs bundle reads on a fixed pool of threads. LoadAsync queues a job, a worker takes the oldest
 * one and reads it outside the lock, and the outcome goes to the poster if one is set, otherwise
 * to the result queue that Pump empties. One mutex guards the queues, the running count, the
 * poster and the stop flag.
 */
#include "engine/bundle/BundleLoader.h"

#include "engine/bundle/BundleReader.h"
#include "engine/bundle/detail/BundleLog.h"

namespace engine {

BundleLoader::BundleLoader(int workerCount, const AssetDecoderRegistry* decoders)
    : _decoders(decoders), _alive(std::make_shared<bool>(true)) {
    // Without any worker, queued jobs would never complete.
    if (workerCount < 1) workerCount = 1;
    // Threads start in the constructor body, once the members they use are built.
    for (int i = 0; i < workerCount; ++i) _workers.emplace_back([this] { workerMain(); });
}

BundleLoader::~BundleLoader() {
    {
        std::lock_guard lock(_mutex);
        _bStopping = true;
        _jobs.clear();
        *_alive = false;
    }
    _wake.notify_all();
    // Workers use this object's members, so each must have left workerMain before those are
    // destroyed.
    for (std::thread& t : _workers) t.join();
}

void BundleLoader::LoadAsync(std::string path, std::string bundleName, Completion done) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(Job{std::move(path), std::move(bundleName), std::move(done)});
    }
    _wake.notify_one();
}

void BundleLoader::SetMainThreadPoster(MainThreadPoster poster) {
    std::lock_guard lock(_mutex);
    _poster = std::move(poster);
}

int BundleLoader::PendingCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_jobs.size()) + _running;
}

int BundleLoader::Pump() {
    std::deque<Result> ready;
    {
        std::lock_guard lock(_mutex);
        // Completions run after the lock is released, so one may call LoadAsync without
        // deadlocking; results arriving meanwhile wait for the next Pump().
        ready.swap(_results);
    }
    for (Result& r : ready) {
        if (r.done) r.done(std::move(r.bundle));
    }
    return static_cast<int>(ready.size());
}

void BundleLoader::workerMain() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _bStopping || !_jobs.empty(); });
            if (_bStopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
            // Counted under the same lock as the pop, so PendingCount() cannot miss a job between
            // queue and worker.
            ++_running;
        }
        std::shared_ptr<AssetBundle> bundle;
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        if (!ReadFileBytes(job.path, *bytes)) {
            BUNDLE_LOG_ERROR("cannot read bundle file {}", job.path);
        } else {
            std::string err;
            bundle = ReadBundle(std::move(bytes), job.bundleName, _decoders, &err);
            if (!bundle) BUNDLE_LOG_ERROR("cannot open bundle {}: {}", job.path, err);
        }
        // The job counts as pending until its completion is posted or queued, so a caller who
        // sees PendingCount() reach 0 finds every completion delivered or waiting.
        std::unique_lock lock(_mutex);
        if (_poster) {
            // Copied so that the poster can be called unlocked, even if it is replaced meanwhile.
            MainThreadPoster poster = _poster;
            std::weak_ptr<bool> alive = _alive;
            lock.unlock();
            poster([alive, done = std::move(job.done), bundle = std::move(bundle)]() mutable {
                auto a = alive.lock();
                if (a && *a && done) done(std::move(bundle));
            });
            lock.lock();
        } else {
            _results.push_back(Result{std::move(bundle), std::move(job.done)});
        }
        --_running;
    }
}

}  // namespace engine
