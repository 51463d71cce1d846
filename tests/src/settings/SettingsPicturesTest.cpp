// Pictures of the settings window drawn by the GL backend on SDL's offscreen driver, against
// orvella-server in process, saved under the build's artifacts folder for people to look at:
// both tabs, the editor with the avatar chooser open, the phone login with a code sent, and the
// QR code on a TV layout — which a QR reader (zbarimg) must read back from the screenshot, after
// which a real browser (headless Chromium, scan-phone-browser.py) logs in on the server's scan
// page by SMS code and confirms, and the TV shows the phone's profile.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "AccountFixture.h"
#include "engine/core/Application.h"
#include "engine/render/Pixels.h"
#include "src/app/GameManager.h"
#include "src/net/UserInfoManager.h"
#include "src/settings/ScanLoginCodePanel.h"
#include "src/settings/SettingPanel.h"
#include "tests/src/app/OffscreenUi.h"

namespace orvella::testing {
namespace {

const std::string W = "SettingPanel/window/";
const std::string ACCOUNT = W + "account/";
const std::string FORM = ACCOUNT + "register/phone/";
const std::string EDIT = ACCOUNT + "edit/";

// What zbarimg reads from a picture file ("" when it finds no code).
std::string ReadQr(const std::filesystem::path& png) {
    const std::string command = "zbarimg -q --raw '" + png.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class SettingsPicturesTest : public AccountFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL context on the offscreen driver";
        AccountFixture::SetUp();
    }
    engine::TexturePtr Shoot(const std::string& name, int width = 1280, int height = 720) {
        engine::Screen::SetSize(width, height);  // the canvas lays out for this screen
        harness.Step(2);
        engine::TexturePtr picture = gl.Render(harness.GetScene(), width, height);
        engine::Screen::SetSize(1280, 720);
        EXPECT_NE(picture, nullptr);
        if (picture) {
            EXPECT_TRUE(SaveArtifact(picture, name)) << name;
        }
        return picture;
    }
    // The share of a region's pixels that pass a test.
    template <typename F>
    double Share(const engine::Texture& p, int x0, int y0, int x1, int y1, F test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(engine::GetPixel(p, x, y)) ? 1 : 0;
        return static_cast<double>(n) / ((x1 - x0) * (y1 - y0));
    }
    OffscreenUi gl;
};

auto cream = [](engine::Rgba8 c) { return c.r > 240 && c.g > 235 && c.b > 210; };
auto dark = [](engine::Rgba8 c) { return c.r < 60 && c.g < 60 && c.b < 60; };

TEST_F(SettingsPicturesTest, PhoneLoginWithACodeSentThenProfileAboutAndEditor) {
    ASSERT_NE(OpenSettings(), nullptr);
    Type(FORM + "phone", "13800000030");
    TapOn(FORM + "sendMsg");
    ASSERT_TRUE(Await([&] { return !LastSmsCode("13800000030").empty(); }));
    ASSERT_TRUE(AwaitIdle());
    harness.StepSeconds(2.2);
    Type(FORM + "msgNum", LastSmsCode("13800000030"));
    TapOn(FORM + "agreement/Toggle");
    EXPECT_EQ(TextAt(FORM + "sendMsg/Text"), "57 秒");
    auto code = Shoot("settings-phone-login-code-sent.png");
    ASSERT_NE(code, nullptr);
    EXPECT_GT(Share(*code, 400, 300, 880, 400, cream), 0.2);  // the window

    TapOn(FORM + "sure");
    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info"); }));
    harness.StepSeconds(4);  // the toast goes
    Shoot("settings-account-profile.png");
    TapOn(W + "topButtons/aboutUs/unSelect");
    Shoot("settings-about.png");
    TapOn(W + "topButtons/account/unSelect");
    TapOn(ACCOUNT + "info/edit");
    Shoot("settings-editor.png");
    TapOn(EDIT + "faceImg/img");
    ASSERT_TRUE(Shown(EDIT + "faceImg/choose"));
    Shoot("settings-editor-avatar-chooser.png");
}

class TvPicturesTest : public SettingsPicturesTest {
protected:
    TvPicturesTest() { remoteControl = true; }
};

TEST_F(TvPicturesTest, TheQrOnATvIsReadFromTheScreenshotAndThePhoneLogsTheTvIn) {
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "zbarimg (zbar-tools, scripts/packages.txt) is not installed";
    }
    ASSERT_NE(OpenSettings(), nullptr);
    auto* scan = Find(ACCOUNT + "register/scan")->GetComponent<ScanLoginCodePanel>();
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(Await([&] { return scan->IsPolling(); }));
    auto tv = Shoot("settings-scan-qr-tv.png", 1920, 1080);
    ASSERT_NE(tv, nullptr);
    const std::filesystem::path shot =
        std::filesystem::path(ORVELLA_TEST_ARTIFACTS) / "settings-scan-qr-tv.png";
    // The phone's camera: what the screen shows, not what the app meant to show.
    const std::string link = ReadQr(shot);
    ASSERT_EQ(link.rfind(base + "scan?s=", 0), 0u) << "read: " << link;
    EXPECT_EQ(link, scan->Link());
    // Also at a small screen size the modules stay sharp enough to read.
    ASSERT_NE(Shoot("settings-scan-qr-small.png", 854, 480), nullptr);
    EXPECT_EQ(ReadQr(std::filesystem::path(ORVELLA_TEST_ARTIFACTS) / "settings-scan-qr-small.png"),
              link);

    // The phone: headless Chromium opens the link read from the screen, signs in there by the
    // SMS code from the server's outbox and confirms. The app is not stepped meanwhile; its next
    // poll finds the confirmation.
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "chromium (scripts/packages.txt) is not installed";
    }
    const std::string browser = std::string("python3 '") + ORVELLA_SCAN_BROWSER + "' '" + link +
                                "' 13900000030 '" + config.SmsOutbox().string() + "'";
    ASSERT_EQ(std::system(browser.c_str()), 0) << browser;

    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info"); }));
    EXPECT_EQ(TextAt(ACCOUNT + "info/img/phone"), "13900000030");
    harness.StepSeconds(4);
    Shoot("settings-scan-logged-in-tv.png", 1920, 1080);
}

}  // namespace
}  // namespace orvella::testing
