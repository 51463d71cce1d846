// HomographyCheck: whether a homography from a target's pixels into a frame can be a real view of
// a flat printed card — the guard between a cloud of chance feature matches and a found card.
//
// A real view maps the card's corners in front of the camera to a convex quadrilateral of the
// card's own orientation (a print seen from the front is never mirrored), of a sensible size,
// not squashed beyond the steepest angle the tracker follows, from a well-conditioned matrix;
// and the inlier matches spread over a good part of the card rather than one spot.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace engine::ar {

struct HomographyLimits {
    // Chance fits between two of the demo's confetti cards reach 14 inliers (the tracker's
    // likeness and overlap checks refuse those that get past); a card covering a tenth of the
    // frame often has no more than 20.
    int minInliers = 15;
    float minInlierRatio = 0.25f;    // inliers / matches tried
    float minAreaFraction = 0.003f;  // of the frame
    float maxSideRatio = 6.0f;       // longest over shortest opposite side (about 80°)
    float minInlierSpread = 0.08f;   // inlier hull area / target area
};

struct HomographyVerdict {
    bool bAccepted = false;
    std::array<cv::Point2f, 4> corners{};  // the target's corners in the frame
    const char* reason = "";               // why it was refused
    // Refused only because the inliers are bunched: every other test passed, corners are set.
    bool bOnlyBunched = false;
};

// `homography` maps target pixels to frame pixels. `inliersOnTarget` are the inlier points in
// target pixels, `tried` the number of matches the homography was fitted to.
HomographyVerdict CheckHomography(const cv::Mat& homography,
                                  const std::array<cv::Point2f, 4>& targetCorners, cv::Size frame,
                                  const std::vector<cv::Point2f>& inliersOnTarget, int tried,
                                  const HomographyLimits& limits);

}  // namespace engine::ar
