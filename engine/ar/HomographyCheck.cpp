#include "engine/ar/HomographyCheck.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {

double Cross(const cv::Point2f& a, const cv::Point2f& b, const cv::Point2f& c) {
    return static_cast<double>(b.x - a.x) * (c.y - b.y) -
           static_cast<double>(b.y - a.y) * (c.x - b.x);
}

double Length(const cv::Point2f& a, const cv::Point2f& b) { return cv::norm(a - b); }

}  // namespace

HomographyVerdict CheckHomography(const cv::Mat& homography,
                                  const std::array<cv::Point2f, 4>& targetCorners, cv::Size frame,
                                  const std::vector<cv::Point2f>& inliersOnTarget, int tried,
                                  const HomographyLimits& limits) {
    HomographyVerdict verdict;
    if (homography.empty() || homography.rows != 3 || homography.cols != 3) {
        verdict.reason = "no homography";
        return verdict;
    }
    cv::Mat h64;
    homography.convertTo(h64, CV_64F);
    cv::Matx33d h(h64.ptr<double>());
    // A homography is defined up to scale; with h22 positive, "in front" is a positive w.
    if (h(2, 2) < 0.0) h *= -1.0;
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(h.val[i])) {
            verdict.reason = "not finite";
            return verdict;
        }
    }
    const int inliers = static_cast<int>(inliersOnTarget.size());
    if (inliers < limits.minInliers) {
        verdict.reason = "too few inliers";
        return verdict;
    }
    if (tried > 0 && static_cast<float>(inliers) / tried < limits.minInlierRatio) {
        verdict.reason = "inlier ratio too low";
        return verdict;
    }
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f& p = targetCorners[i];
        const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
        // Every corner on the same side of the horizon as the card's centre: in front.
        if (w <= 1e-9 * std::abs(h(2, 2))) {
            verdict.reason = "corner behind the camera";
            return verdict;
        }
        verdict.corners[i] =
            cv::Point2f(static_cast<float>((h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w),
                        static_cast<float>((h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w));
    }
    // Conditioning: the singular values of the map's derivative at the card's centre (all its
    // corners are in front, so its centre is too); a near-singular map squeezes the card to a
    // line, a wildly anisotropic one is no view of a rectangle. (The matrix's upper-left block
    // alone is no measure: under a strong perspective it is skewed by the translation.)
    cv::Point2d centre(0.0, 0.0);
    for (const cv::Point2f& p : targetCorners) centre += cv::Point2d(p.x, p.y) * 0.25;
    const double w = h(2, 0) * centre.x + h(2, 1) * centre.y + h(2, 2);
    const double u = (h(0, 0) * centre.x + h(0, 1) * centre.y + h(0, 2)) / w;
    const double v = (h(1, 0) * centre.x + h(1, 1) * centre.y + h(1, 2)) / w;
    const cv::Matx22d derivative((h(0, 0) - u * h(2, 0)) / w, (h(0, 1) - u * h(2, 1)) / w,
                                 (h(1, 0) - v * h(2, 0)) / w, (h(1, 1) - v * h(2, 1)) / w);
    cv::Vec2d sigma;
    cv::SVD::compute(derivative, sigma, cv::SVD::NO_UV);
    if (!(sigma[1] > 1e-6) || sigma[0] / sigma[1] > 50.0) {
        verdict.reason = "ill-conditioned";
        return verdict;
    }
    const auto& c = verdict.corners;
    // Target pixels have y down, as frames do: an unmirrored view keeps the corners clockwise
    // on screen (positive cross products with y down).
    for (int i = 0; i < 4; ++i) {
        if (Cross(c[i], c[(i + 1) % 4], c[(i + 2) % 4]) <= 0.0) {
            verdict.reason = "not a convex unmirrored quadrilateral";
            return verdict;
        }
    }
    const std::vector<cv::Point2f> quad(c.begin(), c.end());
    const double area = cv::contourArea(quad);
    const double frameArea = static_cast<double>(frame.width) * frame.height;
    if (area < limits.minAreaFraction * frameArea) {
        verdict.reason = "too small";
        return verdict;
    }
    // Larger than the frame many times over: a card held against the lens is not trackable, and
    // chance fits often blow up this way.
    if (area > 16.0 * frameArea) {
        verdict.reason = "too large";
        return verdict;
    }
    const double top = Length(c[0], c[1]), bottom = Length(c[3], c[2]);
    const double left = Length(c[0], c[3]), right = Length(c[1], c[2]);
    if (std::max(top, bottom) > limits.maxSideRatio * std::max(1e-6, std::min(top, bottom)) ||
        std::max(left, right) > limits.maxSideRatio * std::max(1e-6, std::min(left, right))) {
        verdict.reason = "too steep";
        return verdict;
    }
    // The card's own aspect, foreshortened, stays within reason: chance fits stretch it.
    const double width = 0.5 * (top + bottom), height = 0.5 * (left + right);
    const double targetAspect = Length(targetCorners[0], targetCorners[1]) /
                                std::max(1e-6, Length(targetCorners[0], targetCorners[3]));
    const double aspect = width / std::max(1e-6, height);
    if (aspect > targetAspect * limits.maxSideRatio ||
        aspect < targetAspect / limits.maxSideRatio) {
        verdict.reason = "aspect far from the card's";
        return verdict;
    }
    std::vector<cv::Point2f> hull;
    cv::convexHull(inliersOnTarget, hull);
    const double targetArea =
        Length(targetCorners[0], targetCorners[1]) * Length(targetCorners[0], targetCorners[3]);
    if (cv::contourArea(hull) < limits.minInlierSpread * targetArea) {
        verdict.reason = "inliers bunched in one spot";
        verdict.bOnlyBunched = true;
        return verdict;
    }
    verdict.bAccepted = true;
    verdict.reason = "";
    return verdict;
}

}  // namespace engine::ar
