/*
 * Works out sizes, indices and positions for the AR screens from its arguments alone, with no
 * stored state. Only the animation rule changes something of the caller's, the index, which the
 * caller must therefore keep from one tap to the next.
 */
#include "src/ar/ArModelRules.h"

#include <algorithm>

namespace orvella {

float PinchedScale(float current, float offset, float baseScale) {
    const float wanted = current - offset * baseScale;
    // With baseScale 2 and current 2, an offset of 0.25 gives 1.5; an offset of 1 asks for 0 and
    // is held at 1.
    return std::clamp(wanted, 0.5f * baseScale, 2.0f * baseScale);
}

std::string NextAnimClip(int& index, int animCount) {
    // The wrap happens on entry, not after the increment: with three clips, index 3 returns "a3"
    // and leaves 4, which the next call turns back into 1.
    if (index < 1 || index > animCount) {
        index = 1;
    }
    const std::string clip = "a" + std::to_string(index);
    if (animCount >= 1) {
        ++index;
    }
    return clip;
}

bool OnScreen(const glm::vec3& screenPoint, glm::vec2 screen) {
    return screenPoint.z > 0.0f && screenPoint.x >= 0.0f && screenPoint.x <= screen.x &&
           screenPoint.y >= 0.0f && screenPoint.y <= screen.y;
}

int NextCameraIndex(int current, int count) {
    if (count <= 0) {
        return -1;
    }
    // A negative current counts as 0, so with three cameras −1 gives 1 and 2 wraps to 0.
    return ((std::max(current, 0) + 1) % count);
}

engine::ar::CenterMode NextCenterMode(engine::ar::CenterMode mode) {
    using engine::ar::CenterMode;
    int m = static_cast<int>(mode);
    do {
        m = (m + 1) % engine::ar::CENTER_MODE_COUNT;
    } while (static_cast<CenterMode>(m) != CenterMode::FirstTarget &&
             static_cast<CenterMode>(m) != CenterMode::Camera &&
             static_cast<CenterMode>(m) != CenterMode::SpecificTarget);
    return static_cast<CenterMode>(m);
}

glm::vec2 PhotoPictureSize(glm::vec2 reference, glm::vec2 screen, float sizeRate) {
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        return glm::vec2(0.0f);
    }
    const float byWidth = reference.x / screen.x;
    const float byHeight = reference.y / screen.y;
    // The smaller ratio lets both sides fit. A 1280×720 screen on a 1920×1080 canvas has fit 1.5
    // and, with sizeRate 1, ends at 1152×648 after the landscape factor.
    const float fit = byWidth >= byHeight ? byHeight : byWidth;
    const bool portrait = screen.x < screen.y;
    return screen * fit * sizeRate * (portrait ? 1.0f : 0.6f);
}

std::array<glm::vec3, 4> PageCorners(glm::vec2 size) {
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    // The order matters: MagicPainting numbers its corner objects and the "_Uvpoint1" to
    // "_Uvpoint4" shader values by position in this array.
    return {glm::vec3(-hx, 0.0f, hy), glm::vec3(-hx, 0.0f, -hy), glm::vec3(hx, 0.0f, hy),
            glm::vec3(hx, 0.0f, -hy)};
}

}  // namespace orvella
