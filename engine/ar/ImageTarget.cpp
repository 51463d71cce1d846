#include "engine/ar/ImageTarget.h"

#include <algorithm>
#include <cmath>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {

// Features of the working copy and of its smaller and squashed copies (see the constructor):
// about 2,500 descriptors a target.
constexpr int TARGET_FEATURES = 600;
constexpr int HALF_FEATURES = 300;
constexpr int QUARTER_FEATURES = 200;
// The slant the squashed copies stand for.
constexpr double SLANT_DEGREES = 55.0;
constexpr int SLANT_FEATURES = 200;
constexpr int SLANT_HALF_FEATURES = 150;
constexpr int TRACK_POINTS = 400;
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
// Features looked at on a small copy of the card (see DistinctWhenSmall).
constexpr int SMALL_VIEW_FEATURES = 500;
// Below these a picture is weak: too fine to be found when small. Measured: the demo's cards
// keep 150–250 distinct features at half size and 80–130 at a quarter, confetti of 4–22-pixel
// dots 200 / 90, a card of 1–2-pixel dots 100 / 26 (dots of 3 pixels: 140 / 60).
constexpr int MIN_HALF_DISTINCT = 80;
constexpr int MIN_QUARTER_DISTINCT = 45;

bool TooSmallToDetect(const cv::Mat& grey) {
    return std::min(grey.cols, grey.rows) < MIN_WORKING_SIDE;
}

// How many features of the card seen at `k` of its working size would still find it: the copy
// is scaled by area, blurred as a camera's lens and sensor blur it, and laid on a plain surround
// as in a frame (ORB's 31-pixel border would cut a bare small copy's edges away). A feature
// counts when its nearest descriptor of the target lies where it should and beats the nearest
// one of any other spot by Lowe's ratio, as the tracker's search asks. Fine texture melts
// into a blur of alike dots there and fails the ratio.
int DistinctWhenSmall(const ImageTarget& target, double k) {
    constexpr int MARGIN = 40;
    constexpr double CAMERA_BLUR_SIGMA = 0.8;
    constexpr float RATIO = 0.8f;
    if (target.Descriptors().empty()) return 0;
    cv::Mat small;
    cv::resize(target.Grey(), small, cv::Size(), k, k, cv::INTER_AREA);
    cv::GaussianBlur(small, small, cv::Size(), CAMERA_BLUR_SIGMA);
    cv::Mat view(small.rows + 2 * MARGIN, small.cols + 2 * MARGIN, CV_8U, cv::Scalar(128));
    small.copyTo(view(cv::Rect(MARGIN, MARGIN, small.cols, small.rows)));
    // The card's outline makes corners of its own against the surround; they are no texture.
    cv::Mat mask(view.size(), CV_8U, cv::Scalar(0));
    mask(cv::Rect(MARGIN + 3, MARGIN + 3, std::max(1, small.cols - 6), std::max(1, small.rows - 6)))
        .setTo(255);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    MakeFeatureDetector(SMALL_VIEW_FEATURES)->detectAndCompute(view, mask, keypoints, descriptors);
    if (descriptors.empty()) return 0;
    std::vector<std::vector<cv::DMatch>> matches;
    cv::BFMatcher(cv::NORM_HAMMING).knnMatch(descriptors, target.Descriptors(), matches, 8);
    // Within two pixels of the small view: the same spot of the card.
    const float near = static_cast<float>(2.0 / k);
    const auto& rows = target.Keypoints();
    int distinct = 0;
    for (const std::vector<cv::DMatch>& m : matches) {
        if (m.empty()) continue;
        const cv::Point2f at = keypoints[static_cast<std::size_t>(m[0].queryIdx)].pt;
        const cv::Point2f expected((at.x - MARGIN + 0.5f) / static_cast<float>(k) - 0.5f,
                                   (at.y - MARGIN + 0.5f) / static_cast<float>(k) - 0.5f);
        const cv::Point2f best = rows[static_cast<std::size_t>(m[0].trainIdx)].pt;
        if (cv::norm(best - expected) > near) continue;
        bool beaten = false;
        for (std::size_t j = 1; j < m.size() && !beaten; ++j) {
            if (cv::norm(rows[static_cast<std::size_t>(m[j].trainIdx)].pt - best) <= 2.0f * near)
                continue;  // the same spot at another scale or slant of the target
            beaten = m[0].distance >= RATIO * m[j].distance;
            break;
        }
        distinct += !beaten;
    }
    return distinct;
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

// The working copy scaled by `k` (≤ 1), by area.
ImageTarget::View Scaled(const cv::Mat& grey, double k) {
    ImageTarget::View view;
    cv::resize(grey, view.pixels, cv::Size(), k, k, cv::INTER_AREA);
    // Pixel centres: x' = (x + 1/2) k − 1/2.
    const double shift = 0.5 * k - 0.5;
    view.fromTarget = cv::Matx23d(k, 0.0, shift, 0.0, k, shift);
    return view;
}

// `base` under the linear map `m`, shifted so that it starts at (0, 0).
ImageTarget::View Squashed(const ImageTarget::View& base, const cv::Matx22d& m) {
    const float w = static_cast<float>(base.pixels.cols) - 0.5f;
    const float h = static_cast<float>(base.pixels.rows) - 0.5f;
    const std::vector<cv::Point2f> corners = {{-0.5f, -0.5f}, {w, -0.5f}, {w, h}, {-0.5f, h}};
    cv::Matx23d map(m(0, 0), m(0, 1), 0.0, m(1, 0), m(1, 1), 0.0);
    std::vector<cv::Point2f> moved;
    cv::transform(corners, moved, map);
    const cv::Rect2f box = cv::boundingRect(moved);
    // The outer edge of the view's first pixel lies at −0.5.
    map(0, 2) = -(box.x + 0.5);
    map(1, 2) = -(box.y + 0.5);
    // Smoothed before it is shrunk, as resizing by area would.
    cv::Mat smooth;
    cv::GaussianBlur(base.pixels, smooth, cv::Size(0, 0), 0.7);
    ImageTarget::View view;
    cv::warpAffine(smooth, view.pixels, map, cv::Size(cvCeil(box.width), cvCeil(box.height)),
                   cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    // view = map ∘ base.
    const cv::Matx33d outer(map(0, 0), map(0, 1), map(0, 2), map(1, 0), map(1, 1), map(1, 2), 0, 0,
                            1);
    const cv::Matx33d inner(base.fromTarget(0, 0), base.fromTarget(0, 1), base.fromTarget(0, 2),
                            base.fromTarget(1, 0), base.fromTarget(1, 1), base.fromTarget(1, 2), 0,
                            0, 1);
    const cv::Matx33d both = outer * inner;
    view.fromTarget =
        cv::Matx23d(both(0, 0), both(0, 1), both(0, 2), both(1, 0), both(1, 1), both(1, 2));
    return view;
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

cv::Ptr<cv::Feature2D> MakeFeatureDetector(int maxFeatures, int levels) {
    // ORB: binary descriptors match fast enough for twenty targets per frame on one phone core,
    // and its pyramid covers cards from a tenth of the frame to all of it. FAST's threshold is
    // lower than the default so that blurred and dim frames still give corners.
    return cv::ORB::create(maxFeatures, 1.2f, levels, 19, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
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
    const double scale = std::min(2.0, static_cast<double>(side) / std::max(grey.cols, grey.rows));
    // The size given whole, at least a pixel each way: a picture one pixel thin would scale to
    // none, which OpenCV refuses by throwing (found by the picture fuzzer).
    const cv::Size size(std::max(1, cvRound(grey.cols * scale)),
                        std::max(1, cvRound(grey.rows * scale)));
    if (size != grey.size())
        cv::resize(grey, grey, size, 0, 0, scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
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
    MakeFeatureDetector(TARGET_FEATURES)
        ->detectAndCompute(_grey, cv::noArray(), _keypoints, _descriptors);
    // ORB shares its features among its pyramid levels by area, so the coarse levels — the
    // scale at which a card far away or small in the frame is seen — get few. Half- and
    // quarter-size copies add features of their own at those scales.
    const View half = Scaled(_grey, 0.5), quarter = Scaled(_grey, 0.25);
    AddView(half, HALF_FEATURES);
    AddView(quarter, QUARTER_FEATURES);
    // ORB copes with rotation and scale but not with the squash of a card seen at a slant: past
    // about 45° its corners look different. Copies squashed as a slant of SLANT_DEGREES would
    // squash them, along four directions, at full and half size, add the features such views
    // show (the other directions are these turned, which ORB's orientation covers).
    const double squash = std::cos(SLANT_DEGREES * CV_PI / 180.0);
    const View full{_grey, cv::Matx23d(1, 0, 0, 0, 1, 0)};
    for (double direction : {0.0, 45.0, 90.0, 135.0}) {
        const double a = direction * CV_PI / 180.0, c = std::cos(a), s = std::sin(a);
        // R(a) · diag(squash, 1) · R(−a): shortens what runs along the direction a.
        const cv::Matx22d r(c, -s, s, c), d(squash, 0.0, 0.0, 1.0);
        const cv::Matx22d m = r * d * r.t();
        AddView(Squashed(full, m), SLANT_FEATURES);
        AddView(Squashed(half, m), SLANT_HALF_FEATURES);
    }
    // Points for registering the picture onto a frame (the tracker's refinement), strongest first.
    cv::goodFeaturesToTrack(_grey, _trackPoints, TRACK_POINTS, 0.01, 10, cv::noArray(), 5);
    _rating = Rate(_grey);
}

void ImageTarget::AddView(const View& view, int features) {
    if (std::min(view.pixels.cols, view.pixels.rows) < MIN_WORKING_SIDE) return;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    MakeFeatureDetector(features)->detectAndCompute(view.pixels, cv::noArray(), keypoints,
                                                    descriptors);
    if (descriptors.empty()) return;
    cv::Matx23d back;
    cv::invertAffineTransform(view.fromTarget, back);
    std::vector<cv::Point2f> points;
    for (const cv::KeyPoint& k : keypoints) points.push_back(k.pt);
    cv::transform(points, points, back);
    for (std::size_t i = 0; i < keypoints.size(); ++i) keypoints[i].pt = points[i];
    _keypoints.insert(_keypoints.end(), keypoints.begin(), keypoints.end());
    if (_descriptors.empty())
        _descriptors = descriptors;
    else
        cv::vconcat(_descriptors, descriptors, _descriptors);
}

std::array<cv::Point2f, 4> ImageTarget::Corners() const {
    const float w = static_cast<float>(_grey.cols) - 0.5f;
    const float h = static_cast<float>(_grey.rows) - 0.5f;
    return {cv::Point2f(-0.5f, -0.5f), cv::Point2f(w, -0.5f), cv::Point2f(w, h),
            cv::Point2f(-0.5f, h)};
}

Trackability RateTrackability(const cv::Mat& picture) {
    if (picture.empty() || picture.depth() != CV_8U) return Rate(cv::Mat());
    const ImageTarget target("", picture, 1.0f, 1.0f);
    Trackability rating = target.Rating();
    if (!target.IsValid() || rating.verdict == Trackability::Verdict::Untrackable) return rating;
    rating.halfFeatures = DistinctWhenSmall(target, 0.5);
    rating.quarterFeatures = DistinctWhenSmall(target, 0.25);
    if (rating.halfFeatures < MIN_HALF_DISTINCT || rating.quarterFeatures < MIN_QUARTER_DISTINCT) {
        const std::string fine =
            "texture too fine to be found when small (" + std::to_string(rating.halfFeatures) +
            " distinct features at half size, " + std::to_string(rating.quarterFeatures) +
            " at a quarter, needs " + std::to_string(MIN_HALF_DISTINCT) + " and " +
            std::to_string(MIN_QUARTER_DISTINCT) + ")";
        rating.reason = rating.reason.empty() ? fine : rating.reason + "; " + fine;
        rating.verdict = Trackability::Verdict::Weak;
    }
    return rating;
}

}  // namespace engine::ar
