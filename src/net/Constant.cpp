/*
 * Joins the active server base with fixed paths and stores the results in static strings. Readers
 * take them as they are, so Init has to run first; a repeated call overwrites them.
 */
#include "src/net/Constant.h"

namespace orvella {

void Constant::Init(const AppConfig& config, bool testServer, const std::string& localRoot) {
    std::string base = config.server.ActiveApiBaseUrl(testServer);
    // The paths below start without a slash, so "host/api" must become "host/api/" to give
    // "host/api/login/tourist".
    if (!base.empty() && base.back() != '/') {
        base.push_back('/');
    }
    HTTP_LOGIN_TOURIST = base + "login/tourist";
    HTTP_LOGIN_PHONE = base + "login/LoginByPhone";
    HTTP_SEND_PHONE_MSG = base + "code/sms";
    HTTP_PHONE_SCAN_LOGIN = base + "login/getQrcode";
    HTTP_GET_PHONE_SCAN_LOGIN_STATE = base + "login/getLoginStatus";
    HTTP_GET_MAIN_INFO = base + "content/module";
    HTTP_GET_TOURIST_INFO = base + "content/list";
    HTTP_GET_USER_INFO = base + "user/getUserInfo";
    HTTP_SAVE_USER_INFO = base + "user/saveUserInfo";
    HTTP_SAVE_USER_TEST_GRADE = base + "content/saveGrade";
    HTTP_GET_ACTIVITY = base + "notice/get";
    HTTP_SYNC_USER_ANALYSIS = base + "statistics/saveData";
    HTTP_USER_FROM_RECORD = base + "statistics/saveUserSource";
    URL_USER_TERMS = config.pages.termsOfUseUrl;
    URL_PRIVACY_POLICY = config.pages.privacyPolicyUrl;
    RES_LOCAL_ADDRESS = localRoot;
    // File names are appended directly to this root, so it ends in exactly the slash it had or the
    // one added here; an empty root becomes "/".
    if (RES_LOCAL_ADDRESS.empty() || RES_LOCAL_ADDRESS.back() != '/') {
        RES_LOCAL_ADDRESS.push_back('/');
    }
}

}  // namespace orvella
