// The virtual camera: its frames show the card where the truth it reports says, the same every
// run, and its path plays frame by frame.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/desktop/VirtualCamera.h"

namespace engine::ar {
namespace {

TEST(VirtualCameraTest, FramesShowTheCardWhereTheTruthSaysAndAreDeterministic) {
    VirtualCard card = testing::TableCard(0);
    const VirtualShot shot = ShotOfCard(card, 3.0f, 30.0f);
    auto make = [&] { return VirtualCamera(testing::TableOptions({card}, {shot})); };
    VirtualCamera camera = make();
    ASSERT_TRUE(camera.Open(0));
    CameraFrame frame = camera.Grab();
    ASSERT_FALSE(frame.Empty());
    ASSERT_EQ(frame.Width(), 640);
    ASSERT_EQ(frame.Height(), 480);
    ASSERT_EQ(camera.Truth().size(), 1u);
    const VirtualCardTruth& truth = camera.Truth()[0];
    EXPECT_TRUE(truth.bInView);
    EXPECT_GT(truth.areaFraction, 0.1f);
    cv::Mat bgr;
    cv::cvtColor(frame.rgb, bgr, cv::COLOR_RGB2BGR);
    cv::imwrite(testing::ArtifactPath("virtual-camera.png"), bgr);

    // The card's picture warped by the truth's corners matches the frame: the warped card and the
    // frame agree inside the card far better than the card agrees with the bare table.
    const cv::Mat& picture = testing::DemoCards()[0].rgb;
    const std::vector<cv::Point2f> source = {
        {0, 0},
        {static_cast<float>(picture.cols - 1), 0},
        {static_cast<float>(picture.cols - 1), static_cast<float>(picture.rows - 1)},
        {0, static_cast<float>(picture.rows - 1)}};
    const cv::Mat h = cv::getPerspectiveTransform(source, truth.corners);
    cv::Mat warped, mask;
    cv::warpPerspective(picture, warped, h, frame.rgb.size());
    cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, h, frame.rgb.size());
    cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 4);
    cv::Mat grey, warpedGrey;
    cv::cvtColor(frame.rgb, grey, cv::COLOR_RGB2GRAY);
    cv::cvtColor(warped, warpedGrey, cv::COLOR_RGB2GRAY);
    cv::Mat a, b;
    grey.convertTo(a, CV_32F);
    warpedGrey.convertTo(b, CV_32F);
    // Lighting scales the picture; compare shapes, not levels.
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(a, ma, sa, mask);
    cv::meanStdDev(b, mb, sb, mask);
    cv::Mat product = (a - ma[0]).mul(b - mb[0]);
    const double correlation = cv::mean(product, mask)[0] / (sa[0] * sb[0]);
    EXPECT_GT(correlation, 0.8);

    VirtualCamera again = make();
    ASSERT_TRUE(again.Open(0));
    CameraFrame second = again.Grab();
    ASSERT_FALSE(second.Empty());
    EXPECT_EQ(cv::norm(frame.rgb, second.rgb, cv::NORM_L1), 0.0);
}

TEST(VirtualCameraTest, ThePathPlaysFrameByFrameAndEnds) {
    VirtualCard card = testing::TableCard(0);
    VirtualCameraOptions options = testing::TableOptions(
        {card}, {ShotOfCard(card, 3.0f, 20.0f, 0.0), ShotOfCard(card, 3.0f, 20.0f, 0.1, 0.0f)});
    options.path[1].position.x += 8.0f;  // slides away from the card
    options.path[1].lookAt.x += 8.0f;
    options.framesPerSecond = 30.0;
    VirtualCamera camera(options);
    ASSERT_TRUE(camera.Open(0));
    std::vector<bool> inView;
    for (CameraFrame f = camera.Grab(); !f.Empty(); f = camera.Grab())
        inView.push_back(camera.Truth()[0].bInView);
    // Frames at 0, 1/30, 2/30, 3/30 s: the path ends with the card out of sight.
    ASSERT_EQ(inView.size(), 4u);
    EXPECT_TRUE(inView.front());
    EXPECT_FALSE(inView.back());
    EXPECT_TRUE(camera.Ended());
}

}  // namespace
}  // namespace engine::ar
