// The tracker on frames of the virtual camera, which knows the truth: a card that comes into view
// is found within a few frames with its true pose, followed while the camera moves, lost soon
// after it leaves; nothing is found on a bare table or on a card that is not loaded; several
// cards at once; mirrored frames.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/PlanarPose.h"
#include "engine/ar/desktop/VirtualCamera.h"

namespace engine::ar {
namespace {

using testing::DemoCards;
using testing::TableCard;
using testing::TableOptions;

ImageTargetPtr TargetOf(std::size_t card) {
    const auto& demo = DemoCards().at(card);
    return std::make_shared<ImageTarget>(demo.name, demo.rgb, demo.width, demo.height);
}

struct Step {
    TrackerFrameResult result;
    std::vector<VirtualCardTruth> truth;
};

std::vector<Step> Film(VirtualCamera& camera, ImageTracker& tracker, int maxFrames = 1000) {
    std::vector<Step> steps;
    EXPECT_TRUE(camera.Open(0));
    for (CameraFrame f = camera.Grab(); !f.Empty() && maxFrames-- > 0; f = camera.Grab())
        steps.push_back({tracker.Process(f), camera.Truth()});
    return steps;
}

float CornerError(const TargetResult& r, const VirtualCardTruth& t) {
    float worst = 0.0f;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, static_cast<float>(cv::norm(r.corners[i] - t.corners[i])));
    return worst;
}

// Camera path: off to the side of the card, sliding over it, holding, then sliding away.
std::vector<VirtualShot> PassOver(const VirtualCard& card) {
    VirtualShot away = ShotOfCard(card, 3.0f, 25.0f, 0.0);
    away.position.x -= 7.0f;
    away.lookAt.x -= 7.0f;
    VirtualShot over = ShotOfCard(card, 3.0f, 25.0f, 1.0);
    VirtualShot hold = ShotOfCard(card, 2.6f, 35.0f, 2.0, 20.0f);
    VirtualShot gone = hold;
    gone.time = 3.0;
    gone.position.x += 8.0f;
    gone.lookAt.x += 8.0f;
    VirtualShot end = gone;
    end.time = 3.3;
    return {away, over, hold, gone, end};
}

TEST(ImageTrackerTest, ACardComingIntoViewIsFoundWithItsPoseAndLostAfterItLeaves) {
    const VirtualCard card = TableCard(0);
    VirtualCamera camera(TableOptions({card}, PassOver(card)));
    ImageTracker tracker;
    ASSERT_EQ(tracker.AddTarget(TargetOf(0)), 0);
    const std::vector<Step> steps = Film(camera, tracker);
    ASSERT_GT(steps.size(), 90u);

    int firstInView = -1, found = -1, leftView = -1, lost = -1;
    float worstCorner = 0.0f, worstAngle = 0.0f, worstShift = 0.0f;
    int followed = 0, inViewAfterFound = 0;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        const TargetResult& r = steps[i].result.targets.at(0);
        const VirtualCardTruth& t = steps[i].truth.at(0);
        // "In view" for the tracker: wholly inside and big enough to be worth finding.
        const bool bInView = t.bInView && t.areaFraction > 0.05f;
        if (bInView && firstInView < 0) firstInView = i;
        if (r.event == TargetEvent::Found && found < 0) found = i;
        if (found >= 0 && leftView < 0 && !t.bInView && t.areaFraction < 0.01f) leftView = i;
        if (r.event == TargetEvent::Lost && leftView >= 0 && lost < 0) lost = i;
        if (found >= 0 && leftView < 0 && bInView) {
            ++inViewAfterFound;
            if (!r.bFound) continue;
            ++followed;
            worstCorner = std::max(worstCorner, CornerError(r, t));
            worstAngle =
                std::max(worstAngle, RotationAngleDegrees(r.cameraFromTarget, t.cameraFromCard));
            const glm::vec3 shift =
                glm::vec3(r.cameraFromTarget[3]) - glm::vec3(t.cameraFromCard[3]);
            worstShift = std::max(worstShift,
                                  glm::length(shift) / glm::length(glm::vec3(t.cameraFromCard[3])));
        }
    }
    ASSERT_GE(firstInView, 0);
    ASSERT_GE(found, 0) << "never found";
    EXPECT_LE(found - firstInView, 6) << "found late";
    EXPECT_EQ(followed, inViewAfterFound) << "dropped while in view";
    // While the camera glides the smoothed corners trail the truth a little; at 640×480 a few
    // pixels, a few degrees and a few percent of the distance.
    EXPECT_LT(worstCorner, 6.0f);
    EXPECT_LT(worstAngle, 4.0f);
    EXPECT_LT(worstShift, 0.04f);
    ASSERT_GE(leftView, 0);
    ASSERT_GE(lost, 0) << "never lost";
    EXPECT_LE(lost - leftView, tracker.Options().lostAfter + 2);
    // Nothing before the card came in.
    for (int i = 0; i < found; ++i) EXPECT_FALSE(steps[i].result.targets[0].bFound) << i;
}

TEST(ImageTrackerTest, NothingIsFoundOnABareTableOrOnACardThatIsNotLoaded) {
    // The table alone, then card 1 in view, with only card 0 and card 2 loaded.
    const VirtualCard other = TableCard(1);
    VirtualShot bare = ShotOfCard(other, 3.0f, 30.0f, 0.0);
    bare.position.x += 6.0f;
    bare.lookAt.x += 6.0f;
    VirtualShot end = bare;
    end.time = 1.0;
    VirtualShot onCard = ShotOfCard(other, 2.8f, 30.0f, 1.5);
    VirtualShot closer = ShotOfCard(other, 2.2f, 15.0f, 3.0, 30.0f);
    VirtualCamera camera(TableOptions({other}, {bare, end, onCard, closer}));
    ImageTracker tracker;
    tracker.AddTarget(TargetOf(0));
    tracker.AddTarget(TargetOf(2));
    const std::vector<Step> steps = Film(camera, tracker);
    ASSERT_GT(steps.size(), 80u);
    int measured = 0;
    for (const Step& s : steps)
        for (const TargetResult& r : s.result.targets) {
            EXPECT_FALSE(r.bFound) << r.name << " in frame " << s.result.frameIndex;
            measured += r.bMeasured;
        }
    EXPECT_EQ(measured, 0);
}

TEST(ImageTrackerTest, SeveralCardsAreFollowedAtOnce) {
    const VirtualCard left = TableCard(0, {-1.45f, 0.0f});
    const VirtualCard right = TableCard(1, {1.45f, 0.2f}, 10.0f);
    VirtualShot shot;
    shot.position = {0.0f, 5.6f, -2.6f};
    shot.lookAt = {0.0f, 0.0f, 0.0f};
    VirtualShot end = shot;
    end.time = 1.0;
    end.position.x += 0.4f;
    VirtualCamera camera(TableOptions({left, right}, {shot, end}));
    ImageTracker tracker;
    tracker.AddTarget(TargetOf(0));
    tracker.AddTarget(TargetOf(1));
    const std::vector<Step> steps = Film(camera, tracker);
    ASSERT_TRUE(steps.back().truth[0].bInView && steps.back().truth[1].bInView);
    for (int target = 0; target < 2; ++target) {
        const TargetResult& r = steps.back().result.targets[target];
        EXPECT_TRUE(r.bFound) << r.name;
        EXPECT_LT(CornerError(r, steps.back().truth[target]), 4.0f) << r.name;
    }
}

TEST(ImageTrackerTest, MirroredFramesGiveMirroredCornersAndTheRealPose) {
    const VirtualCard card = TableCard(2);
    VirtualShot shot = ShotOfCard(card, 2.8f, 30.0f, 0.0, -20.0f);
    VirtualShot end = shot;
    end.time = 0.5;
    VirtualCamera camera(TableOptions({card}, {shot, end}));
    camera.RequestMirror(true);
    ImageTracker tracker;
    tracker.AddTarget(TargetOf(2));
    const std::vector<Step> steps = Film(camera, tracker);
    const TargetResult& r = steps.back().result.targets[0];
    ASSERT_TRUE(r.bFound);
    // The truth's corners were mirrored with the frame.
    EXPECT_LT(CornerError(r, steps.back().truth[0]), 4.0f);
    EXPECT_LT(RotationAngleDegrees(r.cameraFromTarget, steps.back().truth[0].cameraFromCard), 3.0f);
}

TEST(TrackabilityTest, DemoCardsAreGoodPlainAndOneSpotPicturesAreRefused) {
    for (const auto& card : DemoCards()) {
        const Trackability rating = RateTrackability(card.rgb);
        EXPECT_EQ(rating.verdict, Trackability::Verdict::Good)
            << card.name << ": " << rating.reason << " (" << rating.features << ", "
            << rating.spread << ")";
    }
    // Colouring pages are line drawings on white: weak, but printable.
    const Trackability page = RateTrackability(testing::DemoColouringPage());
    EXPECT_NE(page.verdict, Trackability::Verdict::Untrackable)
        << page.reason << " (" << page.features << ", " << page.spread << ")";
    const cv::Mat plain(400, 600, CV_8UC3, cv::Scalar(240, 240, 240));
    EXPECT_EQ(RateTrackability(plain).verdict, Trackability::Verdict::Untrackable);
    cv::Mat spot = plain.clone();
    cv::Mat corner = spot(cv::Rect(20, 20, 120, 90));
    cv::randu(corner, 0, 255);
    const Trackability bunched = RateTrackability(spot);
    EXPECT_EQ(bunched.verdict, Trackability::Verdict::Untrackable) << bunched.reason;
    EXPECT_EQ(RateTrackability(cv::Mat()).verdict, Trackability::Verdict::Untrackable);
}

}  // namespace
}  // namespace engine::ar
