// The demo configuration in server/demo: it loads, and a fresh server started from it gives the
// app's start-up everything it reads (menu configuration, course list, activity notice, pages).
#include <sys/stat.h>
#include <sys/wait.h>

#include <regex>

#include <gtest/gtest.h>

#include "server/ResourceTree.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

// Checks the demonstration setup from two sides. The fixture loads the demo JSON, keeps the
// untouched result for assertions about the file itself, and serves from an edited copy, so port,
// transport and folders differ while replies still name the configured address. The second test
// runs the prepare-demo-server script as a child process, then loads the folder it made and checks
// its files, version code and permissions. That test needs a built server binary.
const std::filesystem::path DEMO = std::filesystem::path(ORVELLA_SOURCE_DIR) / "server" / "demo";

class DemoConfigTest : public ServerTest {
protected:
    void SetUp() override {
        std::string error;
        auto demo = LoadServerConfig(DEMO / "orvella-server.json", &error);
        // Returns before the dereference below when the file does not load, and shows the loader's
        // reason.
        ASSERT_TRUE(demo) << error;
        loaded = *demo;
        // Same configuration, but on a free loopback port and in a temporary folder.
        config = *demo;
        config.port = 0;
        config.plainHttp = true;
        config.dataDir = dir.path() / "data";
        config.resourceDir = dir.path() / "resources";
        // Requests must be signed with the values the demo file gives, or the server started from
        // it would refuse them.
        signer = RequestEncryption(config.signing);
        // Comes last so that the server starts from the edited config.
        ServerTest::SetUp();
    }
    // The file as parsed; `config` can't be used to check it, because its port and transport are
    // overwritten.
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
    // The address comes from the configuration, not from the socket: this server listens on
    // another port without TLS.
    EXPECT_EQ(m["resUrl"], "https://127.0.0.1:8443/res/");
    for (const char* key : {"bannerImg", "newBannerImg", "jumpPanel", "shareUrl", "notice"}) {
        // The key is looked up first because operator[] on a const JSON object must not be given
        // an absent key.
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
        // rfind from position 0 is a starts-with test; cutting the base off leaves
        // "/page?pg=termsOfUse", which the test's client can ask for on the real port.
        ASSERT_EQ(url.rfind(base, 0), 0u) << url;
        auto res = client->Get(url.substr(base.size()).c_str());
        ASSERT_TRUE(res) << url;
        EXPECT_EQ(res->status, 200) << url;
    }
    EXPECT_EQ(client->Get("/pages/missing.png")->status, 404);
    // %2F decodes to a slash, so the decoded name points one level above the pages folder.
    EXPECT_EQ(client->Get("/pages/..%2Forvella-server.png")->status, 404);
}

TEST(PrepareDemoServerTest, MakesAServableFolderWithThePackagesPublished) {
    TempDir dir;
    const auto build = dir.path() / "pack";
    std::filesystem::create_directories(build / "config");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the script reads them.
    std::ofstream(build / "StreamingAssets") << "manifest";
    std::ofstream(build / "StreamingAssets.manifest.") << "config/config.assetbundle:\n";
    std::ofstream(build / "config/version.txt") << "config/config.zip|1|1";
    std::ofstream(build / "config/config.zip") << "PK";
    const auto deploy = dir.path() / "demo-server";
    const std::string command = "ORVELLA_SERVER=" + std::string(ORVELLA_SERVER_BINARY) + " " +
                                (DEMO / "prepare-demo-server").string() + " " + deploy.string() +
                                " " + build.string() + " > " + (dir.path() / "out.txt").string() +
                                " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(dir.path() / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    // std::system returns a wait status, not the exit code: an exit code of 1 arrives as 256.
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;
    // The app's PUB_KEY comes last.
    EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)[0-9A-F]{540}\n$"))) << out;

    std::string error;
    const auto config = LoadServerConfig(deploy / "orvella-server.json", &error);
    ASSERT_TRUE(config) << error;
    EXPECT_TRUE(std::filesystem::exists(config->certificate));
    EXPECT_TRUE(std::filesystem::exists(config->privateKey));
    EXPECT_TRUE(std::filesystem::exists(config->pagesDir / "termsOfUse.html"));
    EXPECT_TRUE(FindResource(config->resourceDir, "config/version.txt"));
    auto store = OpenConfiguredStore(*config, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(CurrentVersionCode(*store, *config), 2);  // the configured 1, raised by publish

    // The configuration holds the signing salt, the data folder every account, the key is the
    // server's: none of them is readable by other users.
    auto mode = [](const std::filesystem::path& path) {
        // Keeps only the permission bits; -1 for a file that can't be examined matches no expected
        // mode.
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(deploy / "orvella-server.json"), 0600);
    EXPECT_EQ(mode(config->dataDir), 0700);
    EXPECT_EQ(mode(config->SqliteFile()), 0600);
    EXPECT_EQ(mode(config->privateKey), 0600);
}

}  // namespace
}  // namespace orvella::testing
