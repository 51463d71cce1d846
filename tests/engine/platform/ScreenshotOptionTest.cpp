/*
 * Runs ParseScreenshotOption over whole argument lists and tells its three outcomes apart: a
 * request, a refusal with an error text, and neither of the two when the option is absent.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screenshot.h"

namespace engine {
namespace {

TEST(ScreenshotOption, ParsesBothFormsAndRefusesBadValues) {
    struct Case {
        std::vector<std::string_view> args;
        bool expectRequest;
        bool expectError;
        std::string path;
        double after;
    } cases[] = {
        {{"orvella"}, false, false, "", 0},
        {{"orvella", "--screenshot", "a.png"}, true, false, "a.png", 0},
        {{"orvella", "--after", "2.5", "--screenshot", "out/b.jpg"}, true, false, "out/b.jpg", 2.5},
        {{"--screenshot=c.png", "--after=3"}, true, false, "c.png", 3},
        {{"--screenshot"}, false, true, "", 0},
        {{"--screenshot", "--after", "1"}, false, true, "", 0},
        {{"--screenshot", "a.png", "--after", "-1"}, false, true, "", 0},
        {{"--screenshot", "a.png", "--after", "soon"}, false, true, "", 0},
        {{"--screenshot", "a.png", "--after", "2s"}, false, true, "", 0},
        {{"--screenshot", "a.png", "--after"}, false, true, "", 0},
        {{"--after", "2"}, false, true, "", 0},
    };
    for (const Case& c : cases) {
        // Starts non-empty, so a parse that succeeds or finds no option has to clear it for the
        // row to pass.
        std::string error = "unset";
        const auto request = ParseScreenshotOption(c.args, &error);
        const std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(request.has_value(), c.expectRequest) << label;
        EXPECT_EQ(!error.empty(), c.expectError) << label << ": " << error;
        // A refused row has no request to look into.
        if (request) {
            EXPECT_EQ(request->path, c.path) << label;
            EXPECT_DOUBLE_EQ(request->afterSeconds, c.after) << label;
            EXPECT_TRUE(request->quitAfter);
        }
    }
}

}  // namespace
}  // namespace engine
