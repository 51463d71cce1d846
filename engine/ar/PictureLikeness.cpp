#include "engine/ar/PictureLikeness.h"

#include <algorithm>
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

double Correlation(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask) {
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(a, ma, sa, mask);
    cv::meanStdDev(b, mb, sb, mask);
    if (sa[0] < 1e-3 || sb[0] < 1e-3) return 0.0;  // flat where the other is not
    const cv::Mat product = (a - ma[0]).mul(b - mb[0]);
    return cv::mean(product, mask)[0] / (sa[0] * sb[0]);
}

}  // namespace

cv::Size LikenessSize(cv::Size pixels) {
    const double s = static_cast<double>(LIKENESS_SIDE) / std::max(1, std::max(pixels.width, pixels.height));
    return {std::max(8, cvRound(pixels.width * s)), std::max(8, cvRound(pixels.height * s))};
}

cv::Mat LikenessPicture(const cv::Mat& grey, cv::Size size) {
    cv::Mat small, blurred, out;
    cv::resize(grey, small, size, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(small, blurred, cv::Size(0, 0), 1.0);
    blurred.convertTo(out, CV_32F);
    return out;
}

SeenCard SeeCard(const cv::Mat& grey, const cv::Mat& homography, cv::Size targetPixels, cv::Size size) {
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
    cv::warpPerspective(cv::Mat(grey.size(), CV_8U, cv::Scalar(255)), seen.inside, map, size,
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    if (cv::countNonZero(seen.inside) < size.area() / 4) return {};
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), 1.0);
    pixels.convertTo(seen.pixels, CV_32F);
    return seen;
}

LikenessScore CompareLikeness(const SeenCard& seen, const cv::Mat& expected, const cv::Mat& reference) {
    LikenessScore score;
    if (seen.pixels.empty() || seen.pixels.size() != expected.size() || reference.size() != expected.size())
        return score;
    const cv::Size size = expected.size();
    std::vector<double> cells;
    cv::Scalar mean, deviation;
    for (int gy = 0; gy < GRID; ++gy) {
        for (int gx = 0; gx < GRID; ++gx) {
            const cv::Rect cell(gx * size.width / GRID, gy * size.height / GRID, size.width / GRID,
                                size.height / GRID);
            const cv::Mat inside = seen.inside(cell);
            if (cv::countNonZero(inside) < cell.area() / 2) continue;
            cv::meanStdDev(reference(cell), mean, deviation, inside);
            if (deviation[0] < MIN_CELL_CONTRAST) continue;
            cells.push_back(Correlation(seen.pixels(cell), expected(cell), inside));
        }
    }
    if (cells.size() < 4) {  // too little of the picture in view or textured: the whole at once
        score.trimmed = score.mean = Correlation(seen.pixels, expected, seen.inside);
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
