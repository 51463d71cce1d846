// Constant: the content server's endpoint URLs, the page URLs, the resource roots and the keys of
// the stored settings. The endpoints are formed once at start-up by Init() from orvella.json's
// server and page settings, after the test-server flag is known; before that they are empty.
#pragma once

#include <string>

#include "src/config/AppConfig.h"

namespace orvella {

class Constant {
public:
    // Forms every URL from the configuration: the test server's base when testServer is set.
    // localRoot is the app's persistent data folder.
    static void Init(const AppConfig& config, bool testServer, const std::string& localRoot);

    static inline std::string HTTP_LOGIN_TOURIST;
    static inline std::string HTTP_LOGIN_PHONE;
    static inline std::string HTTP_SEND_PHONE_MSG;
    static inline std::string HTTP_PHONE_SCAN_LOGIN;
    static inline std::string HTTP_GET_PHONE_SCAN_LOGIN_STATE;
    static inline std::string HTTP_GET_MAIN_INFO;
    static inline std::string HTTP_GET_TOURIST_INFO;
    static inline std::string HTTP_GET_USER_INFO;
    static inline std::string HTTP_SAVE_USER_INFO;
    static inline std::string HTTP_SAVE_USER_TEST_GRADE;
    static inline std::string HTTP_GET_ACTIVITY;
    static inline std::string HTTP_SYNC_USER_ANALYSIS;
    static inline std::string HTTP_USER_FROM_RECORD;

    static inline std::string URL_USER_TERMS;
    static inline std::string URL_PRIVACY_POLICY;

    // The persistent data folder + "/"; the resource base URL (the menu configuration's resUrl).
    static inline std::string RES_LOCAL_ADDRESS;
    static inline std::string RES_SERVER_ADDRESS;

    static constexpr const char* PLAYER_KEY_VERSION = "OrvellaResVersion";
    // The resource server's address the last menu configuration gave (resUrl).
    static constexpr const char* PLAYER_KEY_RES_SERVER = "OrvellaResServer";
    static constexpr const char* PLAYER_KEY_APP_SHOW = "APPShow";
    static constexpr const char* PLAYER_KEY_TEST_SCORES = "TestScores";
    static constexpr const char* PLAYER_KEY_LOGIN_SECRET = "Login_secret";
    static constexpr const char* PLAYER_CLICK_COURSE_TIME = "clickCourseTime_";
    static constexpr const char* PLAYER_FIRST_LOGIN = "player_first_login";
    static constexpr const char* PLAYER_RECORD_AR_USER = "player_record_ar_user";
};

}  // namespace orvella
