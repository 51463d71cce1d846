// The app-update window on the app's shell: opened from its template, it asks the host for the
// package and moves its bar with the host's progress texts.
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

class UpdatePanelTest : public ShellFixture {
protected:
    void SetUp() override {
        RegisterAppComponentsOnce();
        RegisterUpdateComponents(engine::ComponentRegistry::Default());
        engine::HostBridge::SetCurrent(&host);
        ShellFixture::SetUp();
        user.AppDownloadUrl = "https://127.0.0.1/orvella.apk";
        UserInfoManager::SetInstance(&user);
        // The bar's background is 405 wide; the bar keeps its height of 20.
        WriteResource("prefabs/windows/UpdatePanel.json", R"({
            "name": "UpdatePanel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
            "components": [{"type": "UpdatePanel"}],
            "children": [{"name": "bg", "rect": {"sizeDelta": [600, 400]}, "children": [
                {"name": "progress", "active": false, "rect": {"sizeDelta": [405, 30]},
                 "children": [{"name": "bg", "rect": {"sizeDelta": [405, 30]}, "children": [
                     {"name": "go", "rect": {"sizeDelta": [0, 20]}}]}]}]}]})");
    }
    void TearDown() override {
        UserInfoManager::SetInstance(nullptr);
        engine::HostBridge::SetCurrent(nullptr);
    }

    glm::vec2 Bar() {
        engine::SceneObject* go = Find("UpdatePanel/bg/progress/bg/go");
        return engine::AsRectTransform(go->GetTransform())->SizeDelta();
    }

    engine::TestHostBridge host;
    engine::SettingsStore settings{harness.DataDir()};
    UserInfoManager user{{&settings, nullptr, nullptr, nullptr, nullptr}};
};

TEST_F(UpdatePanelTest, HostProgressTextsMoveTheBar) {
    UpdatePanel* panel = WindowManager::Instance().Show<UpdatePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->ProgressLength(), 405.0f);
    auto calls = host.CallsTo("cn.tarv.bridgeutils.Util", "downApkInstall");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(engine::HostValueText(calls[0].args.at(0)), "https://127.0.0.1/orvella.apk");
    EXPECT_FALSE(Find("UpdatePanel/bg/progress")->ActiveSelf());

    // "0" and "1" draw at 1 %; empty and non-numeric texts change nothing.
    struct Case {
        const char* text;
        float width;
    };
    for (Case c : {Case{"", 0.0f}, Case{"0", 4.0f}, Case{"abc", 4.0f}, Case{"1", 4.0f},
                   Case{"50", 200.0f}, Case{"100", 400.0f}}) {
        AndroidManager::Instance().downNewVersionAppCallback(c.text);
        EXPECT_FLOAT_EQ(Bar().x, c.width) << "report '" << c.text << "'";
        EXPECT_FLOAT_EQ(Bar().y, 20.0f);
    }
    EXPECT_TRUE(Find("UpdatePanel/bg/progress")->ActiveSelf());

    panel->Back();
    harness.Step();
    AndroidManager::Instance().downNewVersionAppCallback("70");  // the window is gone: ignored
}

}  // namespace
}  // namespace orvella::testing
