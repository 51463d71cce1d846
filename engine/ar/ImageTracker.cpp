#include "engine/ar/ImageTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "engine/ar/PictureLikeness.h"
#include "engine/ar/PlanarPose.h"
#include "engine/core/Log.h"

namespace engine::ar {

namespace {

// Flow points whose way back misses their start by more than this (pixels) slid off their spot.
constexpr float MAX_FORWARD_BACKWARD = 1.0f;
constexpr double DETECTION_RANSAC_PIXELS = 4.0;
constexpr double TRACKING_RANSAC_PIXELS = 3.0;
// Correlation of the frame with the picture below which a detection is refused. A card seen in
// blur, dim light and with a third of it covered stays above 0.5; a different card of the same
// design (the demo's share their frame and panel) stays below 0.35.
constexpr double MIN_LIKENESS = 0.45;
// Another loaded picture counts as a look-alike of a target when it looks this much like it
// (PictureLikeness's trimmed score); a detection must then look more like the target than like
// each look-alike by LOOK_ALIKE_MARGIN over all cells. The demo's cards (one frame and panel,
// different animals) score about 0.1 higher for the card that is there than for another.
constexpr double LOOK_ALIKE = 0.45;
constexpr double LOOK_ALIKE_MARGIN = 0.03;
// Rows of the descriptor index compared per feature of the frame: 32 finds the nearest row often
// enough for the ratio test, at about 2.5 ms for 1,500 features against twenty targets.
constexpr int SEARCH_BUDGET = 32;
// Targets tried per detection, those with the most matches first.
constexpr std::size_t MAX_CANDIDATES = 4;
// Margin around a card's outline for the registration's window (pixels), past the flow's reach.
constexpr int REGISTRATION_MARGIN = 24;
// Least spacing of the registration's points in the frame (pixels).
constexpr int REGISTRATION_SPACING = 6;

std::vector<cv::Point2f> Pick(const std::vector<cv::Point2f>& points,
                              const std::vector<unsigned char>& keep) {
    std::vector<cv::Point2f> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) out.push_back(points[i]);
    return out;
}

// Which matches agree with the most common turn, within ±TURN_TOLERANCE degrees. `turns` in
// degrees, any range. Perspective bends a card's features by up to about 20° at the steepest
// views the tracker follows, and ORB's orientation of a small blurred corner strays by 10–15°.
constexpr float TURN_TOLERANCE = 45.0f;
std::vector<unsigned char> AgreeingTurns(const std::vector<float>& turns) {
    constexpr int BINS = 36;  // of 10°
    constexpr int HALF_WINDOW = static_cast<int>(TURN_TOLERANCE / 10.0f);
    std::array<int, BINS> histogram{};
    std::vector<int> bins(turns.size());
    for (std::size_t i = 0; i < turns.size(); ++i) {
        float degrees = std::fmod(turns[i], 360.0f);
        if (degrees < 0.0f) degrees += 360.0f;
        bins[i] = std::min(BINS - 1, static_cast<int>(degrees / 10.0f));
        ++histogram[static_cast<std::size_t>(bins[i])];
    }
    int bestCentre = 0, bestCount = -1;
    for (int centre = 0; centre < BINS; ++centre) {
        int count = 0;
        for (int d = -HALF_WINDOW; d <= HALF_WINDOW; ++d)
            count += histogram[static_cast<std::size_t>((centre + d + BINS) % BINS)];
        if (count > bestCount) {
            bestCount = count;
            bestCentre = centre;
        }
    }
    std::vector<unsigned char> keep(turns.size(), 0);
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const int offset = (bins[i] - bestCentre + BINS + BINS / 2) % BINS - BINS / 2;
        keep[i] = std::abs(offset) <= HALF_WINDOW;
    }
    return keep;
}

}  // namespace

struct ImageTracker::Track {
    int index = -1;
    ImageTargetPtr target;
    bool bFollowing = false;  // flow points are valid for the last frame
    bool bFound = false;
    bool bMeasured = false;  // verified in the current frame
    int verifiedRun = 0;
    int missRun = 0;
    int inliers = 0;
    std::uint64_t lastDetected = 0;
    // Points were last chosen while part of the card was outside the frame: choose again as it
    // comes in, or the fit rests on one side of the card.
    bool bSeededPartly = false;
    std::uint64_t seededAt = 0;
    cv::Mat homography;
    std::array<cv::Point2f, 4> corners{};
    std::vector<cv::Point2f> onTarget;
    std::vector<cv::Point2f> inFrame;
    std::array<OneEuroFilter, 8> filters;
    std::array<cv::Point2f, 4> smoothed{};
    glm::mat4 pose{1.0f};
    cv::Mat likenessPicture;  // the picture as PictureLikeness compares it
    // Loaded pictures of the same design, at this picture's likeness size.
    std::vector<LookAlike> lookAlikes;
};

ImageTracker::ImageTracker(TrackerOptions options)
    : _options(options), _detector(MakeFeatureDetector(options.frameFeatures)) {
    _options.foundAfter = std::max(1, _options.foundAfter);
    _options.lostAfter = std::max(1, _options.lostAfter);
}

ImageTracker::~ImageTracker() = default;

int ImageTracker::AddTarget(ImageTargetPtr target) {
    if (!target || !target->IsValid()) return -1;
    auto track = std::make_unique<Track>();
    track->index = _nextIndex++;
    track->target = std::move(target);
    _tracks.push_back(std::move(track));
    _bTrainDirty = true;
    return _tracks.back()->index;
}

bool ImageTracker::RemoveTarget(int index) {
    auto it = std::find_if(_tracks.begin(), _tracks.end(),
                           [index](const auto& t) { return t->index == index; });
    if (it == _tracks.end()) return false;
    _tracks.erase(it);
    _bTrainDirty = true;
    return true;
}

std::size_t ImageTracker::TargetCount() const { return _tracks.size(); }

void ImageTracker::Reset() {
    for (auto& track : _tracks) {
        track->bFollowing = track->bFound = false;
        track->verifiedRun = track->missRun = 0;
    }
    _previousGrey.release();
}

TrackerFrameResult ImageTracker::Process(const CameraFrame& frame) {
    TrackerFrameResult result;
    result.frameIndex = frame.index;
    result.timestamp = frame.timestamp;
    if (frame.Empty()) return result;
    ++_frames;

    cv::Mat grey;
    cv::cvtColor(frame.rgb, grey, cv::COLOR_RGB2GRAY);
    if (frame.bMirrored) cv::flip(grey, grey, 1);

    const bool bHavePrevious = !_previousGrey.empty() && _previousGrey.size() == grey.size();
    bool bAnyFollowing = false;
    for (auto& track : _tracks) {
        track->bMeasured = false;
        if (!bHavePrevious) track->bFollowing = false;
        if (track->bFollowing) TrackByFlow(*track, grey);
        bAnyFollowing = bAnyFollowing || track->bFollowing;
    }

    bool bSomeUnfollowed = false, bRedetectDue = false;
    for (const auto& track : _tracks) {
        bSomeUnfollowed = bSomeUnfollowed || !track->bFollowing;
        bRedetectDue = bRedetectDue || (track->bFollowing &&
                                        _frames - track->lastDetected >=
                                            static_cast<std::uint64_t>(_options.redetectEvery));
    }
    const std::uint64_t interval =
        bAnyFollowing ? static_cast<std::uint64_t>(std::max(1, _options.detectEveryWhileTracking))
                      : 1;
    const bool bDetectDue = bSomeUnfollowed && _frames - _lastDetection >= interval;
    if (bDetectDue || bRedetectDue) {
        Detect(grey, bRedetectDue);
        result.bDetected = true;
    }

    for (auto& track : _tracks) {
        TargetResult out;
        if (track->bMeasured) {
            ++track->verifiedRun;
            track->missRun = 0;
        } else {
            ++track->missRun;
            track->verifiedRun = 0;
        }
        if (!track->bFound && track->verifiedRun >= _options.foundAfter) {
            track->bFound = true;
            out.event = TargetEvent::Found;
        } else if (track->bFound && track->missRun >= _options.lostAfter) {
            track->bFound = false;
            track->bFollowing = false;
            out.event = TargetEvent::Lost;
        }
        Report(*track, frame, frame.bMirrored, out);
        result.targets.push_back(std::move(out));
    }
    _previousGrey = grey;
    return result;
}

void ImageTracker::TrackByFlow(Track& track, const cv::Mat& grey) {
    track.bFollowing = false;
    const int minPoints = _options.tracking.minInliers;
    if (static_cast<int>(track.inFrame.size()) < minPoints) return;
    std::vector<cv::Point2f> next, back;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> error;
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    cv::calcOpticalFlowPyrLK(_previousGrey, grey, track.inFrame, next, status, error,
                             cv::Size(21, 21), 3, criteria);
    cv::calcOpticalFlowPyrLK(grey, _previousGrey, next, back, backStatus, error, cv::Size(21, 21),
                             3, criteria);
    std::vector<cv::Point2f> onTarget, moved;
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (status[i] && backStatus[i] &&
            cv::norm(back[i] - track.inFrame[i]) < MAX_FORWARD_BACKWARD) {
            onTarget.push_back(track.onTarget[i]);
            moved.push_back(next[i]);
        }
    }
    if (static_cast<int>(moved.size()) < minPoints) return;
    std::vector<unsigned char> mask;
    const cv::Mat h =
        cv::findHomography(onTarget, moved, cv::RANSAC, TRACKING_RANSAC_PIXELS, mask, 500, 0.995);
    if (h.empty()) return;
    const std::vector<cv::Point2f> inliersOnTarget = Pick(onTarget, mask);
    const HomographyVerdict verdict =
        CheckHomography(h, track.target->Corners(), grey.size(), inliersOnTarget,
                        static_cast<int>(moved.size()), _options.tracking);
    if (!verdict.bAccepted) return;
    track.homography = h;
    track.corners = verdict.corners;
    track.onTarget = inliersOnTarget;
    track.inFrame = Pick(moved, mask);
    track.inliers = static_cast<int>(inliersOnTarget.size());
    track.bMeasured = true;
    track.bFollowing = true;
    // Points are lost to occlusion and to the edges of the frame; fresh ones, registered on the
    // picture again, keep the fit strong and true.
    const bool bCameIn = track.bSeededPartly && _frames - track.seededAt >= 3;
    if (track.inliers < _options.trackPoints / 2 || bCameIn) {
        if (!Refine(track, grey)) Seed(track, grey);
        if (!track.bFollowing) return;
        track.bMeasured = true;
    }
}

void ImageTracker::Detect(const cv::Mat& grey, bool bIncludeFollowed) {
    _lastDetection = _frames;
    const double scale = std::min(
        1.0, static_cast<double>(_options.detectionMaxSide) / std::max(grey.cols, grey.rows));
    cv::Mat small = grey;
    if (scale < 1.0) cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    _detector->detectAndCompute(small, cv::noArray(), keypoints, descriptors);
    if (descriptors.rows < _options.detection.minInliers) return;

    // One matcher over every loaded target, so that the ratio test also weighs the other cards:
    // a feature that looks the same on two cards (a shared frame, logo or layout) is ambiguous
    // and left out, and only what tells the cards apart counts.
    if (_bTrainDirty) BuildTrainingSet();
    if (_index.Size() < 2) return;
    std::vector<std::vector<cv::DMatch>> knn;
    _index.Search(descriptors, 4, SEARCH_BUDGET, knn);
    std::vector<std::vector<cv::Point2f>> onTargets(_tracks.size()), inFrames(_tracks.size());
    std::vector<std::vector<float>> turns(_tracks.size());
    for (const auto& neighbours : knn) {
        if (neighbours.empty()) continue;
        const TrainRow& best = _trainRows[neighbours[0].trainIdx];
        // The next neighbour that is not the same spot of the same card (ORB finds one corner
        // at several scales, and those rows look alike by right).
        float second = std::numeric_limits<float>::max();
        for (std::size_t j = 1; j < neighbours.size(); ++j) {
            const TrainRow& other = _trainRows[neighbours[j].trainIdx];
            if (other.track == best.track && cv::norm(other.point - best.point) < 12.0) continue;
            second = neighbours[j].distance;
            break;
        }
        if (neighbours[0].distance >= _options.ratio * second) continue;
        const cv::KeyPoint& k = keypoints[static_cast<std::size_t>(neighbours[0].queryIdx)];
        const cv::Point2f p = k.pt;
        turns[best.track].push_back(k.angle - best.angle);
        onTargets[best.track].push_back(best.point);
        inFrames[best.track].push_back(
            cv::Point2f(static_cast<float>(p.x / scale), static_cast<float>(p.y / scale)));
    }
    // A card lies turned as a whole: its right matches agree on how far the frame's features are
    // turned from the target's, chance matches spread over the circle. Only the matches of the
    // most common turn vote for a target and go on to RANSAC.
    std::vector<std::vector<cv::Point2f>> votedOnTarget(_tracks.size()),
        votedInFrame(_tracks.size());
    for (std::size_t t = 0; t < _tracks.size(); ++t) {
        if (static_cast<int>(onTargets[t].size()) < _options.detection.minInliers) continue;
        const std::vector<unsigned char> keep = AgreeingTurns(turns[t]);
        votedOnTarget[t] = Pick(onTargets[t], keep);
        votedInFrame[t] = Pick(inFrames[t], keep);
    }
    // The targets with the most votes first, and only a few of them: a frame holds two or three
    // cards at most, and every RANSAC on the chance matches of absent ones costs time.
    std::vector<std::size_t> order;
    for (std::size_t t = 0; t < _tracks.size(); ++t) {
        if (_tracks[t]->bFollowing && !bIncludeFollowed) continue;
        if (static_cast<int>(votedOnTarget[t].size()) >= _options.detection.minInliers)
            order.push_back(t);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return votedOnTarget[a].size() > votedOnTarget[b].size();
    });
    if (order.size() > MAX_CANDIDATES) order.resize(MAX_CANDIDATES);
    // Two cards cannot lie in the same place: a candidate over a card already placed in this frame
    // (followed, or detected with more matches) is a look-alike of it.
    std::vector<std::vector<cv::Point2f>> placed;
    for (const auto& other : _tracks)
        if (other->bMeasured) placed.emplace_back(other->corners.begin(), other->corners.end());
    auto overlapsPlaced = [&](const std::array<cv::Point2f, 4>& corners) {
        const std::vector<cv::Point2f> quad(corners.begin(), corners.end());
        const double area = cv::contourArea(quad);
        for (const auto& other : placed) {
            std::vector<cv::Point2f> common;
            const double shared = cv::intersectConvexConvex(quad, other, common, true);
            if (shared > 0.5 * std::min(area, cv::contourArea(other))) return true;
        }
        return false;
    };
    for (std::size_t t : order) {
        Track& track = *_tracks[t];
        const ImageTarget& target = *track.target;
        const std::vector<cv::Point2f>& onTarget = votedOnTarget[t];
        const std::vector<cv::Point2f>& inFrame = votedInFrame[t];
        // The inlier ratio is taken over all the target's matches, as without the vote.
        const int matches = static_cast<int>(onTargets[t].size());
        std::vector<unsigned char> mask;
        const cv::Mat h = cv::findHomography(onTarget, inFrame, cv::RANSAC, DETECTION_RANSAC_PIXELS,
                                             mask, 500, 0.995);
        if (h.empty()) continue;
        const std::vector<cv::Point2f> inliersOnTarget = Pick(onTarget, mask);
        const HomographyVerdict verdict = CheckHomography(
            h, target.Corners(), grey.size(), inliersOnTarget, matches, _options.detection);
        if (!verdict.bAccepted)
            Log::Debug("AR: {} refused: {} ({} of {} matches)", target.Name(), verdict.reason,
                       inliersOnTarget.size(), matches);
        // Matches that agree by the dozen but sit in one part of the card (the rest plain, covered
        // or too slanted to match) are a card whose outline is only roughly known: registration
        // over the whole picture must then confirm it before the likeness does.
        const bool bRough =
            !verdict.bAccepted && verdict.bOnlyBunched &&
            static_cast<int>(inliersOnTarget.size()) >= 2 * _options.detection.minInliers &&
            2 * static_cast<int>(inliersOnTarget.size()) >= matches;
        if (!verdict.bAccepted && !bRough) continue;
        if (!(track.bFollowing && bIncludeFollowed) && overlapsPlaced(verdict.corners)) {
            Log::Debug("AR: {} refused: lies on another card", target.Name());
            continue;
        }
        // The picture itself must be there: features can agree on a card of the same design
        // while what is printed on it differs.
        const double likeness = bRough ? 1.0 : Likeness(track, h, grey);
        if (likeness < MIN_LIKENESS) {
            Log::Debug("AR: {} refused: looks different (likeness {:.2f})", target.Name(),
                       likeness);
            continue;
        }
        const bool bWasFollowing = track.bFollowing;
        const cv::Mat previous = track.homography;
        const auto previousCorners = track.corners;
        track.homography = h;
        track.corners = verdict.corners;
        const bool bRegistered = Refine(track, grey);
        if (!bRegistered && bRough) {
            // Not confirmed: the track stays as it was.
            track.homography = previous;
            track.corners = previousCorners;
            continue;
        }
        if (!bRegistered) {
            Seed(track, grey);
        } else if (Likeness(track, track.homography, grey) < MIN_LIKENESS) {
            // Registration slid onto something else: its points are no good to follow. What flow
            // measured in this frame, if anything, stands.
            track.homography = previous;
            track.corners = previousCorners;
            track.bFollowing = false;
            continue;
        }
        Log::Debug("AR: {} detected, likeness {:.2f}", target.Name(), likeness);
        // Found afresh (not a drift correction of a followed card): the smoothing starts over, so
        // content does not glide in from where the card was last seen.
        if (!bWasFollowing)
            for (auto& f : track.filters) f.Reset();
        track.inliers = static_cast<int>(inliersOnTarget.size());
        track.bMeasured = true;
        track.lastDetected = _frames;
        placed.emplace_back(track.corners.begin(), track.corners.end());
    }
}

void ImageTracker::BuildTrainingSet() {
    _bTrainDirty = false;
    _trainRows.clear();
    std::vector<cv::Mat> parts;
    for (std::size_t t = 0; t < _tracks.size(); ++t) {
        const ImageTarget& target = *_tracks[t]->target;
        if (target.Descriptors().empty()) continue;
        parts.push_back(target.Descriptors());
        for (const cv::KeyPoint& k : target.Keypoints()) _trainRows.push_back({t, k.pt, k.angle});
    }
    cv::Mat train;
    if (!parts.empty()) cv::vconcat(parts, train);
    _index.Build(train);
    // The pictures to compare frames with, and which loaded pictures look like which.
    for (auto& track : _tracks)
        track->likenessPicture =
            LikenessPicture(track->target->Grey(), LikenessSize(track->target->PixelSize()));
    for (std::size_t t = 0; t < _tracks.size(); ++t) {
        Track& track = *_tracks[t];
        track.lookAlikes.clear();
        const cv::Mat& picture = track.likenessPicture;
        SeenCard asThis;
        asThis.inside = cv::Mat(picture.size(), CV_8U, cv::Scalar(255));
        for (std::size_t o = 0; o < _tracks.size(); ++o) {
            if (o == t) continue;
            asThis.pixels = LikenessPicture(_tracks[o]->target->Grey(), picture.size());
            if (CompareLikeness(asThis, picture, picture).trimmed >= LOOK_ALIKE)
                track.lookAlikes.push_back({o, asThis.pixels});
        }
    }
}

double ImageTracker::Likeness(const Track& track, const cv::Mat& homography,
                              const cv::Mat& grey) const {
    const cv::Mat& picture = track.likenessPicture;
    const SeenCard seen = SeeCard(grey, homography, track.target->PixelSize(), picture.size());
    const LikenessScore score = CompareLikeness(seen, picture, picture);
    // A card of the same design in this place would look nearly as much like the frame: then
    // what tells them apart (the cells where they differ) must favour this one clearly.
    for (const LookAlike& other : track.lookAlikes) {
        const LikenessScore alike = CompareLikeness(seen, other.picture, picture);
        if (score.mean - alike.mean < LOOK_ALIKE_MARGIN) {
            Log::Debug("AR: {} looks as much like {} ({:.2f} / {:.2f})", track.target->Name(),
                       _tracks[other.track]->target->Name(), score.mean, alike.mean);
            return 0.0;
        }
    }
    return score.trimmed;
}

bool ImageTracker::Refine(Track& track, const cv::Mat& grey) {
    // Feature positions from the coarse levels of the pyramid are off by pixels, and a homography
    // fitted to them puts the corners off by more. Registering the target's picture, warped by
    // that homography, onto the frame with optical flow gives sub-pixel correspondences.
    const ImageTarget& target = *track.target;
    // Only the window around the card is warped and searched.
    std::vector<cv::Point2f> outline(track.corners.begin(), track.corners.end());
    cv::Rect window = cv::boundingRect(outline);
    window.x -= REGISTRATION_MARGIN;
    window.y -= REGISTRATION_MARGIN;
    window.width += 2 * REGISTRATION_MARGIN;
    window.height += 2 * REGISTRATION_MARGIN;
    window &= cv::Rect(0, 0, grey.cols, grey.rows);
    if (window.width < 16 || window.height < 16) return false;
    cv::Mat shift = cv::Mat::eye(3, 3, CV_64F);
    shift.at<double>(0, 2) = -window.x;
    shift.at<double>(1, 2) = -window.y;
    cv::Mat h64;
    track.homography.convertTo(h64, CV_64F);
    cv::Mat warped;
    cv::warpPerspective(target.Grey(), warped, shift * h64, window.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    // The target's own corners (chosen once, strongest first) where the card shows in the
    // window, kept off the card's border as in Seed.
    cv::Point2f centre(0, 0);
    for (const auto& c : track.corners) centre += c * 0.25f;
    std::vector<cv::Point2f> inner;
    for (const auto& c : track.corners) inner.push_back(centre + (c - centre) * 0.92f);
    const std::vector<cv::Point2f>& candidates = target.TrackPoints();
    if (candidates.empty()) return false;
    std::vector<cv::Point2f> projected;
    cv::perspectiveTransform(candidates, projected, h64);
    const cv::Rect2f inside(
        static_cast<float>(window.x) + 2.0f, static_cast<float>(window.y) + 2.0f,
        static_cast<float>(window.width) - 4.0f, static_cast<float>(window.height) - 4.0f);
    // At most one point per cell of REGISTRATION_SPACING pixels of the frame: a card seen small
    // would otherwise crowd its strongest corners into its busiest spot.
    const int columns = window.width / REGISTRATION_SPACING + 1;
    std::vector<unsigned char> taken(
        static_cast<std::size_t>(columns * (window.height / REGISTRATION_SPACING + 1)), 0);
    std::vector<cv::Point2f> points, onTarget;
    for (std::size_t i = 0;
         i < projected.size() && static_cast<int>(points.size()) < _options.trackPoints; ++i) {
        const cv::Point2f& p = projected[i];
        if (!inside.contains(p) || cv::pointPolygonTest(inner, p, false) <= 0) continue;
        const int cell = (static_cast<int>(p.y) - window.y) / REGISTRATION_SPACING * columns +
                         (static_cast<int>(p.x) - window.x) / REGISTRATION_SPACING;
        if (taken[static_cast<std::size_t>(cell)]) continue;
        taken[static_cast<std::size_t>(cell)] = 1;
        points.push_back(p);
        onTarget.push_back(candidates[i]);
    }
    if (static_cast<int>(points.size()) < _options.tracking.minInliers) return false;
    const cv::Point2f offset(static_cast<float>(window.x), static_cast<float>(window.y));
    for (auto& p : points) p -= offset;
    std::vector<cv::Point2f> moved;
    std::vector<unsigned char> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(
        warped, grey(window), points, moved, status, error, cv::Size(21, 21), 2,
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01));
    for (auto& p : points) p += offset;
    for (auto& p : moved) p += offset;
    std::vector<cv::Point2f> keptTarget, keptFrame;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!status[i] || cv::norm(moved[i] - points[i]) > 12.0f) continue;
        keptTarget.push_back(onTarget[i]);
        keptFrame.push_back(moved[i]);
    }
    if (static_cast<int>(keptFrame.size()) < _options.tracking.minInliers) return false;
    std::vector<unsigned char> inliers;
    const cv::Mat h =
        cv::findHomography(keptTarget, keptFrame, cv::RANSAC, 2.0, inliers, 500, 0.995);
    if (h.empty()) return false;
    const std::vector<cv::Point2f> inliersOnTarget = Pick(keptTarget, inliers);
    const HomographyVerdict verdict =
        CheckHomography(h, target.Corners(), grey.size(), inliersOnTarget,
                        static_cast<int>(keptFrame.size()), _options.tracking);
    if (!verdict.bAccepted) return false;
    NoteSeeding(track, grey.size());
    track.homography = h;
    track.corners = verdict.corners;
    track.onTarget = inliersOnTarget;
    track.inFrame = Pick(keptFrame, inliers);
    track.bFollowing = true;
    return true;
}

void ImageTracker::Seed(Track& track, const cv::Mat& grey) {
    // Corners to follow inside the card, kept off its border (the table's edge moves differently
    // from the print when the card is lifted).
    cv::Point2f centre(0, 0);
    for (const auto& c : track.corners) centre += c * 0.25f;
    std::vector<cv::Point> polygon;
    for (const auto& c : track.corners) {
        const cv::Point2f inner = centre + (c - centre) * 0.92f;
        polygon.emplace_back(cvRound(inner.x), cvRound(inner.y));
    }
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8U);
    cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
    std::vector<cv::Point2f> points;
    cv::goodFeaturesToTrack(grey, points, _options.trackPoints, 0.01, 7, mask, 5);
    std::vector<cv::Point2f> onTarget;
    if (!points.empty()) cv::perspectiveTransform(points, onTarget, track.homography.inv());
    const cv::Size size = track.target->PixelSize();
    track.onTarget.clear();
    track.inFrame.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const cv::Point2f& t = onTarget[i];
        if (t.x < 0 || t.y < 0 || t.x > size.width - 1 || t.y > size.height - 1) continue;
        track.onTarget.push_back(t);
        track.inFrame.push_back(points[i]);
    }
    track.bFollowing = static_cast<int>(track.inFrame.size()) >= _options.tracking.minInliers;
    NoteSeeding(track, grey.size());
}

void ImageTracker::NoteSeeding(Track& track, cv::Size frame) {
    track.seededAt = _frames;
    track.bSeededPartly = false;
    for (const auto& c : track.corners)
        track.bSeededPartly = track.bSeededPartly || c.x < 0 || c.y < 0 || c.x > frame.width - 1 ||
                              c.y > frame.height - 1;
}

void ImageTracker::Report(Track& track, const CameraFrame& frame, bool bMirrored,
                          TargetResult& out) {
    out.target = track.index;
    out.name = track.target->Name();
    out.bFound = track.bFound;
    out.bMeasured = track.bMeasured;
    out.inliers = track.bMeasured ? track.inliers : 0;
    if (track.bMeasured) {
        for (int i = 0; i < 4; ++i) {
            if (_options.bSmooth) {
                track.smoothed[i].x = static_cast<float>(
                    track.filters[2 * i].Filter(track.corners[i].x, frame.timestamp));
                track.smoothed[i].y = static_cast<float>(
                    track.filters[2 * i + 1].Filter(track.corners[i].y, frame.timestamp));
            } else {
                track.smoothed[i] = track.corners[i];
            }
        }
        CameraIntrinsics intrinsics = frame.intrinsics;
        if (bMirrored) intrinsics.cx = (frame.Width() - 1) - intrinsics.cx;
        if (auto pose = CardPoseFromCorners(track.smoothed, track.target->Width(),
                                            track.target->Height(), intrinsics))
            track.pose = *pose;
    }
    out.corners = track.smoothed;
    if (bMirrored)
        for (auto& c : out.corners) c.x = static_cast<float>(frame.Width() - 1) - c.x;
    out.cameraFromTarget = track.pose;
}

}  // namespace engine::ar
