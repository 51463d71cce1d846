// The order of the checks when a course is chosen, the app-version rule as the browser meets it,
// and the download bar's fill.
#include <gtest/gtest.h>

#include "src/content/ContentRecords.h"
#include "src/course/CourseChoice.h"

namespace orvella {
namespace {

// Several cases satisfy more than one check at once, so the expected result shows which check
// comes first.
TEST(CourseChoice, ChecksRunInOrderAndTheFirstMatchWins) {
    SetCurrentAppVersion("2.3.0");
    // The other records are copies of this one, which passes every check, so a refusal comes only
    // from the fields changed below.
    CourseInfo ok;
    ok.Id = "1";
    ok.BPutaway = true;
    ok.SupportVersion = "2.2.9";
    CourseInfo hidden = ok;
    hidden.BPutaway = false;
    hidden.SupportVersion = "";  // unpublished wins over the version
    CourseInfo tooNew = ok;
    // Newer than the app's 2.3.0, since the middle parts compare as 10 against 3.
    tooNew.SupportVersion = "2.10.0";

    struct Case {
        const char* what;
        CourseChoiceInput in;
        CourseChoice out;
    };
    // The inputs are, in order: download running, course id, its record, debug mode, online,
    // package present. The unpublished case has debug mode on, so debug skips the version check
    // but not the publication check. Online gives Update even when the package is present; the
    // package matters only offline.
    const Case cases[] = {
        {"download running, even for nothing",
         {true, "", nullptr, false, true, false},
         CourseChoice::DownloadRunning},
        {"download running", {true, "1", &ok, false, true, true}, CourseChoice::DownloadRunning},
        {"empty id", {false, "", &ok, false, true, true}, CourseChoice::Nothing},
        {"unknown id", {false, "9", nullptr, false, true, true}, CourseChoice::Nothing},
        {"unpublished", {false, "1", &hidden, true, true, true}, CourseChoice::NotPublished},
        {"debug skips the version",
         {false, "1", &tooNew, true, false, false},
         CourseChoice::EnterUnchecked},
        {"too new", {false, "1", &tooNew, false, true, true}, CourseChoice::TooOld},
        {"online", {false, "1", &ok, false, true, true}, CourseChoice::Update},
        {"offline with package", {false, "1", &ok, false, false, true}, CourseChoice::EnterLocal},
        {"offline without", {false, "1", &ok, false, false, false}, CourseChoice::NoPackageOffline},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseCourse(c.in), c.out) << c.what;
    }

    // The version rule as the browser applies it.
    struct Version {
        const char* support;
        bool opens;
    };
    for (const Version v : {Version{"2.2.9", true}, Version{"2.3.0", true},
                            Version{"2.10.0", false}, Version{"", false}}) {
        CourseInfo info = ok;
        info.SupportVersion = v.support;
        // With the course published, online and not in debug mode, the version alone decides
        // between Update and a refusal.
        EXPECT_EQ(ChooseCourse({false, "1", &info, false, true, true}) == CourseChoice::Update,
                  v.opens)
            << v.support;
    }
}

TEST(CourseChoice, ProgressFillStartsAtOnePercent) {
    struct Case {
        int percent;
        float width;  // of a 405 wide bar
    };
    // The percentage is held between 1 and 100 and multiplied by a whole hundredth of the bar: 405
    // / 100 gives 4, so 50 percent is 200 and a full bar is 400, not 405. Out of range, -3 counts
    // as 1 and 250 as 100.
    const Case cases[] = {{0, 4}, {1, 4}, {50, 200}, {100, 400}, {-3, 4}, {250, 400}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ProgressFillWidth(405, c.percent), c.width) << c.percent;
    }
}

}  // namespace
}  // namespace orvella
