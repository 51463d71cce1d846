/*
 * Runs PNG encoding as a queue with one worker: Encode appends a job, and run takes jobs from the
 * front, encodes outside the lock and posts the results to the main-thread queue.
 */
#include "engine/render/AsyncPngEncoder.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/render/ImageEncoding.h"

namespace engine {

AsyncPngEncoder::AsyncPngEncoder(MainThreadQueue& mainThread)
    : _mainThread(mainThread), _worker([this] { run(); }) {}

AsyncPngEncoder::~AsyncPngEncoder() {
    *_alive = false;  // the main thread: queued callbacks see it before they run
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        _jobs.clear();
    }
    _wake.notify_all();
    // A picture in progress is still encoded and its callback posted, but that callback then finds
    // the flag false.
    _worker.join();
}

void AsyncPngEncoder::Encode(std::shared_ptr<const Texture> picture, Done done) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back({std::move(picture), std::move(done)});
    }
    _wake.notify_one();
}

void AsyncPngEncoder::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
            if (_stop) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        std::vector<uint8_t> png;
        // A null picture skips encoding; its callback still runs, with empty bytes.
        if (job.picture) png = EncodePng(*job.picture);
        // The copied pointer keeps the flag readable after the encoder is destroyed.
        std::shared_ptr<bool> alive = _alive;
        _mainThread.Post([alive, done = std::move(job.done), png = std::move(png)]() mutable {
            if (*alive && done) done(std::move(png));
        });
    }
}

}  // namespace engine
