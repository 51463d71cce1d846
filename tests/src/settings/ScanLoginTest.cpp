// The TV's scan login on the app's shell against orvella-server in process: the settings window
// in remote-control mode shows the server's link as a QR code and polls; the phone (the test's
// hands on the server's scan page) signs in by SMS code from the outbox and confirms; the TV
// then shows the phone's profile and the next start signs in with the stored secret. An expired
// link is replaced, and closing the window ends the polling.
#include "src/settings/ScanLoginCodePanel.h"

#include <gtest/gtest.h>

#include <regex>

#include "AccountFixture.h"
#include "engine/qr/QrCode.h"
#include "engine/testing/LogCapture.h"
#include "src/app/GameManager.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/net/Login.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/settings/RegisterPanel.h"
#include "src/settings/SettingPanel.h"

namespace orvella::testing {
namespace {

const std::string ACCOUNT = "SettingPanel/window/account/";

std::string HiddenValue(const std::string& html, const std::string& name) {
    std::smatch m;
    const std::regex re("name=\"" + name + "\" value=\"([^\"]*)\"");
    return std::regex_search(html, m, re) ? m[1].str() : "";
}

class ScanLoginTest : public AccountFixture {
protected:
    ScanLoginTest() { remoteControl = true; }

    ScanLoginCodePanel* OpenScan() {
        SettingPanel* panel = OpenSettings();
        EXPECT_NE(panel, nullptr);
        auto* scan = Find(ACCOUNT + "register/scan")->GetComponent<ScanLoginCodePanel>();
        EXPECT_NE(scan, nullptr);
        EXPECT_TRUE(Await([&] { return scan->IsPolling(); })) << "no QR code";
        return scan;
    }
    // The phone: opens the link, signs in by SMS code and confirms. Answers the last page.
    std::string ConfirmOnPhone(const std::string& link, const std::string& phone) {
        const std::string session = link.substr(link.find("s=") + 2);
        auto page = PageClient();
        auto opened = page->Get(("/scan?s=" + session).c_str());
        EXPECT_TRUE(opened && opened->status == 200);
        auto sms = page->Post("/scan/sms", httplib::Params{{"s", session}, {"phone", phone}});
        EXPECT_TRUE(sms && sms->status == 200);
        const std::string smsToken = sms ? HiddenValue(sms->body, "smsToken") : "";
        auto login = page->Post("/scan/login", httplib::Params{{"s", session},
                                                               {"phone", phone},
                                                               {"smsToken", smsToken},
                                                               {"code", LastSmsCode(phone)}});
        EXPECT_TRUE(login && login->status == 200);
        if (!login) return "";
        const std::string setCookie = login->get_header_value("Set-Cookie");
        httplib::Headers cookie = {{"Cookie", setCookie.substr(0, setCookie.find(';'))}};
        auto confirmed =
            page->Post("/scan/confirm", cookie,
                       httplib::Params{{"s", session}, {"csrf", HiddenValue(login->body, "csrf")}});
        return confirmed ? confirmed->body : "";
    }
};

TEST_F(ScanLoginTest, ThePhoneConfirmsTheTvShowsTheProfileAndTheNextStartKeepsIt) {
    ScanLoginCodePanel* scan = OpenScan();
    EXPECT_FALSE(Shown(ACCOUNT + "register/phone"));
    EXPECT_EQ(TextAt(ACCOUNT + "register/scan/Text"), SettingPanel::SCAN_PROMPT);
    EXPECT_EQ(scan->Link().rfind(base + "scan?s=", 0), 0u) << scan->Link();
    // The picture is the link's QR code, one texel per module.
    const auto expected = engine::EncodeQr(scan->Link());
    ASSERT_TRUE(expected.has_value());
    ASSERT_NE(scan->Picture(), nullptr);
    EXPECT_EQ(scan->Picture()->Width(), expected->size + 2 * engine::QR_QUIET_ZONE);
    EXPECT_FALSE(scan->Picture()->bFilterLinear);

    // Waiting ("1044") keeps polling.
    harness.StepSeconds(7);
    EXPECT_TRUE(scan->IsPolling());
    EXPECT_TRUE(Shown(ACCOUNT + "register/scan"));

    EXPECT_NE(ConfirmOnPhone(scan->Link(), "13900000001").find("已确认"), std::string::npos);
    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info"); })) << "the TV did not log in";
    EXPECT_EQ(TextAt(ACCOUNT + "info/img/phone"), "13900000001");
    EXPECT_FALSE(Shown(ACCOUNT + "register"));
    EXPECT_TRUE(Toasted(ScanLoginCodePanel::LOGGED_IN));
    EXPECT_FALSE(scan->IsPolling());
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "13900000001");
    EXPECT_EQ(User().GetUserSecret().size(), 64u);

    // The next start signs in with the stored secret.
    WindowManager::Instance().CloseAllWindow();
    RestartDevice();
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "");
    bool signedIn = false;
    login->UserLogin([&] { signedIn = true; });
    ASSERT_TRUE(Await([&] { return signedIn; }));
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "13900000001");
    ASSERT_NE(OpenSettings(), nullptr);
    EXPECT_TRUE(Shown(ACCOUNT + "info"));
    EXPECT_EQ(TextAt(ACCOUNT + "info/img/phone"), "13900000001");
}

TEST_F(ScanLoginTest, AnExpiredCodeIsReplacedByANewOne) {
    ScanLoginCodePanel* scan = OpenScan();
    const std::string first = scan->Link();
    EXPECT_EQ(scan->LinksFetched(), 1);
    skew += config.qrLifetimeSeconds + 1;  // the link expires: the server answers "1045"
    ASSERT_TRUE(Await([&] { return scan->LinksFetched() == 2 && scan->IsPolling(); }));
    EXPECT_NE(scan->Link(), first);
    EXPECT_NE(scan->Picture(), nullptr);
    // The new code works.
    EXPECT_NE(ConfirmOnPhone(scan->Link(), "13900000002").find("已确认"), std::string::npos);
    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info"); }));
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "13900000002");
}

TEST_F(ScanLoginTest, ALinkThatDidNotComeIsAskedForAgain) {
    bool online = false;
    services->Web().SetReachability([&] { return online; });
    ASSERT_NE(OpenSettings(), nullptr);
    auto* scan = Find(ACCOUNT + "register/scan")->GetComponent<ScanLoginCodePanel>();
    ASSERT_NE(scan, nullptr);
    harness.StepSeconds(2);
    EXPECT_FALSE(scan->IsPolling());
    EXPECT_EQ(scan->Picture(), nullptr);
    online = true;
    ASSERT_TRUE(Await([&] { return scan->IsPolling(); }, 30.0)) << "no second try";
    EXPECT_EQ(scan->LinksFetched(), 2);
    EXPECT_NE(scan->Picture(), nullptr);
}

TEST_F(ScanLoginTest, ClosingTheWindowSendsNoFurtherPoll) {
    ScanLoginCodePanel* scan = OpenScan();
    ASSERT_NE(scan, nullptr);
    engine::LogCapture log;
    harness.StepSeconds(3.5);
    // A poll is the one request that names the device (masked values, but the key shows).
    const auto polls = [&] { return log.Count("SendData: deviceId="); };
    ASSERT_TRUE(Await([&] { return polls() >= 1; })) << log.Text();
    WindowManager::Instance().GetCurWinodw()->Back();
    ASSERT_TRUE(AwaitIdle());
    const std::size_t before = polls();
    harness.StepSeconds(10);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(polls(), before) << "a poll after closing";
}

}  // namespace
}  // namespace orvella::testing
