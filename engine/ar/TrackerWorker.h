// TrackerWorker: the tracker on a thread of its own. The main thread submits camera frames and
// loads or unloads targets; results and the loaded/unloaded answers come back through the
// engine's MainThreadQueue, so they arrive at phase 1 (input) of a frame, on the main thread.
//
// Frames: the newest submitted frame wins. While the tracker works on one frame, later ones
// replace each other and only the last is tracked next (DroppedFrames() counts the others), so a
// slow device shows fewer but current poses rather than falling behind the camera.
//
// Targets: AddTarget answers an id at once; the target is prepared (its features computed) and
// loaded on the worker, and `loaded(id, ok)` follows through the queue. RemoveTarget likewise
// answers `unloaded(id, ok)`. Results name targets by these ids.
//
// Destruction stops the thread (after the frame in progress) and drops answers not yet delivered.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/ar/ImageTracker.h"

namespace engine {
class MainThreadQueue;
}

namespace engine::ar {

class TrackerWorker {
public:
    using ResultHandler = std::function<void(const TrackerFrameResult&)>;
    using TargetHandler = std::function<void(int id, bool ok)>;

    TrackerWorker(MainThreadQueue& queue, TrackerOptions options = {});
    ~TrackerWorker();
    TrackerWorker(const TrackerWorker&) = delete;
    TrackerWorker& operator=(const TrackerWorker&) = delete;

    // Main thread. The picture is RGB or grey, or (when `picture` is empty) read from
    // `picturePath` on the worker; width and height in world units.
    int AddTarget(std::string name, cv::Mat picture, float width, float height,
                  TargetHandler loaded = {}, std::string picturePath = {});
    void RemoveTarget(int id, TargetHandler unloaded = {});
    void Submit(CameraFrame frame);
    // Forgets every track (a camera switch); takes effect before the next frame.
    void Reset();
    // While paused, submitted frames are dropped and nothing is tracked.
    void SetPaused(bool paused);
    bool IsPaused() const { return _bPaused; }

    // Called on the main thread with each frame's result.
    void SetResultHandler(ResultHandler handler);

    std::uint64_t DroppedFrames() const;
    std::uint64_t TrackedFrames() const;

private:
    struct Shared;
    struct Command;
    void Loop();

    MainThreadQueue& _queue;
    std::shared_ptr<Shared> _shared;
    std::thread _thread;
    int _nextId = 0;
    bool _bPaused = false;
};

}  // namespace engine::ar
