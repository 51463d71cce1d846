// The PostgreSQL backend against a real PostgreSQL: several server instances share one database,
// as they do behind a load balancer, and a client may reach any of them for any request.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/ContentApi.h"
#include "server/Crypto.h"
#include "server/ReplyCodes.h"
#include "tests/server/PostgresCluster.h"

namespace orvella::testing {
namespace {

class PostgresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cluster = new PostgresCluster(); }
    static void TearDownTestSuite() {
        delete cluster;
        cluster = nullptr;
    }

    void SetUp() override {
        if (!cluster->Ready()) GTEST_SKIP() << "no PostgreSQL for this test: " << cluster->Why();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("t_") + info->name();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        connection = cluster->CreateDatabase(name);
    }

    struct Instance {
        std::unique_ptr<HttpServer> server;
        std::unique_ptr<httplib::Client> client;
    };

    // One more server on the shared database (and the shared SMS outbox of `dir`).
    Instance Start() {
        ServerConfig config = TestConfig(dir.path());
        config.storage.backend = "postgresql";
        config.storage.postgresql = connection;
        config.storage.connections = 4;
        Instance instance;
        instance.server = std::make_unique<HttpServer>(config, [this] { return now.load(); });
        EXPECT_EQ(instance.server->Error(), "");
        const int port = instance.server->Start();
        EXPECT_GT(port, 0);
        instance.client = std::make_unique<httplib::Client>("127.0.0.1", port);
        return instance;
    }

    Reply Post(Instance& to, const std::string& path, const std::string& body) {
        auto res = to.client->Post(("/api/" + path).c_str(), body,
                                   "application/x-www-form-urlencoded;charset=utf-8");
        Reply reply;
        if (!res) return reply;
        reply.status = res->status;
        RequestEncryption decoder(signing);
        reply.json = nlohmann::json::parse(decoder.Decrypt(res->body), nullptr, false);
        return reply;
    }

    std::string Sign(FieldMap fields) {
        RequestEncryption signer(signing);  // one per call: callers run in parallel
        return signer.Encrypt(fields, now.load() * 1000);
    }

    Reply Call(Instance& to, const std::string& path, FieldMap fields) {
        ++now;
        return Post(to, path, Sign(std::move(fields)));
    }

    std::string LastSmsCode(const std::string& phone) {
        return LastSmsCodeIn(TestConfig(dir.path()).SmsOutbox(), phone);
    }

    static PostgresCluster* cluster;
    TempDir dir;
    std::string connection;
    SigningSettings signing;
    std::atomic<std::int64_t> now{1'766'457'600};
};

PostgresCluster* PostgresTest::cluster = nullptr;

TEST_F(PostgresTest, InstancesShareAccountsGradesSecretsReplaysAndTheVersionCode) {
    Instance a = Start(), b = Start();
    ASSERT_TRUE(a.client && b.client);

    // Quotes and "?" in a value stay data: the driver numbers only the statement's placeholders.
    const std::string device = "pg-'dev?1\"; --";
    auto tourist = Call(a, "login/tourist", {{"deviceId", device}, {"deviceModel", "Pad ?"}});
    ASSERT_EQ(tourist.code(), "1000") << tourist.json.dump();
    const std::string token = tourist.data()["token"];

    EXPECT_EQ(
        Call(b, "content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", "70"}}).code(),
        "1000");
    EXPECT_EQ(
        Call(a, "content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", "90"}}).code(),
        "1000");
    auto list = Call(b, "content/list", {{"token", token}});
    ASSERT_EQ(list.code(), "1000") << list.json.dump();
    EXPECT_EQ(list.data()["gradeList"], nlohmann::json::parse(R"([{"id":"3","grade":"90"}])"));
    EXPECT_EQ(list.data()["appList"], nlohmann::json::parse(R"(["1","2","3","4","5"])"));
    EXPECT_EQ(a.server->GetStore().GradeHistory(1, "3").size(), 2u);
    // The same device at the other instance is the same account.
    auto again = Call(b, "login/tourist", {{"deviceId", device}});
    EXPECT_EQ(
        Call(a, "content/list", {{"token", again.data()["token"]}}).data()["gradeList"].size(), 1u);

    // A request captured at one instance is refused at the other.
    ++now;
    const std::string body = Sign({{"token", token}, {"appId", "4"}, {"grade", "50"}});
    EXPECT_EQ(Post(a, "content/saveGrade", body).code(), "1000");
    EXPECT_EQ(Post(b, "content/saveGrade", body).code(), reply::REPLAYED);
    // The same fields at another endpoint are a request of their own (the app sends the token
    // alone to several endpoints within one second), refused the second time at either instance.
    const std::string tokenOnly = Sign({{"token", token}});
    EXPECT_EQ(Post(a, "content/list", tokenOnly).code(), "1000");
    EXPECT_EQ(Post(b, "user/getUserInfo", tokenOnly).code(), "1000");
    EXPECT_EQ(Post(b, "content/list", tokenOnly).code(), reply::REPLAYED);
    EXPECT_EQ(Post(a, "user/getUserInfo", tokenOnly).code(), reply::REPLAYED);

    // An SMS code sent through one instance signs in at the other; the secret works at either.
    const std::string phone = "13900000001";
    auto sms = Call(a, "code/sms", {{"type", "1"}, {"phoneNumber", phone}});
    ASSERT_EQ(sms.code(), "1000") << sms.json.dump();
    auto login = Call(b, "login/LoginByPhone",
                      {{"phoneNumber", phone},
                       {"code", LastSmsCode(phone)},
                       {"smsToken", sms.data().get<std::string>()},
                       {"deviceId", "pg-dev-2"}});
    ASSERT_EQ(login.code(), "1000") << login.json.dump();
    const std::string secret = login.data()["secret"];
    EXPECT_EQ(Call(a, "login/LoginByPhone", {{"secret", secret}}).code(), "1000");
    EXPECT_EQ(Call(b, "code/sms", {{"type", "1"}, {"phoneNumber", phone}}).code(),
              reply::RATE_LIMITED);  // the resend limit is counted across instances

    // publish raises the version code in the database; every instance answers it.
    SetVersionCode(a.server->GetStore(), 13);
    auto module = Call(b, "content/module", {{"platform", "Android"}, {"token", token}});
    EXPECT_EQ(module.data()["versionCode"], "13");

    // Everything is still there for an instance started after the others stopped.
    a = {};
    b = {};
    Instance c = Start();
    list = Call(c, "content/list", {{"token", token}});
    ASSERT_EQ(list.code(), "1000");
    EXPECT_EQ(list.data()["gradeList"].size(), 2u);
    EXPECT_EQ(Call(c, "login/LoginByPhone", {{"secret", secret}}).code(), "1000");
}

TEST_F(PostgresTest, ConcurrentClientsAcrossInstancesLoseNothing) {
    Instance instances[2] = {Start(), Start()};
    constexpr int CLIENTS = 12, GRADES = 20;
    std::atomic<int> failures{0};
    std::vector<std::string> tokens(CLIENTS);
    std::vector<std::thread> threads;
    for (int i = 0; i < CLIENTS; ++i) {
        threads.emplace_back([&, i] {
            auto t = Call(instances[i % 2], "login/tourist",
                          {{"deviceId", "device-" + std::to_string(i)}});
            if (t.code() != "1000") {
                ++failures;
                return;
            }
            tokens[i] = t.data()["token"];
            for (int g = 0; g < GRADES; ++g) {
                // Distinct courses keep every request's signed text distinct.
                auto r = Call(instances[(i + g) % 2], "content/saveGrade",
                              {{"token", tokens[i]},
                               {"appId", std::to_string(g)},
                               {"grade", std::to_string(g)}});
                if (r.code() != "1000") ++failures;
            }
        });
    }
    // Meanwhile one device logs in from many threads at both instances at once. Each call carries
    // its own attempt number: identical signed texts in one second are replays, refused by design.
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            if (Call(instances[i % 2], "login/tourist",
                     {{"deviceId", "shared-device"}, {"attempt", std::to_string(i)}})
                    .code() != "1000") {
                ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(failures, 0);

    Store& store = instances[0].server->GetStore();
    for (int i = 0; i < CLIENTS; ++i) {
        const auto found = store.FindToken(Sha256Hex(tokens[i]));
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(store.CountGrades(found->first), GRADES) << i;
    }
    // One account for the shared device: the next user made gets the id after it.
    const auto fresh = Call(instances[1], "login/tourist", {{"deviceId", "brand-new"}});
    const auto freshUser = store.FindToken(Sha256Hex(fresh.data()["token"].get<std::string>()));
    ASSERT_TRUE(freshUser);
    int users = 0;
    for (std::int64_t id = 1; id <= freshUser->first; ++id) users += store.FindUser(id) ? 1 : 0;
    EXPECT_EQ(users, CLIENTS + 2);

    // The same signed request at both instances at once is accepted exactly once.
    ++now;
    const std::string body = Sign({{"token", tokens[0]}, {"appId", "x"}, {"grade", "1"}});
    std::atomic<int> accepted{0};
    std::vector<std::thread> racers;
    for (int i = 0; i < 8; ++i) {
        racers.emplace_back([&, i] {
            if (Post(instances[i % 2], "content/saveGrade", body).code() == "1000") ++accepted;
        });
    }
    for (auto& t : racers) t.join();
    EXPECT_EQ(accepted, 1);
}

}  // namespace
}  // namespace orvella::testing
