// The client address behind trusted proxies: X-Forwarded-For is believed only from the proxies the
// configuration names, and then only its rightmost hop that is not a trusted proxy.
#include <gtest/gtest.h>

#include "server/ClientAddress.h"
#include "server/ReplyCodes.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

// A text that does not parse fails the running test by name but does not stop it: the entry is
// left out and the remaining ranges are still returned. The optional is dereferenced only after
// the check.
std::vector<AddressRange> Ranges(const std::vector<std::string>& texts) {
    std::vector<AddressRange> out;
    for (const auto& text : texts) {
        auto range = ParseAddressRange(text);
        EXPECT_TRUE(range) << text;
        if (range) out.push_back(*range);
    }
    return out;
}

TEST(ClientAddressTest, ForwardedForCountsOnlyFromTrustedProxies) {
    const struct {
        std::vector<std::string> trusted;
        std::string peer;
        std::vector<std::string> forwardedFor;
        std::string client;
    } cases[] = {
        {{}, "10.0.0.1", {"203.0.113.9"}, "10.0.0.1"},  // by default the header is ignored
        {{"10.0.0.0/8"}, "10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
        {{"10.0.0.0/8"}, "192.0.2.1", {"203.0.113.9"}, "192.0.2.1"},            // not from a proxy
        {{"10.0.0.0/8"}, "10.0.0.1", {"6.6.6.6, 203.0.113.9"}, "203.0.113.9"},  // client's own
        {{"10.0.0.0/8"}, "10.0.0.1", {"6.6.6.6", "203.0.113.9"}, "203.0.113.9"},  // two lines
        {{"10.0.0.0/8"}, "10.0.0.1", {"203.0.113.9, 10.1.2.3"}, "203.0.113.9"},   // two proxies
        {{"10.0.0.0/8"}, "10.0.0.1", {"10.0.0.2,10.0.0.3"}, "10.0.0.2"},          // all proxies
        {{"10.0.0.0/8"}, "10.0.0.1", {}, "10.0.0.1"},
        {{"10.0.0.0/8"}, "10.0.0.1", {""}, "10.0.0.1"},
        {{"10.0.0.0/8"}, "10.0.0.1", {"not an address"}, "10.0.0.1"},
        {{"10.0.0.0/8"}, "10.0.0.1", {"203.0.113.9, junk, 10.0.0.7"}, "10.0.0.7"},
        {{"10.0.0.0/8"}, "10.0.0.1", {" 203.0.113.9:4711 "}, "203.0.113.9"},
        {{"fd00::/8"}, "fd00::1", {"[2001:DB8:0::1]:443"}, "2001:db8::1"},
        {{"fd00::/8"}, "fd00::1", {"2001:db8::1"}, "2001:db8::1"},
        {{"10.0.0.1"}, "::ffff:10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
        {{"10.0.0.1"}, "10.0.0.2", {"203.0.113.9"}, "10.0.0.2"},
        {{"10.0.0.0/31"}, "10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
        {{"10.0.0.0/31"}, "10.0.0.2", {"203.0.113.9"}, "10.0.0.2"},
        {{"0.0.0.0/0"}, "198.51.100.4", {"203.0.113.9"}, "203.0.113.9"},
    };
    for (const auto& c : cases) {
        // The failure text shows only the last header line, and the empty check is needed because
        // back() on an empty vector is undefined.
        EXPECT_EQ(ClientAddressOf(Ranges(c.trusted), c.peer, c.forwardedFor), c.client)
            << c.peer << " " << (c.forwardedFor.empty() ? "" : c.forwardedFor.back());
    }
    // Prefix lengths stop at 32 for IPv4 and 128 for IPv6, so 33 and 129 are refused. A trailing
    // space is refused here, although spaces around a forwarded hop are accepted.
    for (const char* bad : {"", "abc", "10.0.0.0/", "10.0.0.0/33", "10.0.0.0/x", "::/129",
                            "10.0.0.0/-1", "10.0.0.0/0008", "10.0.0.1 ", "/8"}) {
        EXPECT_FALSE(ParseAddressRange(bad)) << bad;
    }
}

TEST(ClientAddressTest, TheConfigurationNamesTheProxies) {
    std::string error;
    auto config = ServerConfigFromJson(
        {{"listen", {{"plainHttp", true}}}, {"trustedProxies", {"10.0.0.0/8", "::1"}}}, "/",
        &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->trustedProxies.size(), 2u);
    // Leaving the key out is valid and trusts no proxy.
    EXPECT_TRUE(ServerConfigFromJson({{"listen", {{"plainHttp", true}}}}, "/", &error)
                    ->trustedProxies.empty());
    // The bad values are a bare string instead of an array, then arrays holding a non-address, a
    // number and an overlong prefix.
    for (const nlohmann::json& bad : {nlohmann::json("10.0.0.1"), nlohmann::json({"nope"}),
                                      nlohmann::json({1}), nlohmann::json({"10.0.0.0/40"})}) {
        // Cleared each round so that a message left by the previous value cannot satisfy the
        // search below.
        error.clear();
        EXPECT_FALSE(ServerConfigFromJson(
            {{"listen", {{"plainHttp", true}}}, {"trustedProxies", bad}}, "/", &error));
        EXPECT_NE(error.find("trustedProxies"), std::string::npos) << bad.dump();
    }
}

class ProxiedSmsTest : public ServerTest {
protected:
    void SetUp() override {
        // With two requests allowed, the third from one client address is the first to be refused.
        config.sms.maxPerDevicePerHour = 2;
        config.sms.resendIntervalSeconds = 0;
        ServerTest::SetUp();
    }
    // A code for a new number, as relayed by a proxy on loopback with this X-Forwarded-For.
    std::string RequestCode(const std::string& forwardedFor) {
        ++now;
        // The counter gives each call a different eleven-digit number, the first being
        // 13910000001, so a refusal cannot come from reusing a phone number.
        const std::string phone = "139" + std::to_string(10'000'000 + ++_numbers);
        auto res = client->Post("/api/code/sms", {{"X-Forwarded-For", forwardedFor}},
                                Sign({{"type", "1"}, {"phoneNumber", phone}}),
                                "application/x-www-form-urlencoded;charset=utf-8");
        if (!res) return "";
        return nlohmann::json::parse(signer.Decrypt(res->body), nullptr, false).value("code", "");
    }
    int _numbers = 0;
};

TEST_F(ProxiedSmsTest, ByDefaultEveryForwardedClientSharesTheProxysBudget) {
    EXPECT_EQ(RequestCode("198.51.100.1"), "1000");
    EXPECT_EQ(RequestCode("198.51.100.2"), "1000");
    EXPECT_EQ(RequestCode("198.51.100.3"), reply::RATE_LIMITED);
}

TEST_F(ProxiedSmsTest, BehindATrustedProxyEachClientHasItsOwnBudget) {
    // SetUp has already run by now, so the changed configuration is followed by Restart before the
    // first request.
    config.trustedProxies = Ranges({"127.0.0.1"});
    Restart();
    // The second client gets its full two codes after the first has used up its own, which a
    // shared budget would not allow.
    for (const char* client : {"198.51.100.1", "198.51.100.2"}) {
        EXPECT_EQ(RequestCode(client), "1000") << client;
        EXPECT_EQ(RequestCode(client), "1000") << client;
        EXPECT_EQ(RequestCode(client), reply::RATE_LIMITED) << client;
    }
    // A client cannot escape its budget by writing hops of its own in front.
    EXPECT_EQ(RequestCode("203.0.113.50, 198.51.100.1"), reply::RATE_LIMITED);
    EXPECT_EQ(RequestCode("198.51.100.3"), "1000");
}

}  // namespace
}  // namespace orvella::testing
