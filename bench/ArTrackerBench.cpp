// The image tracker's cost per frame on frames of the virtual camera filming a demo card:
//   Detection   every frame searched afresh (as while nothing is found), with 1, 5 or 20 targets
//   Tracking    a found card followed by optical flow as the camera glides (the periodic
//               re-detection against drift included), with 1 or 20 targets loaded
// at 640×480 and 1280×720, with OpenCV's threads as the tracker's worker sets them
// (TrackerOptions::openCvThreads). The "threads" sweep at 640×480 compares 1, 2 and 4 of OpenCV's
// threads and its default pool over every core ("threads" 0): wall time and the process's CPU
// time, which is what the tracker takes from the rest of the app. The frames are drawn before
// timing starts.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/desktop/VirtualCamera.h"

namespace {

using namespace engine::ar;

// 20 different pictures: the demo's six cards and fourteen cards of random confetti in the
// same style, as a large AR entry would load.
const std::vector<ImageTargetPtr>& Targets() {
    static const std::vector<ImageTargetPtr> targets = [] {
        std::vector<ImageTargetPtr> out;
        for (const auto& card : testing::DemoCards())
            out.push_back(
                std::make_shared<ImageTarget>(card.name, card.rgb, card.width, card.height));
        for (int i = 0; out.size() < 20; ++i)
            out.push_back(std::make_shared<ImageTarget>("confetti" + std::to_string(i),
                                                        testing::ConfettiCard(i), 2.5f, 1.66f));
        return out;
    }();
    return targets;
}

// 60 frames of the camera gliding over card 0 (it covers about a third of the frame).
const std::vector<CameraFrame>& Frames(int width, int height) {
    static std::map<int, std::vector<CameraFrame>> cache;
    auto& frames = cache[width];
    if (frames.empty()) {
        const VirtualCard card = testing::TableCard(0);
        VirtualCameraOptions options = testing::TableOptions(
            {card},
            {ShotOfCard(card, 3.0f, 25.0f, 0.0), ShotOfCard(card, 2.7f, 35.0f, 2.0, 20.0f)});
        options.width = width;
        options.height = height;
        VirtualCamera camera(options);
        camera.Open(0);
        for (int i = 0; i < 60; ++i) frames.push_back(camera.Grab());
    }
    return frames;
}

// OpenCV's threads for one benchmark: the count of its last argument (0: OpenCV's default pool),
// restored afterwards so that the runs do not leak into each other.
class OpenCvThreads {
public:
    explicit OpenCvThreads(std::int64_t count) : _before(cv::getNumThreads()) {
        cv::setNumThreads(count > 0 ? static_cast<int>(count) : -1);
    }
    ~OpenCvThreads() { cv::setNumThreads(_before); }
    OpenCvThreads(const OpenCvThreads&) = delete;
    OpenCvThreads& operator=(const OpenCvThreads&) = delete;

private:
    int _before;
};

void Detection(benchmark::State& state) {
    const OpenCvThreads threads(state.range(3));
    const auto& frames = Frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ImageTracker tracker;
    for (int i = 0; i < state.range(2); ++i) tracker.AddTarget(Targets()[i]);
    // The descriptor index over the targets is built with the first frame after loading, once
    // per target list: not part of a frame's cost.
    tracker.Process(frames.back());
    std::size_t next = 0;
    int found = 0;
    for (auto _ : state) {
        tracker.Reset();  // nothing followed: a full search
        const TrackerFrameResult r = tracker.Process(frames[next++ % frames.size()]);
        found += r.targets[0].bMeasured;
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

void Tracking(benchmark::State& state) {
    const OpenCvThreads threads(state.range(3));
    const auto& frames = Frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ImageTracker tracker;
    for (int i = 0; i < state.range(2); ++i) tracker.AddTarget(Targets()[i]);
    // Found before timing starts; then back and forth over the frames so the motion never jumps.
    for (int i = 0; i < 5; ++i) tracker.Process(frames[static_cast<std::size_t>(i)]);
    int step = 1, at = 4, followed = 0;
    std::uint64_t index = 5;
    for (auto _ : state) {
        if (at + step < 0 || at + step >= static_cast<int>(frames.size())) step = -step;
        at += step;
        CameraFrame frame = frames[static_cast<std::size_t>(at)];
        frame.index = index;
        frame.timestamp = static_cast<double>(index++) / 30.0;
        const TrackerFrameResult r = tracker.Process(frame);
        followed += r.targets[0].bFound;
    }
    state.counters["followed"] = benchmark::Counter(followed, benchmark::Counter::kAvgIterations);
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int> targetCounts) {
    const int threads = engine::ar::TrackerOptions{}.openCvThreads;
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 720}})
        for (int targets : targetCounts) b->Args({w, h, targets, threads});
    for (int targets : targetCounts)
        for (int sweep : {1, 2, 4, 0})
            if (sweep != threads) b->Args({640, 480, targets, sweep});
    b->ArgNames({"w", "h", "targets", "threads"})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

BENCHMARK(Detection)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, {1, 5, 20}); });
BENCHMARK(Tracking)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, {1, 20}); });

}  // namespace

BENCHMARK_MAIN();
