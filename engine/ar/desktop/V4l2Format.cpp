/*
 * Picks the offer whose area is nearest the wanted one, by ranking each usable offer and keeping
 * the lowest rank.
 */
#include "engine/ar/desktop/V4l2Format.h"

#include <cstdlib>

namespace engine::ar {

bool IsReadableV4l2Format(std::uint32_t fourcc) {
    return fourcc == V4L2_FOURCC_YUYV || fourcc == V4L2_FOURCC_MJPEG;
}

namespace {
// Lower is better: distance in area first, then larger before smaller, then YUYV before MJPEG.
struct Rank {
    std::int64_t distance;
    bool bSmaller;
    bool bNeedsDecoding;
    bool operator<(const Rank& other) const {
        if (distance != other.distance) return distance < other.distance;
        // Reached only when exactly one of the two is smaller than wanted, so this one wins if it
        // is the larger.
        if (bSmaller != other.bSmaller) return !bSmaller;
        return !bNeedsDecoding && other.bNeedsDecoding;
    }
};
}  // namespace

std::optional<V4l2FormatOffer> ChooseV4l2Format(std::span<const V4l2FormatOffer> offers,
                                                int wantedWidth, int wantedHeight) {
    const std::int64_t wantedArea = static_cast<std::int64_t>(wantedWidth) * wantedHeight;
    std::optional<V4l2FormatOffer> best;
    Rank bestRank{};
    for (const V4l2FormatOffer& offer : offers) {
        if (!IsReadableV4l2Format(offer.fourcc) || offer.width <= 0 || offer.height <= 0) continue;
        const std::int64_t area = static_cast<std::int64_t>(offer.width) * offer.height;
        const Rank rank{std::llabs(area - wantedArea), area < wantedArea,
                        offer.fourcc != V4L2_FOURCC_YUYV};
        // For a wanted 1280x720 (921600 pixels), a 1280x720 MJPEG offer has distance 0 and beats
        // 640x480 YUYV at 614400. Equal ranks keep the earlier offer.
        if (!best || rank < bestRank) {
            best = offer;
            bestRank = rank;
        }
    }
    return best;
}

}  // namespace engine::ar
