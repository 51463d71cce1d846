/*
 * Maps an endless list index onto a finite course list and turns a card's distance from the centre
 * into its scale and alpha.
 */
#include "src/course/CourseCarousel.h"

#include <algorithm>
#include <cmath>

namespace orvella {

namespace {
constexpr float CARD_FADE_DISTANCE = 2000.0f;
constexpr float CARD_MIN_LOOK = 0.8f;
constexpr float CARD_CENTRE_SCALE = 1.1f;
}  // namespace

int CourseListPosition(int index, int count) {
    if (count <= 0) {
        return -1;
    }
    // The remainder takes the sign of index: for 5 courses, -1 % 5 is -1, and adding 5 gives 4.
    const int r = index % count;
    return r < 0 ? r + count : r;
}

std::string CourseIdForIndex(const std::vector<std::string>& courses, int index) {
    const int pos = CourseListPosition(index, static_cast<int>(courses.size()));
    return pos < 0 ? std::string() : courses[pos];
}

CardLook CardLookAt(float distance) {
    // At distance 100, s is 0.95 and the scale 1.045; from 400 outwards s stays at 0.8.
    const float s =
        std::clamp(1.0f - std::fabs(distance) / CARD_FADE_DISTANCE, CARD_MIN_LOOK, 1.0f);
    return {CARD_CENTRE_SCALE * s, s};
}

}  // namespace orvella
