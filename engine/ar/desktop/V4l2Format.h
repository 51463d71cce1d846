// V4l2Format: which of the formats a V4L2 camera offers the webcam source asks for — a pure
// choice, apart from the device, so it can be tested on tables of what real cameras offer.
//
// Two pixel formats are read: YUYV (converted with OpenCV, no decoding) and MJPEG (decoded with
// the engine's JPEG decoder). Of the sizes offered the one nearest the wanted picture area is
// taken, a larger one before a smaller one at the same distance (the tracker finds more on a
// larger picture); at the same size YUYV wins, as it needs no decoding. Cameras that describe a
// range of sizes (stepwise) offer the wanted size clamped into their range.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace engine::ar {

// The four-character codes of the pixel formats read (as linux/videodev2.h builds them).
constexpr std::uint32_t V4l2FourCc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}
inline constexpr std::uint32_t V4L2_FOURCC_YUYV = V4l2FourCc('Y', 'U', 'Y', 'V');
inline constexpr std::uint32_t V4L2_FOURCC_MJPEG = V4l2FourCc('M', 'J', 'P', 'G');

struct V4l2FormatOffer {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    bool operator==(const V4l2FormatOffer&) const = default;
};

// Whether the source can turn frames of `fourcc` into RGB.
bool IsReadableV4l2Format(std::uint32_t fourcc);

// The offer to ask for, or none when no offer has a readable format and a positive size.
std::optional<V4l2FormatOffer> ChooseV4l2Format(std::span<const V4l2FormatOffer> offers,
                                                int wantedWidth, int wantedHeight);

}  // namespace engine::ar
