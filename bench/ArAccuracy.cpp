// The tracker's accuracy on generated frames (not a Google Benchmark program; prints a table):
// the loaded cards warped onto varied backgrounds with perspective up to 60°, covering 10 % to
// 90 % of the frame, with blur, noise, light changes and, in half the frames, 30 % of the card
// covered; each frame searched on its own (stills). Then 1,000 frames without a loaded card
// (clutter, confetti, prints of cards that are not loaded, plain tables) for false detections,
// and, for the demo cards, the virtual camera's sequences for frames to first detection and to
// loss.
//
//   orvella-ar-accuracy [FRAMES_PER_SIZE] [--targets N] [--cards demo|confetti] [--log]
//
// FRAMES_PER_SIZE defaults to 200. The demo set loads the first N of the demo's six cards, then
// confetti cards up to N (default 6); the confetti set loads N (default 20) confetti cards the
// tracker was never tuned on. --log prints the tracker's debug log (why each candidate was
// refused).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/desktop/VirtualCamera.h"
#include "engine/core/Log.h"

namespace {

using namespace engine::ar;

constexpr int W = 640, H = 480;

cv::Mat Background(cv::RNG& rng) {
    cv::Mat bg(H, W, CV_8UC3);
    switch (rng.uniform(0, 3)) {
        case 0: {  // a smooth gradient with blotches: a desk or a wall
            const cv::Scalar a(rng.uniform(40, 220), rng.uniform(40, 220), rng.uniform(40, 220));
            const cv::Scalar b(rng.uniform(40, 220), rng.uniform(40, 220), rng.uniform(40, 220));
            for (int y = 0; y < H; ++y) bg.row(y).setTo(a + (b - a) * (static_cast<double>(y) / H));
            for (int i = 0; i < 12; ++i)
                cv::circle(
                    bg, {rng.uniform(0, W), rng.uniform(0, H)}, rng.uniform(20, 120),
                    cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)),
                    cv::FILLED, cv::LINE_AA);
            cv::GaussianBlur(bg, bg, {0, 0}, 15);
            break;
        }
        case 1: {  // clutter: many small sharp shapes (books, toys, a patterned cloth)
            bg.setTo(cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)));
            for (int i = 0; i < 400; ++i) {
                const cv::Point p(rng.uniform(0, W), rng.uniform(0, H));
                const cv::Scalar c(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
                if (i % 2)
                    cv::rectangle(bg, p, p + cv::Point(rng.uniform(3, 40), rng.uniform(3, 40)), c,
                                  cv::FILLED);
                else
                    cv::line(bg, p, p + cv::Point(rng.uniform(-40, 40), rng.uniform(-40, 40)), c,
                             rng.uniform(1, 4));
            }
            break;
        }
        default: {  // fine noise texture: carpet, wood
            cv::Mat noise(H / 8, W / 8, CV_8UC3);
            rng.fill(noise, cv::RNG::UNIFORM, 60, 200);
            cv::resize(noise, bg, bg.size(), 0, 0, cv::INTER_CUBIC);
            cv::Mat fine(H, W, CV_8UC3);
            rng.fill(fine, cv::RNG::NORMAL, 0, 18);
            bg += fine;
            break;
        }
    }
    return bg;
}

struct Warp {
    std::vector<cv::Point2f> corners;  // TL, TR, BR, BL in the frame
    bool ok = false;
};

// A card of aspect `aspect` seen with `tiltDeg` of tilt (random direction), rolled, covering
// `area` of the frame, wholly inside it.
Warp RandomView(cv::RNG& rng, double aspect, double area, double tiltDeg) {
    const double f = 500.0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const double tilt = tiltDeg * CV_PI / 180.0, azimuth = rng.uniform(0.0, 2 * CV_PI);
        const double roll = rng.uniform(0.0, 2 * CV_PI);
        const cv::Vec3d axis(std::cos(azimuth), std::sin(azimuth), 0.0);
        cv::Matx33d rt, rr;
        cv::Rodrigues(axis * tilt, rt);
        cv::Rodrigues(cv::Vec3d(0, 0, roll), rr);
        const cv::Matx33d r = rt * rr;
        const double w = 1.0, h = 1.0 / aspect;
        const cv::Vec3d local[4] = {
            {-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
        auto project = [&](double distance) {
            std::vector<cv::Point2f> p;
            for (const auto& l : local) {
                const cv::Vec3d c = r * l + cv::Vec3d(0, 0, distance);
                p.emplace_back(static_cast<float>(f * c[0] / c[2]),
                               static_cast<float>(f * c[1] / c[2]));
            }
            return p;
        };
        const double a1 = cv::contourArea(project(3.0));
        const double distance = 3.0 * std::sqrt(a1 / (area * W * H));
        std::vector<cv::Point2f> p = project(distance);
        const cv::Rect2f box = cv::boundingRect(p);
        float dx, dy;
        if (box.width < W - 2 && box.height < H - 2) {
            dx = static_cast<float>(rng.uniform(1.0, static_cast<double>(W - 1 - box.width))) -
                 box.x;
            dy = static_cast<float>(rng.uniform(1.0, static_cast<double>(H - 1 - box.height))) -
                 box.y;
        } else if (area > 0.6) {
            // A card filling the frame overflows it: centred, its corners outside.
            dx = 0.5f * W - (box.x + 0.5f * box.width);
            dy = 0.5f * H - (box.y + 0.5f * box.height);
        } else {
            continue;
        }
        for (auto& c : p) c += cv::Point2f(dx, dy);
        // Keep the printed orientation: TL first, clockwise on screen.
        if (cv::contourArea(p, true) < 0) std::reverse(p.begin(), p.end());
        return {p, true};
    }
    return {};
}

struct Card {
    std::string name;
    cv::Mat rgb;
    float width = 2.5f, height = 1.66f;
};

// Seeds of confetti cards that are never loaded: prints lying about in the frames without a card.
constexpr int UNLOADED_SEEDS = 1000;

// `picture` warped into `frame` as seen in `view`.
void Paste(cv::Mat& frame, const cv::Mat& picture, const std::vector<cv::Point2f>& view) {
    const std::vector<cv::Point2f> src = {{-0.5f, -0.5f},
                                          {picture.cols - 0.5f, -0.5f},
                                          {picture.cols - 0.5f, picture.rows - 0.5f},
                                          {-0.5f, picture.rows - 0.5f}};
    const cv::Mat hm = cv::getPerspectiveTransform(src, view);
    cv::Mat warped, mask;
    cv::warpPerspective(picture, warped, hm, frame.size(), cv::INTER_AREA);
    cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, hm, frame.size(),
                        cv::INTER_AREA);
    warped.copyTo(frame, mask);
}

struct Stats {
    int frames = 0, found = 0, wrong = 0;
    std::vector<float> errors;
    void Add(bool bFound, bool bWrong, float error) {
        ++frames;
        found += bFound;
        wrong += bWrong;
        if (bFound) errors.push_back(error);
    }
    float Percentile(double p) {
        if (errors.empty()) return 0.0f;
        std::sort(errors.begin(), errors.end());
        return errors[std::min(errors.size() - 1, static_cast<std::size_t>(p * errors.size()))];
    }
};

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    int perSize = 200, targetCount = -1;
    bool bDemo = true;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--targets") == 0 && a + 1 < argc) {
            targetCount = std::clamp(std::atoi(argv[++a]), 1, 200);
        } else if (std::strcmp(argv[a], "--cards") == 0 && a + 1 < argc) {
            bDemo = std::strcmp(argv[++a], "confetti") != 0;
        } else if (std::strcmp(argv[a], "--log") == 0) {
            engine::Log::SetDebugEnabled(true);  // the tracker's reasons for every refusal
        } else if (std::atoi(argv[a]) > 0) {
            perSize = std::max(10, std::atoi(argv[a]));
        } else {
            std::fprintf(stderr,
                         "usage: orvella-ar-accuracy [FRAMES_PER_SIZE] [--targets N] [--cards "
                         "demo|confetti] [--log]\n");
            return 2;
        }
    }
    std::vector<Card> cards;
    if (bDemo)
        for (const auto& demo : testing::DemoCards())
            cards.push_back({demo.name, demo.rgb, demo.width, demo.height});
    if (targetCount < 0) targetCount = bDemo ? static_cast<int>(cards.size()) : 20;
    cards.resize(std::min(cards.size(), static_cast<std::size_t>(targetCount)));
    for (int seed = 0; static_cast<int>(cards.size()) < targetCount; ++seed)
        cards.push_back({"confetti" + std::to_string(seed), testing::ConfettiCard(seed)});
    const std::size_t demoCards = bDemo ? std::min(cards.size(), testing::DemoCards().size()) : 0;
    std::vector<cv::Mat> unloadedDemo;
    for (std::size_t d = demoCards; d < testing::DemoCards().size(); ++d)
        unloadedDemo.push_back(testing::DemoCards()[d].rgb);
    std::printf("%zu targets loaded (%zu demo cards, %zu confetti cards)\n\n", cards.size(),
                demoCards, cards.size() - demoCards);
    TrackerOptions options;
    options.foundAfter = 1;
    options.lostAfter = 1;
    options.bSmooth = false;
    ImageTracker tracker(options);
    for (const auto& card : cards)
        tracker.AddTarget(
            std::make_shared<ImageTarget>(card.name, card.rgb, card.width, card.height));
    const CameraIntrinsics k = CameraIntrinsics::FromHorizontalFov(W, H, 65.0);
    cv::RNG rng(2027);

    std::printf(
        "| card area | frames | found | wrong card | corner error median / 95%% (px) "
        "|\n|---|---|---|---|---|\n");
    std::uint64_t index = 0;
    for (double area : {0.10, 0.25, 0.50, 0.90}) {
        Stats stats, occluded;
        for (int i = 0; i < perSize; ++i) {
            const int c = rng.uniform(0, static_cast<int>(cards.size()));
            const cv::Mat& picture = cards[c].rgb;
            // Steep views of a card filling the frame cannot stay inside it.
            const double tilt = rng.uniform(0.0, area > 0.6 ? 35.0 : 60.0);
            const Warp view =
                RandomView(rng, static_cast<double>(picture.cols) / picture.rows, area, tilt);
            if (!view.ok) continue;
            cv::Mat frame = Background(rng);
            Paste(frame, picture, view.corners);
            const bool bOcclude = i % 2 == 1;
            if (bOcclude) {  // a hand over 30 % of the card, from one side
                const cv::Rect box = cv::boundingRect(view.corners);
                cv::Rect hand = box;
                hand.width = static_cast<int>(box.width * 0.3);
                if (rng.uniform(0, 2)) hand.x = box.x + box.width - hand.width;
                cv::rectangle(
                    frame, hand,
                    cv::Scalar(rng.uniform(150, 230), rng.uniform(110, 180), rng.uniform(90, 150)),
                    cv::FILLED);
            }
            const double light = rng.uniform(0.5, 1.3);
            frame.convertTo(frame, -1, light, 0);
            const double blur = rng.uniform(0.0, 1.5);
            if (blur > 0.2) cv::GaussianBlur(frame, frame, {0, 0}, blur);
            cv::Mat noise(frame.size(), CV_16SC3);
            rng.fill(noise, cv::RNG::NORMAL, 0, rng.uniform(0.0, 6.0));
            cv::Mat sum;
            frame.convertTo(sum, CV_16SC3);
            sum += noise;
            sum.convertTo(frame, CV_8UC3);

            CameraFrame f;
            f.rgb = frame;
            f.index = index++;
            f.timestamp = f.index / 30.0;
            f.intrinsics = k;
            tracker.Reset();
            const TrackerFrameResult r = tracker.Process(f);
            bool bFound = false, bWrong = false;
            float error = 0.0f;
            for (std::size_t t = 0; t < r.targets.size(); ++t) {
                if (!r.targets[t].bFound) continue;
                if (static_cast<int>(t) != c) {
                    bWrong = true;
                    continue;
                }
                bFound = true;
                for (int q = 0; q < 4; ++q)
                    error = std::max(error, static_cast<float>(cv::norm(r.targets[t].corners[q] -
                                                                        view.corners[q])));
            }
            (bOcclude ? occluded : stats).Add(bFound, bWrong, error);
        }
        for (auto* s : {&stats, &occluded}) {
            std::printf("| %d %%%s | %d | %.1f %% | %d | %.2f / %.2f |\n",
                        static_cast<int>(area * 100), s == &occluded ? ", 30 % covered" : "",
                        s->frames, 100.0 * s->found / std::max(1, s->frames), s->wrong,
                        s->Percentile(0.5), s->Percentile(0.95));
        }
    }

    // Frames without a loaded card: backgrounds, a third with confetti like the cards' but no
    // card, a third with a print of a card that is not loaded, of the same style (with fewer
    // than all demo cards loaded, half of those are the other demo cards).
    int falseFrames = 0;
    for (int i = 0; i < 1000; ++i) {
        cv::Mat frame = Background(rng);
        if (i % 3 == 1) {
            // Every other one a demo card left out of the loaded set, when there are such: a card
            // of the same design as the loaded ones.
            const cv::Mat print =
                i % 2 == 1 && !unloadedDemo.empty()
                    ? unloadedDemo[static_cast<std::size_t>(i / 2) % unloadedDemo.size()]
                    : testing::ConfettiCard(UNLOADED_SEEDS + i);
            const Warp view = RandomView(rng, static_cast<double>(print.cols) / print.rows,
                                         rng.uniform(0.1, 0.6), rng.uniform(0.0, 60.0));
            if (view.ok) Paste(frame, print, view.corners);
        }
        if (i % 3 == 0) {
            // Confetti like the cards' but no card of the set.
            for (int j = 0; j < 500; ++j) {
                const cv::Point p(rng.uniform(0, W), rng.uniform(0, H));
                cv::circle(
                    frame, p, rng.uniform(2, 10),
                    cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)),
                    cv::FILLED);
            }
        }
        CameraFrame f;
        f.rgb = frame;
        f.index = index++;
        f.timestamp = f.index / 30.0;
        f.intrinsics = k;
        tracker.Reset();
        const TrackerFrameResult r = tracker.Process(f);
        bool bAny = false;
        for (const auto& t : r.targets) bAny = bAny || t.bFound;
        falseFrames += bAny;
    }
    std::printf("\nFrames without a loaded card: 1000, with a false detection: %d\n", falseFrames);
    if (demoCards == 0) return 0;

    // The virtual camera: the camera glides onto each card from the side, holds, glides off.
    std::printf(
        "\n| virtual camera, card | frames to first detection (after wholly in view) | frames to "
        "loss (after out of view) |\n|---|---|---|\n");
    ImageTracker sequence;  // the usual hysteresis and smoothing
    for (const auto& card : cards)
        sequence.AddTarget(
            std::make_shared<ImageTarget>(card.name, card.rgb, card.width, card.height));
    for (std::size_t c = 0; c < demoCards; ++c) {
        sequence.Reset();
        const VirtualCard vc = testing::TableCard(c);
        VirtualShot away = ShotOfCard(vc, 3.0f, 25.0f, 0.0);
        away.position.x -= 7.0f;
        away.lookAt.x -= 7.0f;
        VirtualShot over = ShotOfCard(vc, 3.0f, 25.0f, 1.0);
        VirtualShot hold = ShotOfCard(vc, 2.6f, 35.0f, 2.0, 20.0f);
        VirtualShot gone = hold;
        gone.time = 3.0;
        gone.position.x += 8.0f;
        gone.lookAt.x += 8.0f;
        VirtualShot end = gone;
        end.time = 3.4;
        VirtualCamera camera(testing::TableOptions({vc}, {away, over, hold, gone, end}));
        camera.Open(0);
        int inView = -1, found = -1, outOfView = -1, lost = -1, frame = 0;
        for (CameraFrame f = camera.Grab(); !f.Empty(); f = camera.Grab(), ++frame) {
            const TrackerFrameResult r = sequence.Process(f);
            const VirtualCardTruth& t = camera.Truth()[0];
            if (inView < 0 && t.bInView) inView = frame;
            if (found < 0 && r.targets[c].event == TargetEvent::Found) found = frame;
            if (found >= 0 && outOfView < 0 && t.areaFraction < 0.001f) outOfView = frame;
            if (outOfView >= 0 && lost < 0 && r.targets[c].event == TargetEvent::Lost) lost = frame;
        }
        std::printf("| %s | %d | %d |\n", cards[c].name.c_str(), found - inView, lost - outOfView);
    }
    return 0;
}
