// The demo configuration in server/demo: it loads, and a fresh server started from it gives the
// app's start-up everything it reads (menu configuration, course list, activity notice, pages).
#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

const std::filesystem::path DEMO = std::filesystem::path(ORVELLA_SOURCE_DIR) / "server" / "demo";

class DemoConfigTest : public ServerTest {
protected:
    void SetUp() override {
        std::string error;
        auto demo = LoadServerConfig(DEMO / "orvella-server.json", &error);
        ASSERT_TRUE(demo) << error;
        loaded = *demo;
        // Same configuration, but on a free loopback port and in a temporary folder.
        config = *demo;
        config.port = 0;
        config.plainHttp = true;
        config.dataDir = dir.path() / "data";
        config.resourceDir = dir.path() / "resources";
        signer = RequestEncryption(config.signing);
        ServerTest::SetUp();
    }
    ServerConfig loaded;
};

TEST_F(DemoConfigTest, ServesWhatTheStartUpReads) {
    EXPECT_EQ(loaded.listenAddress, "127.0.0.1");
    EXPECT_EQ(loaded.port, 8443);
    EXPECT_FALSE(loaded.plainHttp);
    EXPECT_EQ(loaded.certificate, DEMO / "cert" / "server.crt");
    EXPECT_EQ(loaded.pagesDir, DEMO / "pages");

    const std::string token = TouristToken();
    auto module = Call("content/module", {{"platform", "Android"}, {"token", token}});
    ASSERT_EQ(module.code(), "1000") << module.json.dump();
    const auto& m = module.data();
    EXPECT_EQ(m["resUrl"], "https://127.0.0.1:8443/res/");
    for (const char* key : {"bannerImg", "newBannerImg", "jumpPanel", "shareUrl", "notice"}) {
        EXPECT_TRUE(m.contains(key) && m[key].is_string() && !m[key].get<std::string>().empty())
            << key;
    }
    EXPECT_EQ(m["version"], "1.0.0");
    EXPECT_EQ(m["versionCode"], "1");

    auto list = Call("content/list", {{"token", token}, {"version", "1.0.0"}});
    EXPECT_EQ(list.data()["appList"], nlohmann::json::parse(R"(["1","2","3","4","5","6"])"));

    auto notice = Call("notice/get", {{"token", token}});
    ASSERT_EQ(notice.code(), "1000") << notice.json.dump();

    // Every picture and page the replies name is served by this server.
    const std::string base = "https://127.0.0.1:8443";
    for (const std::string& url :
         {m["bannerImg"].get<std::string>(), m["newBannerImg"].get<std::string>(),
          m["shareUrl"].get<std::string>(), notice.data()["notice"]["imgUrl"].get<std::string>(),
          base + "/page?pg=termsOfUse", base + "/page?pg=termsOfPrivacyPolicy"}) {
        ASSERT_EQ(url.rfind(base, 0), 0u) << url;
        auto res = client->Get(url.substr(base.size()).c_str());
        ASSERT_TRUE(res) << url;
        EXPECT_EQ(res->status, 200) << url;
    }
    EXPECT_EQ(client->Get("/pages/missing.png")->status, 404);
    EXPECT_EQ(client->Get("/pages/..%2Forvella-server.png")->status, 404);
}

}  // namespace
}  // namespace orvella::testing
