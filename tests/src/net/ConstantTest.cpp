#include "src/net/Constant.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "src/net/SignalType.h"
#include "src/net/StatisticsUpload.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

TEST(Constant, EndpointsFollowTheTestServerFlag) {
    NetConfig config{"https://api.example/v1", "https://test.example/v1/", "https://p.example/i",
                     "", ""};
    Constant::Init(config, false, "/data/orvella");
    EXPECT_EQ(Constant::HTTP_LOGIN_TOURIST, "https://api.example/v1/login/tourist");
    EXPECT_EQ(Constant::HTTP_SYNC_USER_ANALYSIS, "https://api.example/v1/statistics/saveData");
    EXPECT_EQ(Constant::URL_PRIVACY_POLICY, "https://p.example/i?pg=termsOfPrivacyPolicy");
    EXPECT_EQ(Constant::RES_LOCAL_ADDRESS, "/data/orvella/");
    Constant::Init(config, true, "/data/orvella/");
    EXPECT_EQ(Constant::HTTP_GET_USER_INFO, "https://test.example/v1/user/getUserInfo");
    EXPECT_EQ(Constant::RES_LOCAL_ADDRESS, "/data/orvella/");
}

TEST(NetConfig, ReadsTheSectionAndRefusesMalformedKeys) {
    std::string error;
    auto config =
        NetConfigFromJson(nlohmann::json::parse(R"({"apiBaseUrl": "https://a/", "pubKey": ")" +
                                                std::string(540, 'A') + "\"}"),
                          &error);
    ASSERT_TRUE(config.has_value()) << error;
    EXPECT_EQ(config->apiBaseUrl, "https://a/");
    for (const char* bad : {R"({"pubKey": "abc"})", R"({"apiBaseUrl": 5})", R"([1])"}) {
        EXPECT_FALSE(NetConfigFromJson(nlohmann::json::parse(bad), &error).has_value()) << bad;
    }
    EXPECT_FALSE(NetConfigFromJson({{"pubKey", std::string(539, 'A') + "a"}}, &error).has_value());
}

TEST(SignalType, NamesRoundTrip) {
    EXPECT_EQ(SignalTypeName(SignalType::zodadi), "zodadi");
    EXPECT_EQ(SignalTypeName(SignalType::duzodWatch), "duzodWatch");
    EXPECT_EQ(SignalTypeFromName("vovozazez"), SignalType::vovozazez);
    EXPECT_FALSE(SignalTypeFromName("nope").has_value());
}

class StatisticsUploadTest : public NetFixture {};

TEST_F(StatisticsUploadTest, OnlyTheCountingChannelUploadsItsCounts) {
    std::vector<std::string> values;
    Api("/api/statistics/saveData", [&](const FieldMap& fields) {
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(fields.at("value") + "|" + fields.at("token"));
        return Reply{{{"code", "1000"}}};
    });
    server.Start();
    Constant::Init({server.Url("/api"), "", "", "", ""}, false, "/tmp");
    std::map<std::string, int> counts{
        {"OPEN_APP", 1}, {"OPEN_COURSE_PANEL", 2}, {"ENTER_COURSE", 1}};
    EXPECT_FALSE(UploadStatistics(web, SignalType::tarv, counts, "T"));
    EXPECT_FALSE(UploadStatistics(web, SignalType::vovozazez, {}, "T"));
    EXPECT_TRUE(UploadStatistics(web, SignalType::vovozazez, counts, "T"));
    Frames([&] { return client.ActiveCount() == 0 && web.PendingRequests() == 0; });
    ASSERT_EQ(values.size(), 1u);
    auto sep = values[0].rfind('|');
    EXPECT_EQ(nlohmann::json::parse(values[0].substr(0, sep)),
              nlohmann::json::parse(R"({"OPEN_APP":1,"OPEN_COURSE_PANEL":2,"ENTER_COURSE":1})"));
    EXPECT_EQ(values[0].substr(sep + 1), "T");
}

}  // namespace
}  // namespace orvella::testing
