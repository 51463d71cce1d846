// The app's services, made as start-up makes them, against orvella-server itself in process on
// loopback: tourist login, the user's course list, an expired token answered with "1003" and
// healed by one login, the statistics upload, a package update from the server's resource tree,
// a server whose key is not the pinned one, and a package the server does not have.
#include <fstream>

#include <gtest/gtest.h>

#include "server/HttpServer.h"
#include "src/net/Constant.h"
#include "src/net/StatisticsUpload.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/update/NetServices.h"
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

// Runs the client's network services against a real HttpServer on loopback, over TLS with a
// certificate made for the test. SetUp writes the certificate, data folder and resource tree under
// one temporary folder, starts the server, and only then calls StartApp, which needs the port in
// base. Tests start an action and wait through Frames, which updates the web layer and the
// unzipper until a condition holds. Dialogs and toasts end up in prompts, lastCode keeps the code
// of the latest login reply, and logins counts the logins asked for by the relogin hook alone.
class ReferenceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORVELLA_NO_SECRET_SERVICE", "1", 1);  // the encrypted file store in the folder
        identity = MakeSelfSigned();
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        // Port 0 lets the system pick a free port; Start returns the number picked, and base is
        // built from it.
        config.port = 0;
        config.certificate = WritePem(identity.cert.get(), (dir.path() / "cert.pem").string());
        config.privateKey = WriteKeyPem(identity.key.get(), (dir.path() / "key.pem").string());
        config.dataDir = dir.path() / "server-data";
        config.resourceDir = dir.path() / "server-res";
        fs::create_directories(config.dataDir);
        fs::create_directories(config.resourceDir / "course" / "dino");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server exists. Its first field is the path, below the resource
        // folder, of the zip written next.
        std::ofstream(config.resourceDir / "course/dino/version.txt") << "course/dino/dino.zip|5|1";
        ZipBuilder()
            .File("config.assetbundle", "dino-config")
            .Write((config.resourceDir / "course/dino/dino.zip").string());
        server = std::make_unique<HttpServer>(config);
        // A fatal failure in SetUp keeps the test body from running, so no test waits on a server
        // that did not start.
        ASSERT_EQ(server->Error(), "");
        int port = server->Start();
        ASSERT_GT(port, 0);
        base = "https://127.0.0.1:" + std::to_string(port) + "/";
        StartApp(identity.PublicKeyHex());
    }

    // The app's services as start-up makes them, from a configuration that pins pinnedKey.
    void StartApp(const std::string& pinnedKey) {
        // A test may call StartApp again. The old services go first, because the new ones use the
        // same device folder, prompts and catalog.
        services.reset();
        AppConfig appConfig;
        appConfig.server.apiBaseUrl = base + "api/";
        appConfig.tls.pinnedServerKey = pinnedKey;
        NetServices::Options options;
        options.config = &appConfig;
        options.dataFolder = dir.path() / "device";
        options.prompts = &prompts;
        options.catalog = &catalog;
        services = std::make_unique<NetServices>(options);
        // This address is shared by the whole process and holds the port of the current server, so
        // each start has to set it again.
        Constant::RES_SERVER_ADDRESS = base + "res/";
        // A fixed answer keeps the tests independent of the network state of the machine they run
        // on.
        services->Web().SetReachability([] { return true; });
        services->Web().SetRelogin([this](std::function<void()> done) {
            // Counted here and not in TouristLogin, so a login that a test starts itself leaves
            // the count alone.
            ++logins;
            TouristLogin(std::move(done));
        });
    }

    WebRequest& web() { return services->Web(); }
    UserInfoManager& user() { return services->User(); }

    // Records the code of any reply, stores the user data for "1000" and "1038" only, and then
    // runs done whatever the code was, so a caller has to check lastCode. The user data is stored
    // before done because the resend that follows a relogin needs the new token. Without a reply,
    // done does not run.
    void TouristLogin(std::function<void()> done) {
        web().HttpRequest({{"deviceId", "device-1"}, {"deviceModel", "desktop"}, {"sig", "tarv"}},
                          Constant::HTTP_LOGIN_TOURIST,
                          [this, done](const std::string& code, const nlohmann::json& reply) {
                              lastCode = code;
                              if (code == "1000" || code == "1038") {
                                  user().InitUserInfo(reply["data"]);
                              }
                              if (done) {
                                  done();
                              }
                          });
    }
    // The assertion returns from this helper only: after a timeout the test is marked failed, but
    // its body goes on. Each frame hands the unzipper a step of 0.1, however long the frame really
    // took.
    void Frames(const std::function<bool()>& until) {
        ASSERT_TRUE(RunFramesUntil(
            [this] {
                web().Update();
                services->Unzipper().Update(0.1f);
            },
            until));
    }

    // Members are destroyed in reverse order, so the folder goes last, after the server and the
    // services that have files in it.
    engine::testing::TempDir dir;
    TestIdentity identity;
    std::string base;
    // Declared before the app's services so that the client's connections close first.
    std::unique_ptr<HttpServer> server;
    // The services hold pointers to prompts and catalog, so both must stay declared above them to
    // outlive them.
    RecordingPrompts prompts;
    FakeCatalog catalog;
    std::unique_ptr<NetServices> services;
    int logins = 0;
    std::string lastCode;
};

TEST_F(ReferenceServerTest, LoginListExpiredTokenUploadAndPackageUpdate) {
    bool loggedIn = false;
    TouristLogin([&] { loggedIn = true; });
    Frames([&] { return loggedIn; });
    ASSERT_TRUE(lastCode == "1000" || lastCode == "1038") << lastCode;
    ASSERT_EQ(user().GetToken().size(), 64u);

    // Emptied so that an entry seen below can only come from the reply to UpdateUserInfo. The wait
    // also ends on a toast, which makes a failure show up at once instead of at the timeout.
    user().GetUserInfo().AppList.clear();
    user().UpdateUserInfo();
    Frames([&] { return !user().GetUserInfo().AppList.empty() || !prompts.toasts.empty(); });
    EXPECT_TRUE(prompts.toasts.empty());
    EXPECT_EQ(user().GetUserInfo().AppList.front(), "1");

    // A token the server does not know: one login, one resend with the new token.
    user().GetUserInfo().Token = std::string(64, 'a');
    std::string code;
    web().HttpRequest({{"token", user().GetToken()}, {"value", R"({"OPEN_APP":1})"}},
                      Constant::HTTP_SYNC_USER_ANALYSIS,
                      [&](const std::string& c, const nlohmann::json&) { code = c; });
    Frames([&] { return !code.empty(); });
    EXPECT_EQ(code, "1000");
    // The first login called TouristLogin directly and was not counted, so this one is the login
    // set off by "1003".
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(
        UploadStatistics(web(), SignalType::vovozazez, {{"ENTER_COURSE", 2}}, user().GetToken()));
    // The upload takes no callback here, so its end is seen by the pending count falling to zero.
    Frames([&] { return web().PendingRequests() == 0; });
    EXPECT_EQ(prompts.dialogCount, 0);

    // Optional, to tell "no answer yet" from an answer of false.
    std::optional<bool> answer;
    services->Res().GoUpdate("course/dino", [&](bool ok) { answer = ok; });
    Frames([&] {
        // The file read below is there only after download and unzipping, so the wait covers both
        // as well as the answer.
        return answer.has_value() && web().PendingDownloads() == 0 &&
               !services->Unzipper().IsBusy();
    });
    EXPECT_EQ(answer, true);
    std::ifstream in(Constant::RES_LOCAL_ADDRESS + "course/dino/config.assetbundle");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "dino-config");
}

TEST_F(ReferenceServerTest, AServerWithAnotherKeyIsRefusedAtTheHandshake) {
    // Replaces the services from SetUp: the pin is now the key of a second, fresh identity, while
    // the server goes on using its own.
    StartApp(MakeSelfSigned().PublicKeyHex());
    // The configured servers' hosts take the pinned key alone; plain http stays off.
    EXPECT_EQ(services->Client().Tls().pinnedHosts,
              (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
    EXPECT_FALSE(services->Client().Tls().bAllowLoopbackHttp);
    bool called = false;
    TouristLogin([&] { called = true; });
    Frames([&] { return prompts.dialogCount > 0; });
    // A refused handshake brings no reply, so the login callback never runs and the dialog is the
    // only sign to wait for.
    EXPECT_FALSE(called);
    EXPECT_GE(services->Client().RefusedHandshakes(), 1);
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].text, "网络错误,请连接网络后重试！");
    // Declining drops the request at once; no frame runs before the count is checked.
    prompts.Answer(false);
    EXPECT_EQ(web().PendingRequests(), 0u);
}

TEST_F(ReferenceServerTest, AMissingPackageOffersRetryUntilTheDownloadIsStopped) {
    std::string folder = Constant::RES_LOCAL_ADDRESS + "course/gone";
    int completions = 0;
    std::vector<int> progress;
    // SetUp created course/dino only, so the server has nothing at this address.
    web().Download(
        Constant::RES_SERVER_ADDRESS + "course/gone/gone.zip", folder + "/gone.zip",
        [&] { ++completions; }, [&](int p) { progress.push_back(p); });
    Frames([&] { return prompts.dialogCount == 1; });
    EXPECT_EQ(prompts.dialogs.at(0).text, "好像没有网络了，请检查下网络吧！");
    EXPECT_EQ(prompts.sounds, std::vector<std::string>{"sounds/other/noNet"});
    prompts.Answer(true);  // retry: the server still has no such package
    // The second dialog proves that the retry really went out and failed again. The stop then
    // comes while this dialog is still open.
    Frames([&] { return prompts.dialogCount == 2; });
    web().StopDownload();
    prompts.Answer(true);  // a dialog left open after the stop starts nothing
    EXPECT_EQ(web().PendingDownloads(), 0u);
    EXPECT_EQ(services->Client().ActiveCount(), 0u);
    EXPECT_EQ(prompts.dialogCount, 2);
    EXPECT_EQ(completions, 0);
    // Other progress values may have been reported, but 100 would claim a finished download.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 0);
}

}  // namespace
}  // namespace orvella::testing
