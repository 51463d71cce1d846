// ImageTracker: finds printed cards in camera frames and follows them — the tracker's core,
// synchronous and single-threaded (TrackerWorker runs it off the main thread).
//
// Per frame (Process):
//   1. Targets being followed are tracked from the last frame by optical flow on points spread
//      over the card (pyramidal Lucas–Kanade, checked forwards and backwards), and a homography
//      fitted to the points that survived is verified (HomographyCheck).
//   2. Detection runs when a loaded target is not being followed (every frame while none is,
//      every few frames while others are) and every REDETECT_EVERY frames for the followed ones,
//      which corrects the drift that flow accumulates: ORB features of the frame are matched to
//      every target's (two nearest, ratio test), and each target with enough matches gets a RANSAC
//      homography, verified before it counts.
//   3. Found and lost with hysteresis: a target is found after FOUND_AFTER verified frames in a
//      row and lost after LOST_AFTER frames in a row without one (its pose holds meanwhile), so a
//      frame of blur or a passing hand does not make content blink.
//   4. Corners are smoothed with a 1€ filter per coordinate, and the pose comes from the smoothed
//      corners, the card's physical size and the frame's intrinsics (PlanarPose).
//
// Mirrored frames (a front camera shown as a mirror) are turned back before tracking; corners are
// reported in the frame as delivered, poses in the real camera's axes.
//
// Not thread-safe: one thread calls everything.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <opencv2/core.hpp>

#include "engine/ar/CameraFrame.h"
#include "engine/ar/DescriptorIndex.h"
#include "engine/ar/HomographyCheck.h"
#include "engine/ar/ImageTarget.h"
#include "engine/ar/OneEuroFilter.h"

namespace cv {
class Feature2D;
}  // namespace cv

namespace engine::ar {

struct TrackerOptions {
    int frameFeatures = 1500;    // ORB features per detection frame
    int detectionMaxSide = 800;  // frames are scaled down to this long side for detection
    float ratio = 0.8f;          // Lowe's ratio test
    int foundAfter = 2;          // verified frames in a row before a target counts as found
    int lostAfter = 4;           // frames in a row without one before it counts as lost
    int detectEveryWhileTracking = 3;
    int redetectEvery = 15;      // re-detection of followed targets against drift
    int trackPoints = 120;       // points followed per target
    HomographyLimits detection;  // limits for a detection
    HomographyLimits tracking{10, 0.5f, 0.003f, 6.0f, 0.08f};
    bool bSmooth = true;
    // OpenCV's threads, set by TrackerWorker before its thread starts (OpenCV's count is one for
    // the whole process; 0 leaves it as it is, by default a pool over every core). The pool
    // costs more CPU than it saves wall time on a tracker frame: see TrackerWorker.cpp.
    int openCvThreads = 1;
};

enum class TargetEvent { None, Found, Lost };

struct TargetResult {
    int target = -1;  // index as returned by AddTarget
    std::string name;
    bool bFound = false;                    // found (after hysteresis), its pose valid
    TargetEvent event = TargetEvent::None;  // what changed with this frame
    std::array<cv::Point2f, 4> corners{};   // in the frame: TL, TR, BR, BL of the picture
    glm::mat4 cameraFromTarget{1.0f};       // engine axes, see PlanarPose.h
    int inliers = 0;
    bool bMeasured = false;  // verified in this very frame (not held over)
};

struct TrackerFrameResult {
    std::uint64_t frameIndex = 0;
    double timestamp = 0.0;
    std::vector<TargetResult> targets;  // one per loaded target, in AddTarget order
    bool bDetected = false;             // detection ran on this frame
};

class ImageTracker {
public:
    explicit ImageTracker(TrackerOptions options = {});
    ~ImageTracker();
    ImageTracker(const ImageTracker&) = delete;
    ImageTracker& operator=(const ImageTracker&) = delete;

    // Loads a target; answers its index, or −1 for an invalid one. Indexes are never reused.
    int AddTarget(ImageTargetPtr target);
    // Unloads it; a found target reports Lost in the next result.
    bool RemoveTarget(int index);
    std::size_t TargetCount() const;

    TrackerFrameResult Process(const CameraFrame& frame);
    // Forgets every track (after a camera switch).
    void Reset();

    const TrackerOptions& Options() const { return _options; }

private:
    struct LookAlike {
        std::size_t track;  // index into _tracks
        cv::Mat picture;    // its picture at the other's likeness size
    };
    struct Track;

    void TrackByFlow(Track& track, const cv::Mat& grey);
    void Detect(const cv::Mat& grey, bool bIncludeFollowed);
    bool Accept(Track& track, const cv::Mat& homography, const cv::Mat& grey,
                const std::vector<cv::Point2f>& inliersOnTarget);
    bool Refine(Track& track, const cv::Mat& grey);
    void BuildTrainingSet();
    double Likeness(const Track& track, const cv::Mat& homography, const cv::Mat& grey) const;
    void Seed(Track& track, const cv::Mat& grey);
    void NoteSeeding(Track& track, cv::Size frame);
    void Report(Track& track, const CameraFrame& frame, bool bMirrored, TargetResult& out);

    TrackerOptions _options;
    cv::Ptr<cv::Feature2D> _detector;
    std::vector<std::unique_ptr<Track>> _tracks;
    struct TrainRow {
        std::size_t track;  // index into _tracks
        cv::Point2f point;  // on the target
        float angle;        // the feature's orientation on the target (degrees)
    };
    DescriptorIndex _index;
    std::vector<TrainRow> _trainRows;
    bool _bTrainDirty = true;
    int _nextIndex = 0;
    cv::Mat _previousGrey;
    std::uint64_t _frames = 0;
    std::uint64_t _lastDetection = 0;
};

}  // namespace engine::ar
