// The app's client against orvella-server itself, in process on loopback: tourist login, the
// user's course list, an expired token answered with "1003" and healed by one login, the
// statistics upload, and a package update from the server's resource tree.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/storage/SettingsStore.h"
#include "server/HttpServer.h"
#include "src/net/Constant.h"
#include "src/net/StatisticsUpload.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/FakeCatalog.h"
#include "tests/src/net/support/FrameDriver.h"
#include "tests/src/net/support/RecordingPrompts.h"
#include "tests/src/net/support/TestTls.h"
#include "tests/src/update/ZipBuilder.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

class ReferenceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        identity = MakeSelfSigned();
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.port = 0;
        config.certificate = WritePem(identity.cert.get(), (dir.path() / "cert.pem").string());
        config.privateKey = WriteKeyPem(identity.key.get(), (dir.path() / "key.pem").string());
        config.dataDir = dir.path() / "server-data";
        config.resourceDir = dir.path() / "server-res";
        fs::create_directories(config.dataDir);
        fs::create_directories(config.resourceDir / "course" / "dino");
        std::ofstream(config.resourceDir / "course/dino/version.txt") << "course/dino/dino.zip|5|1";
        ZipBuilder()
            .File("config.assetbundle", "dino-config")
            .Write((config.resourceDir / "course/dino/dino.zip").string());
        server = std::make_unique<HttpServer>(config);
        ASSERT_EQ(server->Error(), "");
        int port = server->Start();
        ASSERT_GT(port, 0);
        std::string base = "https://127.0.0.1:" + std::to_string(port) + "/";
        AppConfig appConfig;
        appConfig.server.apiBaseUrl = base + "api/";
        Constant::Init(appConfig, false, (dir.path() / "device").string());
        Constant::RES_SERVER_ADDRESS = base + "res/";

        client.SetTls({identity.PublicKeyHex(), ""});
        web.SetReachability([] { return true; });
        web.SetTokenSource([this] { return user.GetToken(); });
        web.SetRelogin([this](std::function<void()> done) {
            ++logins;
            TouristLogin(std::move(done));
        });
    }

    void TouristLogin(std::function<void()> done) {
        web.HttpRequest({{"deviceId", "device-1"}, {"deviceModel", "desktop"}, {"sig", "tarv"}},
                        Constant::HTTP_LOGIN_TOURIST,
                        [this, done](const std::string& code, const nlohmann::json& reply) {
                            lastCode = code;
                            if (code == "1000" || code == "1038") {
                                user.InitUserInfo(reply["data"]);
                            }
                            if (done) {
                                done();
                            }
                        });
    }
    void Frames(const std::function<bool()>& until) {
        ASSERT_TRUE(RunFramesUntil(
            [this] {
                web.Update();
                unzip.Update(0.1f);
            },
            until));
    }

    engine::testing::TempDir dir;
    TestIdentity identity;
    // Declared before the client so that the client's connections close first.
    std::unique_ptr<HttpServer> server;
    HttpClient client;
    RequestEncryption encryption;
    RecordingPrompts prompts;
    WebRequest web{client, encryption, prompts};
    engine::SettingsStore settings{dir.path()};
    FakeCatalog catalog;
    UserInfoManager user{{&settings, nullptr, &web, &catalog, &prompts}};
    UnZip unzip;
    int logins = 0;
    std::string lastCode;
};

TEST_F(ReferenceServerTest, LoginListExpiredTokenUploadAndPackageUpdate) {
    bool loggedIn = false;
    TouristLogin([&] { loggedIn = true; });
    Frames([&] { return loggedIn; });
    ASSERT_TRUE(lastCode == "1000" || lastCode == "1038") << lastCode;
    ASSERT_EQ(user.GetToken().size(), 64u);

    user.GetUserInfo().AppList.clear();
    user.UpdateUserInfo();
    Frames([&] { return !user.GetUserInfo().AppList.empty() || !prompts.toasts.empty(); });
    EXPECT_TRUE(prompts.toasts.empty());
    EXPECT_EQ(user.GetUserInfo().AppList.front(), "1");

    // A token the server does not know: one login, one resend with the new token.
    user.GetUserInfo().Token = std::string(64, 'a');
    std::string code;
    web.HttpRequest({{"token", user.GetToken()}, {"value", R"({"OPEN_APP":1})"}},
                    Constant::HTTP_SYNC_USER_ANALYSIS,
                    [&](const std::string& c, const nlohmann::json&) { code = c; });
    Frames([&] { return !code.empty(); });
    EXPECT_EQ(code, "1000");
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(
        UploadStatistics(web, SignalType::vovozazez, {{"ENTER_COURSE", 2}}, user.GetToken()));
    Frames([&] { return web.PendingRequests() == 0; });
    EXPECT_EQ(prompts.dialogCount, 0);

    ResUpdate res({&web, &unzip, &prompts, nullptr, &catalog, &user});
    std::optional<bool> answer;
    res.GoUpdate("course/dino", [&](bool ok) { answer = ok; });
    Frames([&] { return answer.has_value() && web.PendingDownloads() == 0 && !unzip.IsBusy(); });
    EXPECT_EQ(answer, true);
    std::ifstream in(Constant::RES_LOCAL_ADDRESS + "course/dino/config.assetbundle");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "dino-config");
}

}  // namespace
}  // namespace orvella::testing
