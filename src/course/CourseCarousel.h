// The course carousel's arithmetic: which course an endless list index shows, and how large and
// opaque a card is drawn at its distance from the snap centre.
#pragma once

#include <string>
#include <vector>

namespace orvella {

// The position in a list of `count` courses that list index `index` shows: index mod count, the
// remainder taken as non-negative (−1 shows the last course, count the first again). −1 for an
// empty list.
int CourseListPosition(int index, int count);
// The course id for `index`, or "" for an empty list.
std::string CourseIdForIndex(const std::vector<std::string>& courses, int index);

struct CardLook {
    float scale = 1.0f;  // on all three axes
    float alpha = 1.0f;  // of the card's button picture
};
// s = clamp(1 − |distance| / 2000, 0.8, 1); the card is drawn at 1.1 × s with alpha s.
CardLook CardLookAt(float distance);

}  // namespace orvella
