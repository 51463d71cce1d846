#include "engine/ar/TrackerWorker.h"

#include <opencv2/core/utility.hpp>

#include "engine/ar/PictureFile.h"
#include "engine/core/MainThreadQueue.h"

namespace engine::ar {

struct TrackerWorker::Command {
    enum class Kind { Add, Remove, Reset } kind = Kind::Add;
    int id = -1;
    std::string name;
    cv::Mat picture;
    std::string picturePath;
    float width = 0.0f, height = 0.0f;
    TargetHandler done;
};

// What the worker thread and the answers in the queue share with the main thread. The answers
// hold it by shared pointer and check `bAlive`, so an answer delivered after the worker was
// destroyed does nothing.
struct TrackerWorker::Shared {
    explicit Shared(TrackerOptions options) : tracker(options) {}
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Command> commands;
    std::optional<CameraFrame> pending;
    bool bStop = false;
    std::uint64_t dropped = 0;
    std::uint64_t tracked = 0;
    ImageTracker tracker;               // worker thread only
    std::vector<int> trackerIndexToId;  // worker thread only
    // Main thread only:
    bool bAlive = true;
    ResultHandler onResult;
};

TrackerWorker::TrackerWorker(MainThreadQueue& queue, TrackerOptions options)
    : _queue(queue), _shared(std::make_shared<Shared>(options)) {
    // The tracker is the app's one heavy user of OpenCV, so its need decides OpenCV's thread
    // count, which is one for the whole process: with one thread every call runs on the thread
    // that makes it, the tracker's on this worker. Set here on the main thread before the worker
    // starts, and only when it differs: OpenCV rebuilds its thread pool on every change, and a
    // change while another thread is inside an OpenCV call crashes. (Figures in docs/ar.md.)
    if (options.openCvThreads > 0 && cv::getNumThreads() != options.openCvThreads)
        cv::setNumThreads(options.openCvThreads);
    _thread = std::thread([this] { Loop(); });
}

TrackerWorker::~TrackerWorker() {
    {
        std::lock_guard lock(_shared->mutex);
        _shared->bStop = true;
    }
    _shared->wake.notify_all();
    _thread.join();
    _shared->bAlive = false;
}

int TrackerWorker::AddTarget(std::string name, cv::Mat picture, float width, float height,
                             TargetHandler loaded, std::string picturePath) {
    const int id = _nextId++;
    Command command;
    command.kind = Command::Kind::Add;
    command.id = id;
    command.name = std::move(name);
    command.picture = std::move(picture);
    command.picturePath = std::move(picturePath);
    command.width = width;
    command.height = height;
    command.done = std::move(loaded);
    {
        std::lock_guard lock(_shared->mutex);
        _shared->commands.push_back(std::move(command));
    }
    _shared->wake.notify_all();
    return id;
}

void TrackerWorker::RemoveTarget(int id, TargetHandler unloaded) {
    Command command;
    command.kind = Command::Kind::Remove;
    command.id = id;
    command.done = std::move(unloaded);
    {
        std::lock_guard lock(_shared->mutex);
        _shared->commands.push_back(std::move(command));
    }
    _shared->wake.notify_all();
}

void TrackerWorker::Reset() {
    {
        std::lock_guard lock(_shared->mutex);
        Command command;
        command.kind = Command::Kind::Reset;
        _shared->commands.push_back(std::move(command));
    }
    _shared->wake.notify_all();
}

void TrackerWorker::Submit(CameraFrame frame) {
    if (frame.Empty()) return;
    {
        std::lock_guard lock(_shared->mutex);
        if (_bPaused) {
            ++_shared->dropped;
            return;
        }
        if (_shared->pending) ++_shared->dropped;
        _shared->pending = std::move(frame);
    }
    _shared->wake.notify_all();
}

void TrackerWorker::SetPaused(bool paused) {
    std::lock_guard lock(_shared->mutex);
    _bPaused = paused;
    if (paused && _shared->pending) {
        _shared->pending.reset();
        ++_shared->dropped;
    }
}

void TrackerWorker::SetResultHandler(ResultHandler handler) {
    _shared->onResult = std::move(handler);
}

std::uint64_t TrackerWorker::DroppedFrames() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->dropped;
}

std::uint64_t TrackerWorker::TrackedFrames() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->tracked;
}

void TrackerWorker::Loop() {
    Shared& s = *_shared;
    std::shared_ptr<Shared> shared = _shared;
    while (true) {
        std::deque<Command> commands;
        std::optional<CameraFrame> frame;
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&] { return s.bStop || !s.commands.empty() || s.pending; });
            if (s.bStop) return;
            commands.swap(s.commands);
            frame.swap(s.pending);
        }
        for (Command& command : commands) {
            bool ok = false;
            if (command.kind == Command::Kind::Add) {
                if (command.picture.empty() && !command.picturePath.empty())
                    command.picture = ReadPicture(command.picturePath);
                auto target = std::make_shared<ImageTarget>(command.name, command.picture,
                                                            command.width, command.height);
                const int index = s.tracker.AddTarget(target);
                ok = index >= 0;
                if (ok) {
                    if (static_cast<int>(s.trackerIndexToId.size()) <= index)
                        s.trackerIndexToId.resize(index + 1, -1);
                    s.trackerIndexToId[index] = command.id;
                }
            } else if (command.kind == Command::Kind::Remove) {
                for (std::size_t i = 0; i < s.trackerIndexToId.size(); ++i) {
                    if (s.trackerIndexToId[i] != command.id) continue;
                    ok = s.tracker.RemoveTarget(static_cast<int>(i));
                    s.trackerIndexToId[i] = -1;
                }
            } else {
                s.tracker.Reset();
                continue;
            }
            if (command.done) {
                _queue.Post([shared, done = std::move(command.done), id = command.id, ok] {
                    if (shared->bAlive) done(id, ok);
                });
            }
        }
        if (!frame) continue;
        TrackerFrameResult result = s.tracker.Process(*frame);
        for (TargetResult& target : result.targets)
            target.target = s.trackerIndexToId[target.target];
        {
            std::lock_guard lock(s.mutex);
            ++s.tracked;
        }
        _queue.Post([shared, result = std::move(result)] {
            if (shared->bAlive && shared->onResult) shared->onResult(result);
        });
    }
}

}  // namespace engine::ar
