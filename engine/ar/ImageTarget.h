// ImageTarget: a printed picture the tracker looks for, prepared once — its features and
// descriptors on a working copy of the picture — with its name and its physical size.
//
// Target pixels: coordinates on the working copy (x right, y down, pixel centres on whole
// numbers), whose long side is WORKING_SIDE. The picture's outer edges lie half a pixel outside
// the outermost centres.
//
// Trackability: how well a picture can be found and followed — enough distinct features, spread
// over the whole picture rather than bunched in one corner (a picture whose features sit in one
// spot loses its pose as soon as that spot is covered or blurred).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

namespace engine::ar {

struct Trackability {
    enum class Verdict { Good, Weak, Untrackable };
    int features = 0;     // distinct features found on the working copy
    float spread = 0.0f;  // share of the picture's 8×8 grid cells holding features, 0..1
    // Features of the card seen small — its copy at half and at a quarter of the working size,
    // blurred as a camera does — that still find their spot of the card past Lowe's ratio. Fine
    // texture (tiny confetti, hatching, small print) melts there. Set by RateTrackability only.
    int halfFeatures = 0;
    int quarterFeatures = 0;
    float score = 0.0f;  // 0..100
    Verdict verdict = Verdict::Untrackable;
    std::string reason;  // why it is weak or untrackable, empty when good
};

const char* VerdictName(Trackability::Verdict verdict);

class ImageTarget {
public:
    static constexpr int WORKING_SIDE = 640;

    // `picture` is an RGB or grey 8-bit picture; width and height are world units. Empty (see
    // IsValid) when the picture is empty or the size is not positive.
    ImageTarget(std::string name, const cv::Mat& picture, float width, float height);

    bool IsValid() const { return !_grey.empty() && _width > 0.0f && _height > 0.0f; }
    const std::string& Name() const { return _name; }
    float Width() const { return _width; }
    float Height() const { return _height; }

    const cv::Mat& Grey() const { return _grey; }  // the working copy
    cv::Size PixelSize() const { return _grey.size(); }
    const std::vector<cv::KeyPoint>& Keypoints() const { return _keypoints; }
    const cv::Mat& Descriptors() const { return _descriptors; }
    const Trackability& Rating() const { return _rating; }
    // Corners of the working copy good for optical flow, in target pixels, strongest first.
    const std::vector<cv::Point2f>& TrackPoints() const { return _trackPoints; }

    // The picture's outer corners in target pixels: top-left, top-right, bottom-right, bottom-left.
    std::array<cv::Point2f, 4> Corners() const;

    // A copy of the working copy under an affine map (view pixels = fromTarget · target pixels).
    struct View {
        cv::Mat pixels;
        cv::Matx23d fromTarget;
    };

private:
    // Adds the features of a view, their positions mapped back into target pixels.
    void AddView(const View& view, int features);

    std::string _name;
    float _width;
    float _height;
    cv::Mat _grey;
    std::vector<cv::KeyPoint> _keypoints;
    cv::Mat _descriptors;
    std::vector<cv::Point2f> _trackPoints;
    Trackability _rating;
};

using ImageTargetPtr = std::shared_ptr<const ImageTarget>;

// Rates a picture (RGB or grey, any size) the way the tracker will see it, near and small
// (ImageTarget::Rating() rates the working copy alone: loading a target skips the small views).
Trackability RateTrackability(const cv::Mat& picture);

// The feature detector the tracker uses on targets and frames alike; `levels` of its pyramid,
// each 1.2 times smaller than the last.
cv::Ptr<cv::Feature2D> MakeFeatureDetector(int maxFeatures, int levels = 8);

// A grey copy scaled so that its long side is `side` (never enlarged past 2×).
cv::Mat WorkingGrey(const cv::Mat& picture, int side);

}  // namespace engine::ar
