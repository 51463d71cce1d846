// The service set as start-up makes it, against a loopback server that pins its key: the
// end-of-app upload reaches the server although no frame runs after it, and a failure while the
// app ends neither opens a dialog nor holds the end up.
#include "src/update/NetServices.h"

#include <gtest/gtest.h>

#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

class NetServicesTest : public NetFixture {
protected:
    std::unique_ptr<NetServices> Make(SignalType signal, const std::string& apiBase) {
        setenv("ORVELLA_NO_SECRET_SERVICE", "1", 1);
        config.server.apiBaseUrl = apiBase;
        config.tls.pinnedServerKey = identity.PublicKeyHex();
        NetServices::Options options;
        options.config = &config;
        options.dataFolder = dir.path();
        options.signal = signal;
        options.prompts = &appPrompts;
        auto services = std::make_unique<NetServices>(options);
        services->Web().SetReachability([] { return true; });
        services->User().GetUserInfo().Token = "T";
        return services;
    }

    engine::testing::TempDir dir;
    AppConfig config;
    RecordingPrompts appPrompts;
};

TEST_F(NetServicesTest, EndOfAppCountsReachTheServerOnTheCountingChannelOnly) {
    std::vector<std::string> uploads;
    Api("/api/statistics/saveData", [&](const FieldMap& fields) {
        std::lock_guard<std::mutex> lock(mutex);
        uploads.push_back(fields.at("value") + "|" + fields.at("token"));
        return Reply{{{"code", "1000"}}};
    });
    server.Start();
    for (SignalType signal : {SignalType::tarv, SignalType::vovozazez}) {
        auto services = Make(signal, server.Url("/api/"));
        EXPECT_EQ(NetServices::Instance(), services.get());
        EXPECT_EQ(UserInfoManager::Instance(), &services->User());
        services->StatisticsUploader()({{"OPEN_APP", 1}, {"ENTER_COURSE", 2}});
        services.reset();  // the app ends: no frame drives the request any more
        EXPECT_EQ(NetServices::Instance(), nullptr);
        EXPECT_EQ(UserInfoManager::Instance(), nullptr);
    }
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(uploads, std::vector<std::string>{R"({"ENTER_COURSE":2,"OPEN_APP":1}|T)"});
}

TEST_F(NetServicesTest, AFailureWhileTheAppEndsOpensNoDialog) {
    Api("/api/statistics/saveData", [](const FieldMap&) { return Reply::Raw("not encoded"); });
    server.Start();
    auto services = Make(SignalType::vovozazez, server.Url("/api/"));
    services->StatisticsUploader()({{"OPEN_APP", 1}});
    services.reset();
    EXPECT_EQ(appPrompts.dialogCount, 0);
    EXPECT_TRUE(appPrompts.toasts.empty());
}

}  // namespace
}  // namespace orvella::testing
