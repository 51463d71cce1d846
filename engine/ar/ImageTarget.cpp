#include "engine/ar/ImageTarget.h"

#include <algorithm>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {

constexpr int TARGET_FEATURES = 600;
constexpr int GRID = 8;
// Below these a picture is refused; below the "good" ones it is weak. Measured on the demo's
// cards (about 600 features, 95% spread) and on plain or one-spot pictures (under 60, under 20%).
constexpr int MIN_FEATURES = 80;
constexpr int GOOD_FEATURES = 250;
constexpr float MIN_SPREAD = 0.25f;
constexpr float GOOD_SPREAD = 0.55f;

// The rating looks at more features than a target keeps: the strongest few hundred crowd into the
// busiest parts of a picture and would understate how far its texture spreads.
constexpr int RATING_FEATURES = 1500;
// The shorter side of the working copy below which nothing is detected: ORB's coarsest pyramid
// levels of a thinner picture have no rows left, and OpenCV throws on them (a 7937 x 129 JPEG,
// found by the picture fuzzer). No printed card is that small or that narrow.
constexpr int MIN_WORKING_SIDE = 32;

bool TooSmallToDetect(const cv::Mat& grey) {
    return std::min(grey.cols, grey.rows) < MIN_WORKING_SIDE;
}

Trackability Rate(const cv::Mat& grey) {
    Trackability rating;
    if (grey.empty()) {
        rating.reason = "no picture";
        return rating;
    }
    if (TooSmallToDetect(grey)) {
        rating.reason = "picture too small or too narrow (" + std::to_string(grey.cols) + "x" +
                        std::to_string(grey.rows) + " at working size)";
        return rating;
    }
    std::vector<cv::KeyPoint> keypoints;
    MakeFeatureDetector(RATING_FEATURES)->detect(grey, keypoints);
    rating.features = static_cast<int>(keypoints.size());
    // Cells count when they hold two features or more: a lone feature is often noise.
    int cells[GRID][GRID] = {};
    for (const cv::KeyPoint& k : keypoints) {
        const int cx = std::clamp(static_cast<int>(k.pt.x * GRID / grey.cols), 0, GRID - 1);
        const int cy = std::clamp(static_cast<int>(k.pt.y * GRID / grey.rows), 0, GRID - 1);
        ++cells[cy][cx];
    }
    int filled = 0;
    for (auto& row : cells)
        for (int n : row) filled += n >= 2;
    rating.spread = static_cast<float>(filled) / (GRID * GRID);
    const float featureScore = std::min(1.0f, static_cast<float>(rating.features) / GOOD_FEATURES);
    const float spreadScore = std::min(1.0f, rating.spread / GOOD_SPREAD);
    rating.score = 100.0f * featureScore * spreadScore;
    if (rating.features < MIN_FEATURES) {
        rating.verdict = Trackability::Verdict::Untrackable;
        rating.reason = "too few features (" + std::to_string(rating.features) + ", needs " +
                        std::to_string(MIN_FEATURES) + ")";
    } else if (rating.spread < MIN_SPREAD) {
        rating.verdict = Trackability::Verdict::Untrackable;
        rating.reason = "features bunched in one part of the picture";
    } else if (rating.features < GOOD_FEATURES) {
        rating.verdict = Trackability::Verdict::Weak;
        rating.reason = "few features (" + std::to_string(rating.features) + ")";
    } else if (rating.spread < GOOD_SPREAD) {
        rating.verdict = Trackability::Verdict::Weak;
        rating.reason = "large plain areas";
    } else {
        rating.verdict = Trackability::Verdict::Good;
    }
    return rating;
}

}  // namespace

const char* VerdictName(Trackability::Verdict verdict) {
    switch (verdict) {
        case Trackability::Verdict::Good:
            return "good";
        case Trackability::Verdict::Weak:
            return "weak";
        case Trackability::Verdict::Untrackable:
            return "untrackable";
    }
    return "untrackable";
}

cv::Ptr<cv::Feature2D> MakeFeatureDetector(int maxFeatures) {
    // ORB: binary descriptors match fast enough for twenty targets per frame on one phone core,
    // and its pyramid covers cards from a tenth of the frame to all of it. FAST's threshold is
    // lower than the default so that blurred and dim frames still give corners.
    return cv::ORB::create(maxFeatures, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

cv::Mat WorkingGrey(const cv::Mat& picture, int side) {
    cv::Mat grey;
    if (picture.empty()) return grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_RGB2GRAY);
    else if (picture.channels() == 4)
        cv::cvtColor(picture, grey, cv::COLOR_RGBA2GRAY);
    else
        grey = picture.clone();
    const double scale =
        std::min(2.0, static_cast<double>(side) / std::max(grey.cols, grey.rows));
    if (std::abs(scale - 1.0) > 1e-6)
        cv::resize(grey, grey, cv::Size(), scale, scale, scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return grey;
}

ImageTarget::ImageTarget(std::string name, const cv::Mat& picture, float width, float height)
    : _name(std::move(name)), _width(width), _height(height) {
    if (picture.empty() || picture.depth() != CV_8U || !(width > 0.0f) || !(height > 0.0f)) {
        _rating.reason = "no picture";
        return;
    }
    _grey = WorkingGrey(picture, WORKING_SIDE);
    if (TooSmallToDetect(_grey)) {
        _rating = Rate(_grey);
        return;
    }
    MakeFeatureDetector(TARGET_FEATURES)->detectAndCompute(_grey, cv::noArray(), _keypoints,
                                                           _descriptors);
    // ORB shares its features among its pyramid levels by area, so the coarse levels — the
    // scale at which a card far away or small in the frame is seen — get few. A half-size copy
    // adds features of their own at that scale, in working-copy pixels.
    cv::Mat half;
    cv::resize(_grey, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    std::vector<cv::KeyPoint> small;
    cv::Mat smallDescriptors;
    MakeFeatureDetector(TARGET_FEATURES / 2)->detectAndCompute(half, cv::noArray(), small,
                                                               smallDescriptors);
    for (cv::KeyPoint& k : small) {
        // Pixel centres: x_full = 2 x_half + 0.5.
        k.pt = k.pt * 2.0f + cv::Point2f(0.5f, 0.5f);
        k.size *= 2.0f;
        k.octave += 8;
    }
    if (!smallDescriptors.empty()) {
        _keypoints.insert(_keypoints.end(), small.begin(), small.end());
        if (_descriptors.empty())
            _descriptors = smallDescriptors;
        else
            cv::vconcat(_descriptors, smallDescriptors, _descriptors);
    }
    _rating = Rate(_grey);
}

std::array<cv::Point2f, 4> ImageTarget::Corners() const {
    const float w = static_cast<float>(_grey.cols) - 0.5f;
    const float h = static_cast<float>(_grey.rows) - 0.5f;
    return {cv::Point2f(-0.5f, -0.5f), cv::Point2f(w, -0.5f), cv::Point2f(w, h),
            cv::Point2f(-0.5f, h)};
}

Trackability RateTrackability(const cv::Mat& picture) {
    if (picture.empty() || picture.depth() != CV_8U) return Rate(cv::Mat());
    return Rate(WorkingGrey(picture, ImageTarget::WORKING_SIDE));
}

}  // namespace engine::ar
