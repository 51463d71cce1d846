// A server killed (SIGKILL) in the middle of grade writes has kept every grade it acknowledged.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

extern char** environ;

namespace orvella::testing {
namespace {

// Starts orvella-server with a config file; answers its pid and port (read from its log).
std::pair<pid_t, int> Launch(const std::filesystem::path& cfg, const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string binary = ORVELLA_SERVER_BINARY, config = cfg.string();
    char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("--config"),
                    const_cast<char*>(config.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) return {-1, 0};
    posix_spawn_file_actions_destroy(&actions);
    const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch m;
        if (std::regex_search(text, m, listening)) return {pid, std::stoi(m[1])};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return {-1, 0};
}

TEST(KillTest, AcknowledgedGradesSurviveAKillDuringWrites) {
    TempDir dir;
    ServerConfig config = TestConfig(dir.path());
    const auto cfg = dir.path() / "orvella-server.json";
    std::ofstream(cfg)
        << nlohmann::json{{"listen", {{"address", "127.0.0.1"}, {"port", 0}, {"plainHttp", true}}},
                          {"demo", true},
                          {"dataDir", config.dataDir.string()},
                          {"resourceDir", config.resourceDir.string()}}
               .dump();
    auto [pid, port] = Launch(cfg, dir.path() / "server.log");
    ASSERT_GT(pid, 0);
    RequestEncryption signer(config.signing);
    // Answers the reply code, or "" when the server did not answer.
    auto post = [&](httplib::Client& c, const std::string& path, FieldMap fields,
                    nlohmann::json* data = nullptr) -> std::string {
        RequestEncryption local(signer.Settings());  // one per call: writers run in parallel
        auto res = c.Post(("/api/" + path).c_str(), local.Encrypt(fields),
                          "application/x-www-form-urlencoded");
        if (!res || res->status != 200) return "";
        auto json = nlohmann::json::parse(local.Decrypt(res->body), nullptr, false);
        if (!json.is_object()) return "";
        if (data) *data = json["data"];
        return json.value("code", "");
    };

    constexpr int WRITERS = 4;
    std::vector<std::string> tokens;
    httplib::Client setup("127.0.0.1", port);
    for (int w = 0; w < WRITERS; ++w) {
        nlohmann::json data;
        ASSERT_EQ(post(setup, "login/tourist", {{"deviceId", "kill-" + std::to_string(w)}}, &data),
                  "1000");
        tokens.push_back(data["token"]);
    }

    // Each writer saves grades 0, 1, 2 ... for course "w<n>" one after another and remembers
    // the last one the server acknowledged.
    std::atomic<int> acknowledged{0};
    std::vector<int> lastAck(WRITERS, -1);
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        // A copy of the port: clang before 16 cannot capture a structured binding.
        writers.emplace_back([&, w, serverPort = port] {
            httplib::Client c("127.0.0.1", serverPort);
            // Each grade is its own request, so the grade doubles as a distinct nonce.
            for (int n = 0; n <= 100000; ++n) {
                const std::string code =
                    post(c, "content/saveGrade",
                         {{"token", tokens[w]},
                          {"appId", "w" + std::to_string(w) + "n" + std::to_string(n / 101)},
                          {"grade", std::to_string(n % 101)}});
                if (code != "1000") return;  // the server is gone
                lastAck[w] = n;
                ++acknowledged;
            }
        });
    }
    while (acknowledged < 300) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    for (auto& t : writers) t.join();

    // Every acknowledged grade is in the history, in order.
    config.storage.sqliteFile = config.dataDir / "orvella.db";
    std::string error;
    auto store = OpenConfiguredStore(config, &error);
    ASSERT_TRUE(store) << error;
    for (int w = 0; w < WRITERS; ++w) {
        ASSERT_GE(lastAck[w], 0);
        for (int n = 0; n <= lastAck[w]; n += 37) {
            const auto history =
                store->GradeHistory(w + 1, "w" + std::to_string(w) + "n" + std::to_string(n / 101));
            ASSERT_GT(history.size(), static_cast<std::size_t>(n % 101)) << w << " " << n;
            EXPECT_EQ(history[static_cast<std::size_t>(n % 101)].grade, n % 101);
        }
        const int last = lastAck[w];
        const auto history =
            store->GradeHistory(w + 1, "w" + std::to_string(w) + "n" + std::to_string(last / 101));
        EXPECT_GE(history.size(), static_cast<std::size_t>(last % 101 + 1));
    }
    // And the server starts again on the same file.
    auto [again, port2] = Launch(cfg, dir.path() / "server2.log");
    ASSERT_GT(again, 0);
    httplib::Client c("127.0.0.1", port2);
    EXPECT_EQ(post(c, "content/list", {{"token", tokens[0]}}), "1000");
    kill(again, SIGTERM);
    waitpid(again, nullptr, 0);
}

}  // namespace
}  // namespace orvella::testing
