// The checks a course browser makes, in order, when the child chooses a course, and the width of
// the download bar's fill. Kept apart from the window so the order of the checks can be read
// (and tested) in one place; the test selection and the AR entry browser make the same checks.
#pragma once

#include <string>

namespace orvella {

struct CourseInfo;

enum class CourseChoice {
    DownloadRunning,  // toast "正在下载《…》,请稍后!"
    Nothing,          // empty id, or an id the course table does not know
    NotPublished,     // toast "我们即将上线，再等等吧~"
    EnterUnchecked,   // debug content: enter without version or download checks
    TooOld,           // toast "请更新至软件最新版本，即可开启！"
    Update,           // online: bring the package up to date (download it when missing)
    EnterLocal,       // offline, package on the device: enter it
    NoPackageOffline,  // offline, no package: dialog "没有网络了，请确定连上网络后再试试!"
};

struct CourseChoiceInput {
    bool downloading = false;
    std::string courseId;
    const CourseInfo* info = nullptr;  // the course's record, none when unknown
    bool debugMode = false;            // ResourceManager.DebugMode
    bool network = false;
    bool packageOnDevice = false;
};

CourseChoice ChooseCourse(const CourseChoiceInput& in);

// The download bar's fill width for `percent` (0 … 100) of a bar `barWidth` wide:
// (barWidth − 5) / 100 × max(percent, 1); reports above 100 draw a full bar.
float ProgressFillWidth(float barWidth, int percent);

}  // namespace orvella
