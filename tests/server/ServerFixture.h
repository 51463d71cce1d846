// A running orvella-server on loopback (plain HTTP, a port of its own, a fresh data folder) and a
// client that signs requests with the app's RequestEncryption.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/HttpServer.h"
#include "src/signing/RequestEncryption.h"

namespace orvella::testing {

// Runs a real server inside the test process and talks to it over loopback HTTP. ServerTest builds
// a config around a temporary folder, starts the server on it and points a client at the port it
// reports. Requests go from Call through Sign to Post, which decrypts the answer into a Reply.
// Server and signer take their time from one counter, so tests move time forward by changing it
// instead of waiting. SMS codes are read back from the outbox file, which lets PhoneLogin complete
// a login without a phone.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // mutable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvella-server-XXXXXX").string();
        _path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(_path, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// The latest code an outbox file holds for a number.
inline std::string LastSmsCodeIn(const std::filesystem::path& outbox, const std::string& phone) {
    // A missing outbox leaves the loop unentered, and the result is empty, as it is for a number
    // with no message.
    std::ifstream in(outbox);
    std::string line, code;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        if (j["phone"] != phone) continue;
        const std::string text = j["text"];
        const auto at = text.find("验证码是");
        // Later lines overwrite earlier ones, so the last match wins. Offsets count bytes: the
        // code is the four bytes after the marker.
        code = text.substr(at + std::string("验证码是").size(), 4);
    }
    return code;
}

inline ServerConfig TestConfig(const std::filesystem::path& dir) {
    ServerConfig config;
    config.listenAddress = "127.0.0.1";
    // With port 0 the system picks a free port; Restart learns it from Start().
    config.port = 0;
    config.plainHttp = true;
    config.dataDir = dir / "data";
    config.resourceDir = dir / "resources";
    config.publicBaseUrl = "http://127.0.0.1/";
    config.workerThreads = 8;
    config.module = {{"bannerImg", "http://127.0.0.1/banner-tv.png"},
                     {"newBannerImg", "http://127.0.0.1/banner.png"},
                     {"jumpPanel", "course_3"},
                     {"apkUrl", "http://127.0.0.1/orvella.apk"},
                     {"shareUrl", "http://127.0.0.1/share"},
                     {"notice", "欢迎"},
                     {"version", "2.4.0"},
                     {"versionCode", "12"}};
    // Tests that want the registration prompt set their own rule.
    config.registerPrompt.afterDays = 3650;
    config.registerPrompt.afterGrades = 100000;
    return config;
}

// TestConfig served over HTTPS on 127.0.0.1:`port` with the given PEM files, its public address
// naming that port.
inline ServerConfig HttpsTestConfig(const std::filesystem::path& dir, int port,
                                    std::filesystem::path certificate,
                                    std::filesystem::path privateKey) {
    ServerConfig config = TestConfig(dir);
    config.plainHttp = false;
    // The port is chosen by the caller beforehand because publicBaseUrl has to contain it.
    config.port = port;
    config.certificate = std::move(certificate);
    config.privateKey = std::move(privateKey);
    config.publicBaseUrl = "https://127.0.0.1:" + std::to_string(port) + "/";
    return config;
}

struct Reply {
    int status = 0;
    nlohmann::json json;  // null when the body did not decode
    // Gives an empty string for a non-object reply, so comparing codes fails the expectation
    // instead of throwing.
    std::string code() const { return json.is_object() ? json.value("code", "") : ""; }
    const nlohmann::json& data() const { return json.at("data"); }
};

class ServerTest : public ::testing::Test {
protected:
    // A derived fixture changes config before calling this, since the server is built here.
    void SetUp() override { Restart(); }
    void TearDown() override { _server.reset(); }

    // (Re)starts the server on the same data folder.
    void Restart() {
        // The old server must be gone before the new one opens the same data folder; assigning
        // directly would construct the new one first.
        _server.reset();
        // The clock is read at every call, so a change to now reaches the running server.
        _server = std::make_unique<HttpServer>(config, [this] { return now.load(); });
        ASSERT_EQ(_server->Error(), "");
        port = _server->Start();
        ASSERT_GT(port, 0);
        // The port can differ after a restart, so the client is rebuilt too.
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }

    Reply Post(const std::string& path, const std::string& body) {
        auto res = client->Post(("/api/" + path).c_str(), body,
                                "application/x-www-form-urlencoded;charset=utf-8");
        Reply reply;
        // Without a response, status stays 0 and json stays null.
        if (!res) return reply;
        reply.status = res->status;
        const std::string text = signer.Decrypt(res->body);
        // Text that is not JSON yields a discarded value rather than an exception, and code() is
        // then empty.
        if (!text.empty()) reply.json = nlohmann::json::parse(text, nullptr, false);
        return reply;
    }

    // Uses the current time without advancing it, unlike Call. Seconds become milliseconds:
    // 1766457600 is signed as 1766457600000.
    std::string Sign(FieldMap fields) { return signer.Encrypt(fields, now.load() * 1000); }

    // Each call is a second after the previous one, so equal calls are not replays.
    Reply Call(const std::string& path, FieldMap fields) {
        ++now;
        return Post(path, Sign(fields));
    }

    std::string TouristToken(const std::string& device = "device-1") {
        auto r =
            Call("login/tourist", {{"deviceId", device}, {"deviceModel", "Pad"}, {"sig", "tarv"}});
        EXPECT_EQ(r.code(), "1000") << r.json.dump();
        return r.json.is_object() ? r.data().value("token", "") : "";
    }

    std::string LastSmsCode(const std::string& phone) {
        return LastSmsCodeIn(config.SmsOutbox(), phone);
    }

    // Sends a code and logs the phone in; the login reply's data.
    nlohmann::json PhoneLogin(const std::string& phone, const std::string& device = "device-1") {
        now += config.sms.resendIntervalSeconds;  // clear of the resend limit
        auto sms = Call("code/sms", {{"type", "1"}, {"phoneNumber", phone}});
        EXPECT_EQ(sms.code(), "1000") << sms.json.dump();
        auto login = Call("login/LoginByPhone", {{"phoneNumber", phone},
                                                 {"code", LastSmsCode(phone)},
                                                 {"smsToken", sms.data().get<std::string>()},
                                                 {"deviceId", device},
                                                 {"deviceModel", "Pad"},
                                                 {"sig", "tarv"},
                                                 {"version", "2.3.9"}});
        EXPECT_EQ(login.code(), "1000") << login.json.dump();
        return login.json.is_object() ? login.data() : nlohmann::json();
    }

    // Declared first because config is built from its path, and destroyed last, after the server
    // that uses the folder.
    TempDir dir;
    ServerConfig config = TestConfig(dir.path());
    // Atomic because other threads read it while a test may advance it.
    std::atomic<std::int64_t> now{1'766'457'600};
    RequestEncryption signer{config.signing};
    std::unique_ptr<HttpServer> _server;
    std::unique_ptr<httplib::Client> client;
    int port = 0;
};

}  // namespace orvella::testing
