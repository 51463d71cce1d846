// A token or secret a login hands out is usable by the very next request, on another connection
// and another server thread, while the database is busy with other writes (the state of a server
// that has run for a while): the reply is sent only once the write is visible to every other
// database connection.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

class TokenVisibilityTest : public ServerTest {
protected:
    void SetUp() override {
        config.storage.connections = 8;
        config.workerThreads = 32;
        config.sms.resendIntervalSeconds = 0;
        config.sms.maxPerNumberPerDay = 100000;
        config.sms.maxPerDevicePerHour = 100000;
        ServerTest::SetUp();
    }

    // One device's client: its own connections, its own signer (signers are not shared).
    struct Device {
        explicit Device(int port, const SigningSettings& signing)
            : login("127.0.0.1", port), use("127.0.0.1", port), signer(signing) {}
        nlohmann::json Post(httplib::Client& c, const std::string& path, FieldMap fields,
                            std::int64_t seconds) {
            auto res = c.Post(("/api/" + path).c_str(), signer.Encrypt(fields, seconds * 1000),
                              "application/x-www-form-urlencoded;charset=utf-8");
            if (!res) return {{"code", "no answer"}};
            return nlohmann::json::parse(signer.Decrypt(res->body), nullptr, false);
        }
        httplib::Client login, use;
        RequestEncryption signer;
    };
};

TEST_F(TokenVisibilityTest, ALoginsTokenAndSecretAreUsableAtOnceFromAnotherConnection) {
    // Other devices keep writing meanwhile, so the log grows, is checkpointed and restarts
    // under the logins.
    std::atomic<bool> busy{true};
    std::thread writer([&] {
        auto& store = _server->GetStore();
        LoginClient other;
        other.deviceId = "busy-device";
        const auto id = store.TouristLogin(other, now).id;
        for (int i = 0; busy; ++i) store.SaveGrade(id, "c" + std::to_string(i % 50), i % 101, i);
    });

    constexpr int DEVICES = 6, STARTS = 60;
    std::atomic<int> uses{0};
    std::vector<std::string> failures;
    std::mutex failuresLock;
    auto fail = [&](const std::string& what) {
        std::lock_guard lock(failuresLock);
        failures.push_back(what);
    };
    std::vector<std::thread> devices;
    for (int d = 0; d < DEVICES; ++d) {
        devices.emplace_back([&, d] {
            Device device(port, config.signing);
            const std::int64_t at = now.load();
            const std::string deviceId = "device-" + std::to_string(d);
            for (int start = 0; start < STARTS; ++start) {
                // A start: the tourist login, then at once requests with its token.
                const std::string version = "1.0." + std::to_string(start);
                auto login = device.Post(device.login, "login/tourist",
                                         {{"deviceId", deviceId}, {"version", version}}, at);
                if (login.value("code", "") != "1000") {
                    fail("login " + login.dump());
                    continue;
                }
                const std::string token = login["data"].value("token", "");
                for (const char* path : {"content/list", "user/getUserInfo", "content/module"}) {
                    auto used = device.Post(device.use, path, {{"token", token}}, at);
                    ++uses;
                    if (used.value("code", "") != "1000") fail(path + (": " + used.dump()));
                }
                if (start % 10 != 0) continue;
                // A phone login's secret, at once by another connection.
                const std::string phone = "139" + std::to_string(10000000 + d * 1000 + start);
                auto sms = device.Post(device.login, "code/sms",
                                       {{"type", "1"}, {"phoneNumber", phone}}, at);
                const std::string code = LastSmsCode(phone);
                auto byCode = device.Post(device.login, "login/LoginByPhone",
                                          {{"phoneNumber", phone},
                                           {"code", code},
                                           {"smsToken", sms.value("data", "")},
                                           {"deviceId", deviceId + "-phone"}},
                                          at);
                if (byCode.value("code", "") != "1000") {
                    fail("sms login " + byCode.dump());
                    continue;
                }
                auto bySecret = device.Post(
                    device.use, "login/LoginByPhone",
                    {{"secret", byCode["data"].value("secret", "")}, {"version", version}}, at);
                ++uses;
                if (bySecret.value("code", "") != "1000") fail("secret " + bySecret.dump());
            }
        });
    }
    for (auto& t : devices) t.join();
    busy = false;
    writer.join();
    EXPECT_GT(uses.load(), DEVICES * STARTS * 3);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
}

}  // namespace
}  // namespace orvella::testing
