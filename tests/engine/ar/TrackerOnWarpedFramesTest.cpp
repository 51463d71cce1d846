// The tracker without GL (for the sanitizer runs): a demo card warped into a frame by a known
// homography is found with its corners and no other card; a blank frame gives nothing; the worker
// answers through the main-thread queue at phase 1.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/TrackerWorker.h"
#include "engine/core/Engine.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine::ar {
namespace {

using testing::DemoCards;

// A picture is warped onto a soft random background at corners the test chooses, so the right
// answer is known without rendering a scene. Two tests hand such frames straight to
// ImageTracker::Process and compare flags, events and corners. The third sends them through
// TrackerWorker, whose answers come back only while the harness runs the engine. Results are
// matched to pictures by the order in which the targets were added.
constexpr int W = 640, H = 480;
// Top left, top right, bottom right, bottom left of the picture, in pixels with y down;
// WarpedFrame lists its source corners in the same order.
const std::vector<cv::Point2f> CORNERS = {{150, 90}, {520, 120}, {560, 400}, {110, 380}};

CameraFrame WarpedFrame(const cv::Mat& picture, const std::vector<cv::Point2f>& corners,
                        std::uint64_t index) {
    cv::Mat frame(H, W, CV_8UC3);
    // The seed is fixed, so the background is the same in every frame and a run can be repeated.
    cv::RNG rng(11);
    // A grid of 40 by 30 cells blown up 16 times gives smooth blotches instead of noise in single
    // pixels.
    cv::Mat coarse(H / 16, W / 16, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, 60, 200);
    cv::resize(coarse, frame, frame.size(), 0, 0, cv::INTER_CUBIC);
    if (!picture.empty()) {
        // Pixel centres lie on whole numbers, so the outer edges are half a pixel further out: a
        // picture 600 wide runs from -0.5 to 599.5. The chosen corners therefore mark the
        // picture's edge and not its outermost pixel centres.
        const std::vector<cv::Point2f> src = {{-0.5f, -0.5f},
                                              {picture.cols - 0.5f, -0.5f},
                                              {picture.cols - 0.5f, picture.rows - 0.5f},
                                              {-0.5f, picture.rows - 0.5f}};
        const cv::Mat h = cv::getPerspectiveTransform(src, corners);
        cv::Mat warped, mask;
        cv::warpPerspective(picture, warped, h, frame.size(), cv::INTER_AREA);
        // A white sheet warped the same way marks where the card lies. Without the mask the black
        // around the warped card would overwrite the background.
        cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, h, frame.size());
        warped.copyTo(frame, mask);
    }
    CameraFrame f;
    f.rgb = frame;
    f.index = index;
    f.timestamp = static_cast<double>(index) / 30.0;
    f.intrinsics = CameraIntrinsics::FromHorizontalFov(W, H, 60.0);
    return f;
}

// A number past the demo cards, such as 99, gives the background alone.
CameraFrame WarpedFrame(std::size_t card, std::uint64_t index) {
    return WarpedFrame(card < DemoCards().size() ? DemoCards()[card].rgb : cv::Mat(), CORNERS,
                       index);
}

TEST(TrackerOnWarpedFramesTest, TheWarpedCardIsFoundWithItsCornersAndNoOther) {
    TrackerOptions options;
    // One frame must be enough for Found, as Process is called once before the check, and without
    // smoothing the corners are those measured in that frame.
    options.foundAfter = 1;
    options.bSmooth = false;
    ImageTracker tracker(options);
    for (const auto& card : DemoCards())
        tracker.AddTarget(
            std::make_shared<ImageTarget>(card.name, card.rgb, card.width, card.height));
    ASSERT_EQ(tracker.TargetCount(), DemoCards().size());
    const TrackerFrameResult r = tracker.Process(WarpedFrame(2, 0));
    ASSERT_EQ(r.targets.size(), DemoCards().size());
    for (std::size_t t = 0; t < r.targets.size(); ++t) {
        EXPECT_EQ(r.targets[t].bFound, t == 2) << r.targets[t].name;
    }
    EXPECT_EQ(r.targets[2].event, TargetEvent::Found);
    for (int c = 0; c < 4; ++c) EXPECT_LT(cv::norm(r.targets[2].corners[c] - CORNERS[c]), 1.5) << c;
    // The pose puts the card in front of the camera, its picture facing it (+Y towards the lens).
    const glm::mat4& pose = r.targets[2].cameraFromTarget;
    // Column 3 of the pose is the card's position and column 1 its Y axis, both as the camera sees
    // them, with +z ahead. A card at (0, 0, 5) facing the lens has Y = (0, 0, -1), and the dot
    // product is -5.
    EXPECT_GT(pose[3].z, 0.0f);
    EXPECT_LT(glm::dot(glm::vec3(pose[1]), glm::vec3(pose[3])), 0.0f);

    // The card goes: lost after the hysteresis; a blank frame finds nothing.
    int lostAt = -1;
    // Counts blank frames from 1 and stops at the Lost event, so lostAt must equal lostAfter
    // exactly. The bound of 10 ends the loop if the event never comes.
    for (int i = 1; i <= 10 && lostAt < 0; ++i) {
        const TrackerFrameResult blank =
            tracker.Process(WarpedFrame(99, static_cast<std::uint64_t>(i)));
        if (blank.targets[2].event == TargetEvent::Lost) lostAt = i;
        for (std::size_t t = 0; t < blank.targets.size(); ++t) {
            if (t != 2) {
                EXPECT_FALSE(blank.targets[t].bFound) << blank.targets[t].name;
            }
        }
    }
    EXPECT_EQ(lostAt, options.lostAfter);
    // The second removal of the same number must fail, and later results have one entry fewer.
    EXPECT_TRUE(tracker.RemoveTarget(2));
    EXPECT_FALSE(tracker.RemoveTarget(2));
    EXPECT_EQ(tracker.Process(WarpedFrame(2, 20)).targets.size(), DemoCards().size() - 1);
}

// A card covering a tenth of the frame seen at a slant of 40–55°, with twenty targets loaded
// (the demo's cards and cards of confetti in their style): found at once, in the right place.
TEST(TrackerOnWarpedFramesTest, ASmallSlantedCardIsFoundAmongTwentyTargets) {
    TrackerOptions options;
    options.foundAfter = 1;
    options.bSmooth = false;
    ImageTracker tracker(options);
    std::vector<cv::Mat> pictures;
    for (const auto& card : DemoCards()) pictures.push_back(card.rgb);
    // Confetti cards fill the list up to twenty, however many demo cards there are; their seeds
    // start at 0.
    for (int seed = 0; pictures.size() < 20; ++seed)
        pictures.push_back(testing::ConfettiCard(seed));
    // Every picture gets the same size, whatever its own shape; only corners in the image are
    // compared here, not poses.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        tracker.AddTarget(
            std::make_shared<ImageTarget>("card" + std::to_string(i), pictures[i], 2.5f, 1.66f));
    struct View {
        std::size_t card;
        std::vector<cv::Point2f> corners;  // 10 % of the frame; slant, roll
    };
    // The area of the first view is about 31,485 of 307,200 pixels, or 10.2 %. The corners follow
    // the picture and not the frame: in the third view, rolled by 160°, the picture's top left
    // lands on the right and its top edge runs leftwards.
    const View views[] = {
        {0, {{49, 77}, {351, 117}, {287, 223}, {55, 200}}},     // 50°, 10°
        {3, {{316, 300}, {433, 164}, {544, 373}, {381, 436}}},  // 55°, −30°
        {5, {{456, 252}, {216, 353}, {204, 224}, {398, 127}}},  // 40°, 160°
    };
    std::uint64_t index = 0;
    for (const View& view : views) {
        // Targets stay loaded, but each view starts afresh. Otherwise the card of the view before
        // could still count as found, because a loss takes several frames.
        tracker.Reset();
        const TrackerFrameResult r =
            tracker.Process(WarpedFrame(pictures[view.card], view.corners, index++));
        for (std::size_t t = 0; t < r.targets.size(); ++t) {
            ASSERT_EQ(r.targets[t].bFound, t == view.card)
                << "view of card " << view.card << ", target " << t;
        }
        for (int c = 0; c < 4; ++c)
            EXPECT_LT(cv::norm(r.targets[view.card].corners[c] - view.corners[c]), 3.0)
                << view.card << " " << c;
    }
}

TEST(TrackerOnWarpedFramesTest, TheWorkerAnswersAtTheInputPhase) {
    HeadlessHarness harness;
    Engine& engine = harness.GetEngine();
    // Declared after the harness, so the worker is destroyed before the engine whose queue it
    // uses.
    TrackerWorker worker(engine.GetMainThreadQueue());
    std::vector<std::string> answers;
    int results = 0, found = 0;
    bool bOutsideInputPhase = false;
    const auto& card = DemoCards()[1];
    // The number comes back at once and the outcome later through the callback. Callbacks run
    // while the harness drives the engine, so the plain counters and the vector need no lock.
    const int id =
        worker.AddTarget(card.name, card.rgb, card.width, card.height, [&](int loaded, bool ok) {
            answers.push_back("loaded " + std::to_string(loaded) + (ok ? " ok" : " failed"));
            bOutsideInputPhase = bOutsideInputPhase || engine.CurrentPhase() != 1;
        });
    // An empty picture still gets a number; the failure is told only in the callback.
    const int bad = worker.AddTarget("empty", cv::Mat(), 1.0f, 1.0f, [&](int loaded, bool ok) {
        answers.push_back("loaded " + std::to_string(loaded) + (ok ? " ok" : " failed"));
    });
    worker.SetResultHandler([&](const TrackerFrameResult& r) {
        ++results;
        bOutsideInputPhase = bOutsideInputPhase || engine.CurrentPhase() != 1;
        // The target that failed to load has no entry, so the single result belongs to the good
        // card.
        ASSERT_EQ(r.targets.size(), 1u);
        EXPECT_EQ(r.targets[0].target, id);
        found += r.targets[0].event == TargetEvent::Found;
    });
    for (std::uint64_t i = 0; i < 3; ++i) {
        worker.Submit(WarpedFrame(1, i));
        // Reading the count after Submit loses nothing, because the handler cannot run until the
        // harness does. Waiting for each answer before the next frame gives every frame its own
        // result.
        const int before = results;
        ASSERT_TRUE(harness.RunUntilDone([&] { return results > before; }, 30.0));
    }
    // Found is an event and not a state: it comes once in the three frames, although the card is
    // in all of them.
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(bOutsideInputPhase);
    worker.RemoveTarget(id, [&](int removed, bool ok) {
        answers.push_back("unloaded " + std::to_string(removed) + (ok ? " ok" : " failed"));
    });
    // Two load answers and one unload answer; the comparison below also fixes their order.
    ASSERT_TRUE(harness.RunUntilDone([&] { return answers.size() == 3; }, 30.0));
    EXPECT_EQ(answers, (std::vector<std::string>{"loaded " + std::to_string(id) + " ok",
                                                 "loaded " + std::to_string(bad) + " failed",
                                                 "unloaded " + std::to_string(id) + " ok"}));
    EXPECT_EQ(worker.TrackedFrames(), 3u);
}

}  // namespace
}  // namespace engine::ar
