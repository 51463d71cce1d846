// PictureLikeness: how much the frame, seen through a homography, looks like a target's picture —
// the check that the picture itself is there, after feature matches have agreed on a place.
//
// Both are compared small (LIKENESS_SIDE pixels on the long side) and blurred, by normalised
// cross-correlation (light and contrast do not matter), per cell of a grid over the card: a hand
// over part of the card spoils only the cells it covers, so the worst share of the cells is left
// out of the score (`trimmed`). Plain cells of the picture say nothing and are not measured.
//
// Cards of one design (a shared frame, panel or logo) look alike in most cells; the untrimmed
// `mean` over the same cells is what tells them apart (see ImageTracker's look-alikes).
#pragma once

#include <opencv2/core.hpp>

namespace engine::ar {

struct LikenessScore {
    double trimmed = 0.0;  // mean of the best cells; the likeness
    double mean = 0.0;     // mean of all measured cells
};

// The size a picture of `pixels` is compared at.
cv::Size LikenessSize(cv::Size pixels);

// A grey picture prepared for comparing at `size` (float, blurred).
cv::Mat LikenessPicture(const cv::Mat& grey, cv::Size size);

// The frame `grey` seen through `homography` (target pixels → frame pixels, the target
// `targetPixels` large) at `size`, and the mask of what of it lies inside the frame. Empty when
// less than a quarter of the card is in the frame.
struct SeenCard {
    cv::Mat pixels;  // float, blurred as LikenessPicture
    cv::Mat inside;  // CV_8U
};
SeenCard SeeCard(const cv::Mat& grey, const cv::Mat& homography, cv::Size targetPixels,
                 cv::Size size);

// `seen` against `expected` (a LikenessPicture of the same size), over the cells where
// `reference` (the claimed target's LikenessPicture) has contrast.
LikenessScore CompareLikeness(const SeenCard& seen, const cv::Mat& expected,
                              const cv::Mat& reference);

}  // namespace engine::ar
