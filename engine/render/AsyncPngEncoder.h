// AsyncPngEncoder: PNG encoding on a worker thread of its own, so a large picture (a captured
// screen rectangle) does not stall the frame. Results come back on the main thread through the
// engine's main-thread queue (phase 1 of a later frame), in the order the pictures were given.
//
// The picture is shared read-only with the worker: callers must not change it afterwards.
// Destroying the encoder finishes the picture being encoded, drops the rest and never calls a
// callback again (also not one already queued for the main thread).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {

class MainThreadQueue;

class AsyncPngEncoder {
public:
    // The file bytes, or empty when the picture could not be encoded (logged).
    using Done = std::function<void(std::vector<uint8_t> png)>;

    explicit AsyncPngEncoder(MainThreadQueue& mainThread);
    ~AsyncPngEncoder();
    AsyncPngEncoder(const AsyncPngEncoder&) = delete;
    AsyncPngEncoder& operator=(const AsyncPngEncoder&) = delete;

    void Encode(std::shared_ptr<const Texture> picture, Done done);

private:
    struct Job {
        std::shared_ptr<const Texture> picture;
        Done done;
    };
    void run();

    MainThreadQueue& _mainThread;
    // Read by the callbacks posted to the main thread: false once the encoder is gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _stop = false;
    std::thread _worker;
};

}  // namespace engine
