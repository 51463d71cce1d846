// The app-update window on the app's shell: opened from its built-in template, it asks the host
// for the package and moves its bar with the host's progress texts.
#include "src/update/UpdatePanel.h"

#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/TestHostBridge.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "src/app/AppComponents.h"
#include "src/app/WindowManager.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AndroidManager.h"
#include "tests/src/app/ShellFixture.h"

namespace orvella::testing {
namespace {

// The host and the user info are installed as process-wide pointers to members of this fixture, so
// SetUp and TearDown must stay in balance.
class UpdatePanelTest : public ShellFixture {
protected:
    void SetUp() override {
        RegisterAppComponentsOnce();
        RegisterUpdateComponents(engine::ComponentRegistry::Default());
        // Set before the shell's own SetUp, so code that runs there already finds the test host.
        engine::HostBridge::SetCurrent(&host);
        ShellFixture::SetUp();
        user.AppDownloadUrl = "https://127.0.0.1/orvella.apk";
        UserInfoManager::SetInstance(&user);
    }
    // Clears both pointers while the members they point to are still alive.
    void TearDown() override {
        UserInfoManager::SetInstance(nullptr);
        engine::HostBridge::SetCurrent(nullptr);
    }

    // Size of the moving part inside the track: x is the drawn length, y the height that must not
    // change.
    glm::vec2 Bar() {
        engine::SceneObject* go = Find("UpdatePanel/bg/progress/bg/go");
        return engine::AsRectTransform(go->GetTransform())->SizeDelta();
    }

    engine::TestHostBridge host;
    // Declared before user, which keeps to the order of construction: user is given this object's
    // address.
    engine::SettingsStore settings{harness.DataDir()};
    UserInfoManager user{{&settings, nullptr, nullptr, nullptr, nullptr}};
};

TEST_F(UpdatePanelTest, HostProgressTextsMoveTheBar) {
    UpdatePanel* panel = WindowManager::Instance().Show<UpdatePanel>();
    ASSERT_NE(panel, nullptr);
    const float full = panel->ProgressLength();
    ASSERT_GT(full, 5.0f);  // the width of "bg/progress/bg"
    const float height = Bar().y;
    // The full bar ends 5 units short of the track. With a track of 505, one percent is 5 units,
    // so "50" draws 250 and "100" draws 500.
    const float onePercent = (full - 5.0f) / 100.0f;
    auto calls = host.CallsTo("cn.tarv.bridgeutils.Util", "downApkInstall");
    // Opening the window must have asked for the download exactly once; the assertion also guards
    // calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(engine::HostValueText(calls[0].args.at(0)), "https://127.0.0.1/orvella.apk");
    EXPECT_FALSE(Find("UpdatePanel/bg/progress")->ActiveSelf());

    // "0" and "1" draw at 1 %; empty and non-numeric texts change nothing.
    struct Case {
        const char* text;
        float percent;
    };
    // The order matters because the cases share one panel: "" expects the untouched length 0,
    // while "abc" expects the 1 % left by "0".
    for (Case c : {Case{"", 0}, Case{"0", 1}, Case{"abc", 1}, Case{"1", 1}, Case{"50", 50},
                   Case{"100", 100}}) {
        AndroidManager::Instance().downNewVersionAppCallback(c.text);
        EXPECT_FLOAT_EQ(Bar().x, onePercent * c.percent) << "report '" << c.text << "'";
        EXPECT_FLOAT_EQ(Bar().y, height);
    }
    EXPECT_TRUE(Find("UpdatePanel/bg/progress")->ActiveSelf());

    // The step lets the closing take effect before the late report, which then just has to return.
    panel->Back();
    harness.Step();
    AndroidManager::Instance().downNewVersionAppCallback("70");  // the window is gone: ignored
}

}  // namespace
}  // namespace orvella::testing
