/*
 * Checks how user state moves between server JSON, the in-memory UserInfo and two stores: plain
 * settings for lists and flags, and the secret store for the login secret. Most tests feed the
 * manager directly, and the last one goes through WebRequest to a loopback server. A second
 * manager built on the same stores plays the part of an app restart, showing what was really
 * saved.
 */
#include "src/net/UserInfoManager.h"

#include <chrono>

#include "engine/storage/SecretStore.h"
#include "engine/storage/SettingsStore.h"
#include "src/net/Constant.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/FakeCatalog.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

using engine::testing::TempDir;
using nlohmann::json;

// The manager is given pointers to its services, so it is declared after them. It is also built
// before the constructor body fills the catalog, which works because the lists are filtered when
// they are asked for.
class UserInfoManagerTest : public NetFixture {
protected:
    UserInfoManagerTest() {
        catalog.courses = {{"3", "Dino", "恐龙"}, {"7", "Sea", "海洋"}};
        // One entry has both flags set. The other two each lack a different one, so a filter that
        // ignored either flag would return more than the single entry "1".
        catalog.ars = {{"1", "Card", "卡片", true, true},
                       {"2", "Old", "旧", false, true},
                       {"3", "Off", "关", true, false}};
    }
    UserInfoManager::Services Services() {
        return {&settings, secrets.get(), &web, &catalog, &prompts};
    }

    TempDir dir;
    engine::SettingsStore settings{dir.path()};
    std::unique_ptr<engine::SecretStore> secrets = engine::MakeEncryptedFileSecretStore(dir.path());
    FakeCatalog catalog;
    UserInfoManager user{Services()};
};

TEST_F(UserInfoManagerTest, FreshInstallDefaults) {
    EXPECT_EQ(user.GetResourceVersionCode(), 0);
    EXPECT_TRUE(user.UserFirstLogin());
    EXPECT_EQ(user.GetUserSecret(), "");
    EXPECT_EQ(user.GetUserInfo().AppList, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(user.GetCourseCreateTime("3"), 0);
    EXPECT_EQ(user.GetSelectedModelId("3"), "1");
    user.SetUserFirstLogin();
    user.SetResourceVersionCode(12);
    UserInfoManager again(Services());
    EXPECT_FALSE(again.UserFirstLogin());
    EXPECT_EQ(again.GetResourceVersionCode(), 12);
}

// "12" stays in the stored and in-memory lists although the catalog has no such course; it is
// dropped only in the filtered view, which gives 3 and 7.
TEST_F(UserInfoManagerTest, AppListStoredAndFilteredByTheCourseTable) {
    settings.SetString(Constant::PLAYER_KEY_APP_SHOW, "3,7,12");
    user.GetAppLocalData();
    EXPECT_EQ(user.GetUserInfo().AppList, (std::vector<std::string>{"3", "7", "12"}));
    EXPECT_EQ(user.GetUserAppList(), (std::vector<std::string>{"3", "7"}));

    user.SetUserAppList(json::array());  // an empty server list keeps the stored one
    EXPECT_TRUE(user.GetUserInfo().AppList.empty());
    EXPECT_EQ(settings.GetString(Constant::PLAYER_KEY_APP_SHOW), "3,7,12");

    // Numbers and strings both end up as text, and the server's order is kept: 7 and "3" are saved
    // as "7,3".
    user.SetUserAppList(json::array({7, "3"}));
    EXPECT_EQ(settings.GetString(Constant::PLAYER_KEY_APP_SHOW), "7,3");
    ASSERT_EQ(user.GetUserARList().size(), 1u);
    EXPECT_EQ(user.GetUserARList()[0].Id, "1");
}

// Course 3 is first stored as 80 and then replaced by 95, its number and string ids counting as
// the same key. Course 7 has no grade and the last entry has no id, so one pair remains.
TEST_F(UserInfoManagerTest, GradeListSkipsEntriesWithoutGradeAndReplacesRepeats) {
    user.SetUserGradeList(json::parse(R"([{"id": 3, "grade": 80}, {"id": "7"},
                                         {"id": "3", "grade": "95"}, {"grade": 1}])"));
    EXPECT_EQ(user.GetUserInfo().TestScoreDc, (std::map<std::string, std::string>{{"3", "95"}}));
}

TEST_F(UserInfoManagerTest, InitUserInfoReadsValuesThroughTheirTextForm) {
    // The phone number is above 2147483647, so reading it as a 32-bit integer would spoil it
    // before it became text.
    user.InitUserInfo(json::parse(R"({"token": "T1", "secret": "S-1", "userData": {
        "age": 5, "faceImgType": 3, "sex": "1", "userName": "小明", "phoneNum": 13800000000,
        "appList": [3, 7], "gradeList": [{"id": 3, "grade": 90}]}})"));
    const UserInfo& info = user.GetUserInfo();
    EXPECT_EQ(info.Token, "T1");
    EXPECT_EQ(info.Age, "5");
    EXPECT_EQ(info.ImgType, "3");
    EXPECT_EQ(info.Sex, 1);
    EXPECT_EQ(info.UserName, "小明");
    EXPECT_EQ(info.PhoneNum, "13800000000");
    EXPECT_EQ(info.AppList, (std::vector<std::string>{"3", "7"}));
    EXPECT_EQ(info.TestScoreDc.at("3"), "90");
    // The secret goes to protected storage only.
    EXPECT_EQ(user.GetUserSecret(), "S-1");
    EXPECT_FALSE(settings.HasKey(Constant::PLAYER_KEY_LOGIN_SECRET));
    EXPECT_EQ(secrets->Load(Constant::PLAYER_KEY_LOGIN_SECRET), "S-1");

    // Without userData only the token and secret change; bad types leave fields alone.
    user.ClearUserInfo();
    // "boy" is not a number, so Sex keeps the 0 left by the clear, while the token beside it is
    // still taken.
    user.InitUserInfo(
        json::parse(R"({"token": "T2", "userData": {"sex": "boy", "phoneNum": ""}})"));
    EXPECT_EQ(user.GetUserInfo().Token, "T2");
    EXPECT_EQ(user.GetUserInfo().Sex, 0);
    user.InitUserInfo(json::parse(R"({"token": "T3"})"));
    EXPECT_EQ(user.GetUserInfo().Token, "T3");
}

TEST_F(UserInfoManagerTest, LegacyPlainSecretIsReadOnceAndMoved) {
    settings.SetString(Constant::PLAYER_KEY_LOGIN_SECRET, "legacy-secret");
    EXPECT_EQ(user.GetUserSecret(), "legacy-secret");
    EXPECT_FALSE(settings.HasKey(Constant::PLAYER_KEY_LOGIN_SECRET));
    // The settings entry is already gone, so this new manager can find the value only if the first
    // read moved it to the secret store.
    EXPECT_EQ(UserInfoManager(Services()).GetUserSecret(), "legacy-secret");
    user.SetUserSecret("");  // logout
    EXPECT_EQ(user.GetUserSecret(), "");
}

// The stored time may equal the earlier reading, since both are cut to whole seconds; two more
// seconds allow for a slow run. Text that is not a number reads as 0, the same as a course never
// entered.
TEST_F(UserInfoManagerTest, CourseEntryTimeIsWholeSecondsNow) {
    using namespace std::chrono;
    int64_t before = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    user.SetCourseCreateTime("3");
    int64_t stored = user.GetCourseCreateTime("3");
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, before + 2);
    settings.SetString(std::string(Constant::PLAYER_CLICK_COURSE_TIME) + "7", "garbage");
    EXPECT_EQ(user.GetCourseCreateTime("7"), 0);
}

// The phone number picks the endpoint: empty asks for the content list, filled asks for the full
// user info. Of the three updates, the first and last have none, which gives the two list calls
// expected at the end.
TEST_F(UserInfoManagerTest, UpdateUserInfoPicksTheEndpointAndShowsFailures) {
    // Atomic because the handler runs on a server thread while the test reads the count.
    std::atomic<int> listCalls{0};
    Api("/api/content/list", [&](const FieldMap& fields) {
        listCalls.fetch_add(1);
        if (fields.at("token") != "T") {
            return Reply{{{"code", "1001"}, {"desc", "登录已失效"}}};
        }
        return Reply{{{"code", "1000"},
                      {"data", {{"appList", {"7"}}, {"gradeList", {{{"id", 7}, {"grade", 60}}}}}}}};
    });
    Api("/api/user/getUserInfo", [](const FieldMap&) {
        return Reply{
            {{"code", "1000"},
             {"data",
              {{"userData", {{"phoneNum", "139"}, {"userName", "A"}, {"appList", {"3"}}}}}}}};
    });
    // Handlers are registered before the start, and the address is passed to Constant after it,
    // once the server can give its URL.
    server.Start();
    AppConfig config;
    config.server.apiBaseUrl = server.Url("/api/");
    Constant::Init(config, false, dir.path().string());

    user.GetUserInfo().Token = "T";
    user.UpdateUserInfo();
    Frames([&] { return user.GetUserInfo().AppList == std::vector<std::string>{"7"}; });
    EXPECT_EQ(user.GetUserInfo().TestScoreDc.at("7"), "60");

    user.GetUserInfo().PhoneNum = "139";
    user.UpdateUserInfo();
    Frames([&] { return user.GetUserInfo().UserName == "A"; });

    // The phone number is cleared so that the stale token goes to the list endpoint, whose handler
    // answers any token but "T" with "1001". The desc of that reply is what the toast must show.
    user.GetUserInfo().PhoneNum = "";
    user.GetUserInfo().Token = "stale";
    user.UpdateUserInfo();
    Frames([&] { return !prompts.toasts.empty(); });
    EXPECT_EQ(prompts.toasts[0], "登录已失效");
    EXPECT_EQ(listCalls.load(), 2);
}

}  // namespace
}  // namespace orvella::testing
