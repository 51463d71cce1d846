/*
 * Reduces the state around a chosen course to one outcome, the first matching check winning, and
 * computes the download bar's fill.
 */
#include "src/course/CourseChoice.h"

#include <algorithm>

#include "src/content/ContentRecords.h"

namespace orvella {

CourseChoice ChooseCourse(const CourseChoiceInput& in) {
    if (in.downloading) {
        return CourseChoice::DownloadRunning;
    }
    if (in.courseId.empty() || in.info == nullptr) {
        return CourseChoice::Nothing;
    }
    if (!in.info->BPutaway) {
        return CourseChoice::NotPublished;
    }
    // Comes after the publication check, so debug mode does not open an unpublished course.
    if (in.debugMode) {
        return CourseChoice::EnterUnchecked;
    }
    if (!in.info->IsSupport()) {
        return CourseChoice::TooOld;
    }
    if (in.network) {
        return CourseChoice::Update;
    }
    return in.packageOnDevice ? CourseChoice::EnterLocal : CourseChoice::NoPackageOffline;
}

float ProgressFillWidth(float barWidth, int percent) {
    // For a bar 505 wide, 0 percent counts as 1 and gives 5; 100 gives 500.
    const int p = std::clamp(percent, 1, 100);
    return (barWidth - 5.0f) / 100.0f * static_cast<float>(p);
}

}  // namespace orvella
