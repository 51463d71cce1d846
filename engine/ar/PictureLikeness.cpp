#include "engine/ar/PictureLikeness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {

constexpr int LIKENESS_SIDE = 160;
constexpr int GRID = 4;
// The share of cells left out of the trimmed score: a hand over a third of the card.
constexpr double TRIM = 0.35;
// Cells of the picture whose grey levels deviate less than this are plain.
constexpr double MIN_CELL_CONTRAST = 6.0;

}  // namespace

cv::Size LikenessSize(cv::Size pixels) {
    const double s =
        static_cast<double>(LIKENESS_SIDE) / std::max(1, std::max(pixels.width, pixels.height));
    return {std::max(8, cvRound(pixels.width * s)), std::max(8, cvRound(pixels.height * s))};
}

cv::Mat LikenessPicture(const cv::Mat& grey, cv::Size size) {
    cv::Mat small, blurred, out;
    cv::resize(grey, small, size, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(small, blurred, cv::Size(0, 0), 1.0);
    blurred.convertTo(out, CV_32F);
    return out;
}

SeenCard SeeCard(const cv::Mat& grey, const cv::Mat& homography, cv::Size targetPixels,
                 cv::Size size) {
    cv::Mat fromSmall = cv::Mat::eye(3, 3, CV_64F);
    fromSmall.at<double>(0, 0) = static_cast<double>(targetPixels.width) / size.width;
    fromSmall.at<double>(1, 1) = static_cast<double>(targetPixels.height) / size.height;
    cv::Mat h64;
    homography.convertTo(h64, CV_64F);
    const cv::Mat map = h64 * fromSmall;
    SeenCard seen;
    cv::Mat pixels;
    cv::warpPerspective(grey, pixels, map, size, cv::INTER_AREA | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    // What of the card lies in the frame: the frame's area warped likewise (kept per thread,
    // not drawn afresh for every comparison).
    thread_local cv::Mat wholeFrame;
    if (wholeFrame.size() != grey.size()) wholeFrame = cv::Mat(grey.size(), CV_8U, cv::Scalar(255));
    cv::warpPerspective(wholeFrame, seen.inside, map, size,
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                        cv::Scalar(0));
    if (cv::countNonZero(seen.inside) < size.area() / 4) return {};
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), 1.0);
    pixels.convertTo(seen.pixels, CV_32F);
    return seen;
}

LikenessScore CompareLikeness(const SeenCard& seen, const cv::Mat& expected,
                              const cv::Mat& reference) {
    LikenessScore score;
    if (seen.pixels.empty() || seen.pixels.size() != expected.size() ||
        reference.size() != expected.size())
        return score;
    CV_Assert(seen.pixels.type() == CV_32F && expected.type() == CV_32F &&
              reference.type() == CV_32F && seen.inside.type() == CV_8U);
    // One sweep gathers every cell's sums (a tracker compares a frame with a target and its
    // look-alikes several times per detection: no temporaries).
    struct Sums {
        double n = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0, r = 0, rr = 0;
    };
    std::array<Sums, GRID * GRID> sums{};
    const cv::Size size = expected.size();
    const int cellWidth = size.width / GRID, cellHeight = size.height / GRID;
    Sums whole;
    for (int y = 0; y < size.height; ++y) {
        const float* a = seen.pixels.ptr<float>(y);
        const float* b = expected.ptr<float>(y);
        const float* r = reference.ptr<float>(y);
        const unsigned char* in = seen.inside.ptr<unsigned char>(y);
        const int gy = y / cellHeight;
        for (int x = 0; x < size.width; ++x) {
            if (!in[x]) continue;
            const double va = a[x], vb = b[x], vr = r[x];
            whole.n += 1;
            whole.a += va;
            whole.b += vb;
            whole.aa += va * va;
            whole.bb += vb * vb;
            whole.ab += va * vb;
            const int gx = x / cellWidth;
            if (gx >= GRID || gy >= GRID) continue;  // the odd pixels past the last whole cell
            Sums& s = sums[static_cast<std::size_t>(gy * GRID + gx)];
            s.n += 1;
            s.a += va;
            s.b += vb;
            s.aa += va * va;
            s.bb += vb * vb;
            s.ab += va * vb;
            s.r += vr;
            s.rr += vr * vr;
        }
    }
    auto correlation = [](const Sums& s) {
        const double va = s.aa / s.n - (s.a / s.n) * (s.a / s.n);
        const double vb = s.bb / s.n - (s.b / s.n) * (s.b / s.n);
        if (va < 1e-6 || vb < 1e-6) return 0.0;  // flat where the other is not
        return (s.ab / s.n - (s.a / s.n) * (s.b / s.n)) / std::sqrt(va * vb);
    };
    std::vector<double> cells;
    for (const Sums& s : sums) {
        if (s.n < 0.5 * cellWidth * cellHeight) continue;
        const double contrast = s.rr / s.n - (s.r / s.n) * (s.r / s.n);
        if (contrast < MIN_CELL_CONTRAST * MIN_CELL_CONTRAST) continue;
        cells.push_back(correlation(s));
    }
    if (cells.size() < 4) {  // too little of the picture in view or textured: the whole at once
        score.trimmed = score.mean = whole.n > 0 ? correlation(whole) : 0.0;
        return score;
    }
    double sum = 0.0;
    for (double c : cells) sum += c;
    score.mean = sum / static_cast<double>(cells.size());
    std::sort(cells.begin(), cells.end(), std::greater<>());
    const std::size_t kept = std::max<std::size_t>(
        1, cells.size() - static_cast<std::size_t>(TRIM * static_cast<double>(cells.size())));
    double best = 0.0;
    for (std::size_t i = 0; i < kept; ++i) best += cells[i];
    score.trimmed = best / static_cast<double>(kept);
    return score;
}

}  // namespace engine::ar
