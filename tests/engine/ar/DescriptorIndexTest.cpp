// The descriptor index against brute force: with a budget past every leaf it finds the
// true nearest rows, nearest first; with the tracker's small budget it still finds the greater
// part of the clear matches of real features; inputs of the wrong shape give nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/DescriptorIndex.h"
#include "engine/ar/ImageTarget.h"

namespace engine::ar {
namespace {

cv::Mat RandomRows(int rows, std::uint64_t seed) {
    cv::Mat m(rows, 32, CV_8U);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

TEST(DescriptorIndexTest, AFullBudgetFindsTheTrueNearestRowsInOrder) {
    const cv::Mat rows = RandomRows(3000, 1), queries = RandomRows(50, 2);
    DescriptorIndex index;
    index.Build(rows);
    ASSERT_EQ(index.Size(), 3000u);
    std::vector<std::vector<cv::DMatch>> found;
    index.Search(queries, 3, 1000000, found);  // every leaf of every tree
    ASSERT_EQ(found.size(), 50u);
    for (int q = 0; q < queries.rows; ++q) {
        std::vector<double> distances;
        for (int r = 0; r < rows.rows; ++r)
            distances.push_back(cv::norm(queries.row(q), rows.row(r), cv::NORM_HAMMING));
        std::sort(distances.begin(), distances.end());
        ASSERT_EQ(found[q].size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(found[q][j].queryIdx, q);
            EXPECT_EQ(found[q][j].distance, distances[j]) << q << " " << j;
            EXPECT_EQ(found[q][j].distance,
                      cv::norm(queries.row(q), rows.row(found[q][j].trainIdx), cv::NORM_HAMMING));
        }
    }
}

// The tracker's case: twenty targets' descriptors, and the features of a frame showing one of
// them (blurred and noisy). Where brute force finds a clear nearest row (one the ratio test would
// keep), the index with the tracker's budget finds the same row more often than not (about 60 %:
// the price of 3 ms instead of 80 ms; RANSAC needs only enough of them). On uniformly random
// rows, which have no clusters, trees of centres do worse; real features cluster.
TEST(DescriptorIndexTest, TheTrackersBudgetFindsMoreThanHalfTheClearMatches) {
    std::vector<cv::Mat> parts;
    for (int seed = 0; seed < 20; ++seed)
        parts.push_back(ImageTarget("c", testing::ConfettiCard(seed), 1.0f, 1.0f).Descriptors());
    cv::Mat rows;
    cv::vconcat(parts, rows);
    cv::Mat frame = WorkingGrey(testing::ConfettiCard(7), 480);
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), 1.0);
    cv::Mat noise(frame.size(), CV_8U);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 12);
    frame += noise;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat queries;
    MakeFeatureDetector(1500)->detectAndCompute(frame, cv::noArray(), keypoints, queries);
    ASSERT_GT(queries.rows, 500);

    DescriptorIndex index;
    index.Build(rows);
    std::vector<std::vector<cv::DMatch>> found, exact;
    index.Search(queries, 2, 32, found);
    cv::BFMatcher(cv::NORM_HAMMING).knnMatch(queries, rows, exact, 2);
    int clear = 0, same = 0;
    for (int q = 0; q < queries.rows; ++q) {
        if (exact[q].size() < 2 || exact[q][0].distance >= 0.8f * exact[q][1].distance) continue;
        ++clear;
        same += !found[q].empty() && found[q][0].trainIdx == exact[q][0].trainIdx;
    }
    ASSERT_GT(clear, 100);
    EXPECT_GT(same, clear / 2);
}

TEST(DescriptorIndexTest, RowsOfTheWrongShapeGiveNothing) {
    DescriptorIndex index;
    index.Build(cv::Mat(10, 16, CV_8U, cv::Scalar(1)));
    EXPECT_TRUE(index.Empty());
    std::vector<std::vector<cv::DMatch>> found;
    index.Search(RandomRows(4, 5), 2, 32, found);
    EXPECT_EQ(found.size(), 4u);
    for (const auto& f : found) EXPECT_TRUE(f.empty());
    // Identical rows cannot be split: one leaf holds them, and they are all found.
    index.Build(cv::Mat(100, 32, CV_8U, cv::Scalar(7)));
    index.Search(cv::Mat(1, 32, CV_8U, cv::Scalar(7)), 4, 32, found);
    ASSERT_EQ(found[0].size(), 4u);
    EXPECT_EQ(found[0][0].distance, 0.0f);
    index.Search(cv::Mat(1, 32, CV_32F, cv::Scalar(7)), 4, 32, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace engine::ar
