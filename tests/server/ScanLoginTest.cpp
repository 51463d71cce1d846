// Scan login: the TV shows a link, a phone opens it, signs in by SMS and confirms; the TV's poll
// then receives the phone account.
#include <regex>

#include <gtest/gtest.h>

#include "server/ReplyCodes.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

std::string HiddenValue(const std::string& html, const std::string& name) {
    std::smatch m;
    const std::regex re("name=\"" + name + "\" value=\"([^\"]*)\"");
    return std::regex_search(html, m, re) ? m[1].str() : "";
}

class ScanLoginTest : public ServerTest {
protected:
    // The session id of a fresh QR link for the TV's token.
    std::string QrSession(const std::string& tvToken) {
        auto qr = Call("login/getQrcode", {{"token", tvToken}});
        EXPECT_EQ(qr.code(), "1000");
        const std::string link = qr.data()["link"];
        EXPECT_EQ(link.rfind(config.publicBaseUrl + "scan?s=", 0), 0u) << link;
        return link.substr(link.find("s=") + 2);
    }
    httplib::Result Form(const std::string& path, const httplib::Params& params,
                         const std::string& cookie = "") {
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        return client->Post(path.c_str(), headers, params);
    }
    // Signs the phone in on the page; answers the cookie and the confirm page.
    std::pair<std::string, std::string> SignInOnPage(const std::string& s,
                                                     const std::string& phone) {
        auto sms = Form("/scan/sms", {{"s", s}, {"phone", phone}});
        EXPECT_EQ(sms->status, 200);
        const std::string smsToken = HiddenValue(sms->body, "smsToken");
        EXPECT_EQ(smsToken.size(), 64u) << sms->body;
        auto login = Form(
            "/scan/login",
            {{"s", s}, {"phone", phone}, {"smsToken", smsToken}, {"code", LastSmsCode(phone)}});
        const std::string setCookie = login->get_header_value("Set-Cookie");
        EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
        EXPECT_NE(setCookie.find("SameSite=Lax"), std::string::npos);
        return {setCookie.substr(0, setCookie.find(';')), login->body};
    }
};

TEST_F(ScanLoginTest, PhoneConfirmsAndTheTvReceivesThePhoneAccount) {
    const std::string tv = TouristToken("tv-box");
    const std::string s = QrSession(tv);
    auto poll = [&] {
        return Call("login/getLoginStatus", {{"token", tv}, {"deviceId", "tv-box"}});
    };
    EXPECT_EQ(poll().code(), reply::SCAN_PENDING);

    auto page = client->Get(("/scan?s=" + s).c_str());
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("/scan/sms"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");

    auto [cookie, confirmPage] = SignInOnPage(s, "13700000001");
    const std::string csrf = HiddenValue(confirmPage, "csrf");
    ASSERT_FALSE(csrf.empty()) << confirmPage;
    EXPECT_NE(confirmPage.find("137****0001"), std::string::npos);
    EXPECT_EQ(poll().code(), reply::SCAN_PENDING);  // signed in is not yet confirmed

    // A forged confirmation (no cookie, or another csrf value) does nothing.
    EXPECT_EQ(Form("/scan/confirm", {{"s", s}, {"csrf", csrf}})->body.find("已确认"),
              std::string::npos);
    EXPECT_EQ(Form("/scan/confirm", {{"s", s}, {"csrf", std::string(64, '0')}}, cookie)
                  ->body.find("已确认"),
              std::string::npos);
    EXPECT_EQ(poll().code(), reply::SCAN_PENDING);

    EXPECT_NE(Form("/scan/confirm", {{"s", s}, {"csrf", csrf}}, cookie)->body.find("已确认"),
              std::string::npos);
    auto done = poll();
    ASSERT_EQ(done.code(), "1000");
    EXPECT_EQ(done.data()["userData"]["phoneNum"], "13700000001");
    EXPECT_EQ(done.data()["secret"].get<std::string>().size(), 64u);
    const std::string phoneToken = done.data()["token"];
    EXPECT_EQ(Call("user/getUserInfo", {{"token", phoneToken}}).data()["userData"]["phoneNum"],
              "13700000001");
    // The login is handed out once; the link is spent.
    EXPECT_EQ(poll().code(), reply::SCAN_EXPIRED);
    EXPECT_NE(client->Get(("/scan?s=" + s).c_str())->body.find("二维码已失效"), std::string::npos);

    // The remembered phone confirms the next TV login without a new code.
    const std::string s2 = QrSession(tv);
    httplib::Headers withCookie = {{"Cookie", cookie}};
    auto remembered = client->Get(("/scan?s=" + s2).c_str(), withCookie);
    const std::string csrf2 = HiddenValue(remembered->body, "csrf");
    ASSERT_FALSE(csrf2.empty()) << remembered->body;
    EXPECT_NE(csrf2, csrf);  // bound to the session
    Form("/scan/confirm", {{"s", s2}, {"csrf", csrf2}}, cookie);
    EXPECT_EQ(poll().code(), "1000");
}

TEST_F(ScanLoginTest, LinksExpireAndBadSessionsAreRefused) {
    const std::string tv = TouristToken("tv-2");
    EXPECT_EQ(Call("login/getLoginStatus", {{"token", tv}, {"deviceId", "tv-2"}}).code(),
              reply::SCAN_EXPIRED);  // no link asked for yet
    const std::string s = QrSession(tv);
    for (const std::string& bad :
         {std::string(""), std::string("zz"), std::string(64, 'a'), std::string("<script>")}) {
        auto page = client->Get(("/scan?s=" + bad).c_str());
        EXPECT_NE(page->body.find("二维码已失效"), std::string::npos) << bad;
        EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    }
    now += config.qrLifetimeSeconds;
    EXPECT_NE(client->Get(("/scan?s=" + s).c_str())->body.find("二维码已失效"), std::string::npos);
    EXPECT_EQ(Call("login/getLoginStatus", {{"token", tv}, {"deviceId", "tv-2"}}).code(),
              reply::SCAN_EXPIRED);
    EXPECT_EQ(Call("login/getQrcode", {{"token", "bad"}}).code(), reply::TOKEN_INVALID);
}

}  // namespace
}  // namespace orvella::testing
