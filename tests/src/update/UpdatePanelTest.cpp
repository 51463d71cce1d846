#include "src/update/UpdatePanel.h"

#include <gtest/gtest.h>

#include "tests/src/net/support/RecordingPrompts.h"
#include "tests/src/update/ResUpdateFixture.h"

namespace orvella::testing {
namespace {

class FakeBar : public UpdatePanelView {
public:
    float BackgroundWidth() const override { return 405.0f; }
    bool IsContainerShown() const override { return bShown; }
    void ShowContainer() override { bShown = true; }
    void SetBarWidth(float w) override { widths.push_back(w); }
    void ClearFocus() override { ++focusCleared; }
    bool bShown = false;
    std::vector<float> widths;
    int focusCleared = 0;
};

TEST(UpdatePanel, HostProgressDrivesTheBar) {
    FakeBar bar;
    FakeHost host;
    RecordingPrompts prompts;
    UpdatePanel panel(bar, host, prompts);
    panel.Init("https://127.0.0.1/app.apk");
    EXPECT_EQ(host.appUrl, "https://127.0.0.1/app.apk");
    for (const char* report : {"", "0", "1", "abc", "50", "100"}) {
        host.reporter(report);
    }
    // "0" and "1" draw at 1 %; empty and non-numeric reports are ignored.
    EXPECT_EQ(bar.widths, (std::vector<float>{4.0f, 4.0f, 200.0f, 400.0f}));
    EXPECT_EQ(prompts.sounds, std::vector<std::string>{"sounds/menu/downloading"});
    EXPECT_EQ(bar.focusCleared, 1);
    EXPECT_TRUE(bar.bShown);
}

}  // namespace
}  // namespace orvella::testing
