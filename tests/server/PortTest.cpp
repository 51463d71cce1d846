// One port, one server. The HTTP library sets SO_REUSEPORT on listening sockets, so a second
// instance used to listen on the port of a running one and the kernel split new connections
// between the two: a token one had just issued was unknown to the other, and the app's next
// request got "1003" (登录已过期) at random.
#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

class PortTest : public ServerTest {};

TEST_F(PortTest, ASecondServerCannotListenOnAPortAlreadyServed) {
    TempDir otherDir;
    ServerConfig other = TestConfig(otherDir.path());
    other.port = port;
    HttpServer second(other);
    ASSERT_EQ(second.Error(), "");
    EXPECT_LT(second.Start(), 0);
    EXPECT_NE(second.Error().find("cannot listen"), std::string::npos) << second.Error();
    // The running one serves on.
    const std::string token = TouristToken();
    EXPECT_EQ(Call("content/module", {{"token", token}}).code(), "1000");
}

TEST_F(PortTest, ARestartedServerListensOnItsPortAgainAtOnce) {
    const std::string token = TouristToken();  // a connection closed by the server lingers
    config.port = port;
    Restart();
    EXPECT_EQ(_server->Error(), "");
    EXPECT_EQ(Call("content/module", {{"token", token}}).code(), "1000");
}

}  // namespace
}  // namespace orvella::testing
