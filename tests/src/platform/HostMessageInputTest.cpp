/*
 * Checks how host messages enter the program from the command line and from a local control
 * socket. The first two tests call the parsers directly with good and bad input. The last one runs
 * the whole path: bytes written by a client socket are cut into lines, parsed, passed to the
 * engine's host messages, and handed to a method registered on a scene object while the harness
 * steps frames.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/HeadlessHarness.h"
#include "src/platform/HostMessageInput.h"

namespace orvella {
namespace {

TEST(HostMessageArgs, ReadsEveryHostMessageOptionAndReportsBadOnes) {
    // Both spellings are covered, the value as the next argument and the value after "=". The
    // final entry has no dot before its "=", so it cannot be split into object and method; it
    // lands in error and leaves three messages.
    const std::vector<std::string_view> args = {
        "orvella",
        "--host-message",
        "GameManager.InitMessage=ModelPanel_5_3",
        "--width=800",
        "--host-message=AndroidManager.downNewVersionAppCallback=42",
        "--host-message=a.b.c.Method=x=y",
        "--host-message",
        "NoMethod=1"};
    std::string error;
    const auto messages = ParseHostMessageArgs(args, &error);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].objectName, "GameManager");
    EXPECT_EQ(messages[0].method, "InitMessage");
    EXPECT_EQ(messages[0].text, "ModelPanel_5_3");
    EXPECT_EQ(messages[1].text, "42");
    EXPECT_EQ(messages[2].objectName, "a.b.c");  // the last dot before "=" splits
    EXPECT_EQ(messages[2].text, "x=y");
    EXPECT_NE(error.find("NoMethod=1"), std::string::npos);
}

TEST(ControlLine, AcceptsOnlyWellFormedMessages) {
    const auto ok =
        ParseControlLine(R"({"object":"GameManager","method":"OnNLUResult","text":"a_/Exit_{}"})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->method, "OnNLUResult");
    EXPECT_EQ(ParseControlLine(R"({"object":"A","method":"m"})")->text, "");
    // The text key may be left out, giving an empty text, but if present it must be a string.
    // Names must be non-empty strings without control characters: the \n in the raw string is a
    // JSON escape that decodes to a newline.
    for (const char* bad :
         {"", "not json", "[1]", R"({"object":"A"})", R"({"object":"A","method":5})",
          R"({"object":"","method":"m"})", R"({"object":"A\n","method":"m"})",
          R"({"object":"A","method":"m","text":3})"}) {
        EXPECT_FALSE(ParseControlLine(bad).has_value()) << bad;
    }
}

TEST(HostControlSocket, DeliversLinesToSceneObjectsAndIsOwnerOnly) {
    engine::HeadlessHarness harness;
    std::vector<std::string> received;
    harness.CreateObject("GameManager")
        ->AddComponent<engine::Component>()
        ->RegisterMethod("InitMessage", [&](std::string_view t) { received.emplace_back(t); });

    // Declared after the harness, so if an ASSERT ends the test early it is destroyed first, while
    // the message target given to Start still exists.
    HostControlSocket control;
    const auto path = harness.DataDir() / "control.sock";
    ASSERT_TRUE(control.Start(path, harness.GetEngine().GetHostMessages()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and addr was zeroed, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // The last message stops in the middle of its text with no newline. The reader has to keep
    // that piece until the second write brings the rest, and a bad first line must not end the
    // connection.
    const std::string lines =
        "garbage\n"
        R"({"object":"GameManager","method":"InitMessage","text":"CoursePanel_2"})"
        "\n"
        R"({"object":"GameManager","method":"InitMessage","text":"in two )";
    ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const std::string rest = "parts\"}\n";
    ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    // Socket input arrives in real time, so frames are stepped with short sleeps, giving up after
    // 500 rounds of 5 ms, about 2.5 seconds.
    for (int i = 0; i < 500 && received.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        harness.Step();
    }
    ::close(fd);
    EXPECT_EQ(received, (std::vector<std::string>{"CoursePanel_2", "in two parts"}));
    EXPECT_TRUE(harness.Log().Contains("control line dropped"));
    // The log says that a line was dropped but must not quote what the client sent.
    EXPECT_FALSE(harness.Log().Contains("garbage"));

    control.Stop();
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace orvella
