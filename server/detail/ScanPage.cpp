/*
 * Serves the phone's side of a scan login as plain HTML forms, without scripts. The scan-session
 * id `s` travels from the link through a hidden field of each form, so the server keeps no page
 * state between steps. A phone without a valid cookie goes from phone number to SMS code to
 * confirmation; one that is already signed in starts at the confirmation. The cookie holds a
 * random token whose hash is the store's key, and the final POST needs both that cookie and a
 * value derived from it.
 */
#include "server/detail/ScanPage.h"

#include <httplib.h>

#include "server/ContentApi.h"
#include "server/Crypto.h"
#include "server/RedactingLog.h"
#include "server/detail/RequestAddress.h"

namespace orvella::detail {
namespace {

constexpr const char* COOKIE = "orvella_web";

// One pass over the input, so an inserted "&" is not escaped again: "<" gives "&lt;", not
// "&amp;lt;". Both quote kinds are covered because Hidden puts values inside attributes. UTF-8
// bytes pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Keeps the first three and last four digits: 12345678901 shows as 123****8901. Any other length
// gives an empty string rather than a partly masked number.
std::string MaskPhone(const std::string& phone) {
    return phone.size() == 11 ? phone.substr(0, 3) + "****" + phone.substr(7) : "";
}

// Escapes the title but inserts `body` as it is, so whoever builds the body must escape every
// value in it.
void Page(httplib::Response& res, const std::string& title, const std::string& body) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");  // the link carries the session id
    res.set_header("X-Content-Type-Options", "nosniff");
    // Everything is denied except the inline style block and posts to this server; a script, image
    // or outside stylesheet added to the page would be blocked until this policy allows it.
    // frame-ancestors keeps other sites from framing the confirm button.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                   "frame-ancestors 'none'");
    res.set_content(
        "<!doctype html><html lang=\"zh\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<title>" +
            Escape(title) +
            "</title><style>body{font-family:sans-serif;max-width:26em;margin:2em auto;"
            "padding:0 1em}input,button{font-size:1.1em;margin:.3em 0;width:100%}"
            ".err{color:#c00}</style></head><body><h1>" +
            Escape(title) + "</h1>" + body + "</body></html>",
        "text/html; charset=utf-8");
}

std::string Hidden(const char* name, const std::string& value) {
    return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + Escape(value) +
           "\">";
}

std::string Error(const std::string& text) {
    return text.empty() ? "" : "<p class=\"err\">" + Escape(text) + "</p>";
}

std::string PhoneForm(const std::string& s, const std::string& error) {
    return Error(error) +
           "<p>请用手机号登录后确认电视上的登录。</p><form method=\"post\" action=\"/scan/sms\">" +
           Hidden("s", s) +
           "<input name=\"phone\" inputmode=\"numeric\" maxlength=\"11\" placeholder=\"手机号\">"
           "<button>获取验证码</button></form>";
}

std::string CodeForm(const std::string& s, const std::string& phone, const std::string& smsToken,
                     const std::string& error) {
    return Error(error) + "<p>验证码已发送至 " + Escape(MaskPhone(phone)) +
           "</p><form method=\"post\" action=\"/scan/login\">" + Hidden("s", s) +
           Hidden("phone", phone) + Hidden("smsToken", smsToken) +
           "<input name=\"code\" inputmode=\"numeric\" maxlength=\"4\" placeholder=\"验证码\">"
           "<button>登录</button></form>";
}

// Ties the confirm form to one browser and one scan session. Another site cannot compute it
// without the HttpOnly token, and a value made for one `s` does not match a different one.
std::string Csrf(const std::string& webToken, const std::string& s) {
    return Sha256Hex("scan-confirm:" + webToken + ":" + s);
}

std::string ConfirmForm(const std::string& s, const std::string& webToken,
                        const std::string& phone) {
    return "<p>使用账号 " + Escape(MaskPhone(phone)) +
           " 登录电视上的 Orvella？</p><form method=\"post\" action=\"/scan/confirm\">" +
           Hidden("s", s) + Hidden("csrf", Csrf(webToken, s)) + "<button>确认登录</button></form>";
}

void Expired(httplib::Response& res) {
    Page(res, "二维码已失效", "<p>请在电视上刷新二维码后重新扫描。</p>");
}

std::string WebToken(const httplib::Request& req) {
    const std::string cookies = req.get_header_value("Cookie");
    const std::string key = std::string(COOKIE) + "=";
    std::size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        // The name must start the header or follow a separator; otherwise a cookie whose name
        // merely ends in the same text would match. A false match is skipped and the search goes
        // on.
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const std::size_t start = at + key.size();
            // For the last cookie find returns npos; the length is then larger than what remains
            // and substr stops at the end of the header.
            return cookies.substr(start, cookies.find(';', start) - start);
        }
        at += key.size();
    }
    return {};
}

// The signed-in phone's user, from the cookie.
std::optional<UserRecord> WebUser(ContentApi& api, const std::string& webToken) {
    // Refuses a missing or malformed cookie before hashing it and querying the store.
    if (!IsLowerHex(webToken, 64)) return std::nullopt;
    auto& store = api.GetStore();
    const auto userId = store.FindWebSession(Sha256Hex(webToken), api.Now());
    if (!userId) return std::nullopt;
    auto user = store.FindUser(*userId);
    // A tourist account has no phone, so it counts as not signed in here.
    if (!user || user->phone.empty()) return std::nullopt;
    return user;
}

}  // namespace

// The handlers hold `api`, and the SMS one also `config`, by reference, so both must outlive the
// server's request handling.
void AddScanRoutes(httplib::Server& http, ContentApi& api, const ServerConfig& config) {
    http.Get("/scan", [&api](const httplib::Request& req, httplib::Response& res) {
        const std::string s = req.get_param_value("s");
        if (!api.PendingScan(s)) return Expired(res);
        const std::string webToken = WebToken(req);
        if (auto user = WebUser(api, webToken)) {
            return Page(res, "确认登录", ConfirmForm(s, webToken, user->phone));
        }
        Page(res, "手机登录", PhoneForm(s, ""));
    });

    http.Post("/scan/sms", [&api, &config](const httplib::Request& req, httplib::Response& res) {
        const std::string s = req.get_param_value("s");
        const std::string phone = req.get_param_value("phone");
        // Checked before RequestSmsCode, so a dead scan session cannot cause an SMS.
        if (!api.PendingScan(s)) return Expired(res);
        const ApiResult sent =
            api.RequestSmsCode(phone, "addr:" + ClientAddress(config.trustedProxies, req));
        if (sent.reply["code"] != "1000") {
            return Page(res, "手机登录", PhoneForm(s, sent.reply["desc"].get<std::string>()));
        }
        Page(res, "手机登录", CodeForm(s, phone, sent.reply["data"].get<std::string>(), ""));
    });

    const bool secure = !config.plainHttp;
    // Days to seconds: 30 days give 2592000. The same value sets the stored expiry and the
    // cookie's Max-Age, so both end together.
    const auto lifetime = config.webSessionLifetimeDays * 86400;
    http.Post("/scan/login", [&api, secure, lifetime](const httplib::Request& req,
                                                      httplib::Response& res) {
        const std::string s = req.get_param_value("s");
        const std::string phone = req.get_param_value("phone");
        const std::string smsToken = req.get_param_value("smsToken");
        if (!api.PendingScan(s)) return Expired(res);
        ApiResult refusal;
        // No device id: the web page never adopts a device's tourist account.
        const auto user =
            api.VerifyPhone(phone, req.get_param_value("code"), smsToken, LoginClient{}, refusal);
        if (!user) {
            const std::string desc = refusal.reply["desc"].get<std::string>();
            // This refusal keeps the same SMS token in the form so that the code can be typed
            // again; any other sends the person back to request a new one.
            if (refusal.reply["code"] == "1040") {
                return Page(res, "手机登录", CodeForm(s, phone, smsToken, desc));
            }
            return Page(res, "手机登录", PhoneForm(s, desc));
        }
        const std::string webToken = RandomHex(32);
        api.GetStore().AddWebSession(Sha256Hex(webToken), user->id, api.Now() + lifetime);
        // Path=/scan covers every route here. Secure is left out for plain HTTP, where a browser
        // would not send such a cookie back.
        res.set_header("Set-Cookie", std::string(COOKIE) + "=" + webToken +
                                         "; Path=/scan; HttpOnly; SameSite=Lax; Max-Age=" +
                                         std::to_string(lifetime) + (secure ? "; Secure" : ""));
        // The request came without the new cookie, so the form's csrf value is computed from the
        // fresh token directly.
        Page(res, "确认登录", ConfirmForm(s, webToken, user->phone));
    });

    http.Post("/scan/confirm", [&api](const httplib::Request& req, httplib::Response& res) {
        const std::string s = req.get_param_value("s");
        const std::string webToken = WebToken(req);
        const auto user = WebUser(api, webToken);
        if (!user) return Page(res, "手机登录", PhoneForm(s, "请先登录"));
        // The order matters: ConfirmScan changes state and runs only once the csrf value matches.
        // Both failures show the same expired page.
        if (!ConstantTimeEquals(req.get_param_value("csrf"), Csrf(webToken, s)) ||
            !api.ConfirmScan(s, user->id)) {
            return Expired(res);
        }
        ServerLog()->info("scan: user {} confirmed a TV login", user->id);
        Page(res, "已确认登录", "<p>请回到电视上继续使用。</p>");
    });
}

}  // namespace orvella::detail
