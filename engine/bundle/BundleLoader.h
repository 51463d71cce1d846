#pragma once
// Asynchronous bundle loads: reading the file, inflating and worker-safe decoding run on a pool of
// worker threads; completions run on the main thread.
//
// Ordering guarantees:
// - LoadAsync never runs its completion before it returns. Completions run only inside Pump()
//   (or, when a poster is set, wherever the poster delivers them on the main thread), so a load
//   started during a frame completes on a later frame.
// - Completions are delivered in the order the workers finish, not the order of the requests.
// - A missing, unreadable, corrupt or truncated file completes with none and logs why.
// - Destroying the loader waits for running reads and drops completions not yet delivered.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/bundle/AssetBundle.h"

namespace engine {

class BundleLoader {
public:
    using Completion = std::function<void(std::shared_ptr<AssetBundle>)>;
    // Hands a task to the main thread (the frame loop's queue of worker results).
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    explicit BundleLoader(int workerCount = 2,
                          const AssetDecoderRegistry* decoders = &DefaultAssetDecoders());
    ~BundleLoader();
    BundleLoader(const BundleLoader&) = delete;
    BundleLoader& operator=(const BundleLoader&) = delete;

    // Loads the file at path as bundle bundleName. Call from the main thread.
    void LoadAsync(std::string path, std::string bundleName, Completion done);

    // Delivers finished loads (main thread, once per frame). Answers how many completed.
    int Pump();
    // With a poster set, finished loads go to it instead of waiting for Pump().
    void SetMainThreadPoster(MainThreadPoster poster);

    // Loads queued or running on workers.
    int PendingCount() const;

private:
    struct Job {
        std::string path;
        std::string bundleName;
        Completion done;
    };
    struct Result {
        std::shared_ptr<AssetBundle> bundle;
        Completion done;
    };
    void workerMain();

    const AssetDecoderRegistry* _decoders;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    std::deque<Result> _results;
    MainThreadPoster _poster;
    int _running = 0;
    bool _bStopping = false;
    std::vector<std::thread> _workers;
    std::shared_ptr<bool> _alive;  // posted completions test it, so none runs after destruction
};

}  // namespace engine
