/*
 * Checks how Constant::Init builds endpoint addresses from a config, how signal names map to
 * SignalType values and back, and which channel uploads its usage counts. The upload test goes
 * through the fixture's local server: it starts the server, points Constant at it, calls
 * UploadStatistics and then pumps frames until no transfer is left. Constant keeps its addresses
 * in static members, so each test that needs them calls Init first.
 */
#include "src/net/Constant.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "src/net/SignalType.h"
#include "src/net/StatisticsUpload.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

TEST(Constant, EndpointsFollowTheTestServerFlag) {
    AppConfig config;
    config.server.apiBaseUrl = "https://api.example/v1";
    // One base URL ends in a slash and the other does not, and the data folder is given both ways
    // too. Init must join each with exactly one slash.
    config.server.testApiBaseUrl = "https://test.example/v1/";
    config.pages.privacyPolicyUrl = "https://p.example/i?pg=termsOfPrivacyPolicy";
    Constant::Init(config, false, "/data/orvella");
    EXPECT_EQ(Constant::HTTP_LOGIN_TOURIST, "https://api.example/v1/login/tourist");
    EXPECT_EQ(Constant::HTTP_SYNC_USER_ANALYSIS, "https://api.example/v1/statistics/saveData");
    EXPECT_EQ(Constant::URL_PRIVACY_POLICY, "https://p.example/i?pg=termsOfPrivacyPolicy");
    EXPECT_EQ(Constant::RES_LOCAL_ADDRESS, "/data/orvella/");
    Constant::Init(config, true, "/data/orvella/");
    EXPECT_EQ(Constant::HTTP_GET_USER_INFO, "https://test.example/v1/user/getUserInfo");
    EXPECT_EQ(Constant::RES_LOCAL_ADDRESS, "/data/orvella/");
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
    AppConfig config;
    config.server.apiBaseUrl = server.Url("/api");
    Constant::Init(config, false, "/tmp");
    std::map<std::string, int> counts{
        {"OPEN_APP", 1}, {"OPEN_COURSE_PANEL", 2}, {"ENTER_COURSE", 1}};
    // These two calls return false, for the wrong channel and for an empty map. The single entry
    // in values later confirms that neither sent a request.
    EXPECT_FALSE(UploadStatistics(web, SignalType::tarv, counts, "T"));
    EXPECT_FALSE(UploadStatistics(web, SignalType::vovozazez, {}, "T"));
    EXPECT_TRUE(UploadStatistics(web, SignalType::vovozazez, counts, "T"));
    Frames([&] { return client.ActiveCount() == 0 && web.PendingRequests() == 0; });
    ASSERT_EQ(values.size(), 1u);
    // Splits at the last bar, so a bar inside the JSON could not shift the token.
    auto sep = values[0].rfind('|');
    // Compared as parsed JSON because key order may differ: the map iterates ENTER_COURSE first,
    // the expected text starts with OPEN_APP.
    EXPECT_EQ(nlohmann::json::parse(values[0].substr(0, sep)),
              nlohmann::json::parse(R"({"OPEN_APP":1,"OPEN_COURSE_PANEL":2,"ENTER_COURSE":1})"));
    EXPECT_EQ(values[0].substr(sep + 1), "T");
}

}  // namespace
}  // namespace orvella::testing
