// Credentials never reach the log: handlers do not log them, and the formatter masks any that a
// careless line would carry.
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>

#include "server/RedactingLog.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

// Redaction is checked from two sides. The first test feeds sample lines straight to
// RedactSecrets; the second attaches an extra sink to the server's logger, runs good and bad
// requests through the live server and searches the captured text for the credentials used.
TEST(RedactSecretsTest, MasksCredentialValuesAndMobileNumbers) {
    // Mobile numbers are masked even without a key, but only as a whole run of digits: the
    // 11-digit one goes, the 13-digit id stays. A "code" value is masked too, even the harmless
    // "1000".
    const std::pair<const char*, const char*> cases[] = {
        {"token=abc123&appId=3", "token=***&appId=3"},
        {R"({"secret":"f00d","code":"1000"})", R"({"secret":"***","code":"***"})"},
        {"smsToken: 9f9f9f, ok", "smsToken: ***, ok"},
        {"phoneNumber=13812345678", "phoneNumber=***"},
        {"call 13812345678 now", "call *** now"},
        {"id 1234567890123 stays", "id 1234567890123 stays"},
        {"user 12 signed in", "user 12 signed in"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RedactSecrets(in), out) << in;
}

class LogTest : public ServerTest {};

TEST_F(LogTest, AFullSessionLogsNoCredential) {
    std::ostringstream raw;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(raw);
    // The unredacted text: proves the handlers themselves never log a credential.
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v"));
    auto log = ServerLog();
    log->sinks().push_back(sink);
    // Trace level lets the quietest messages reach the sink as well.
    log->set_level(spdlog::level::trace);

    const std::string phone = "13600000001";
    const auto login = PhoneLogin(phone);
    const std::string token = login["token"], secret = login["secret"];
    Call("login/LoginByPhone", {{"secret", secret}});
    // From here on the requests are faulty: an unknown secret, a grade that is no number and a
    // broken body, since error paths are likely to quote their input.
    Call("login/LoginByPhone", {{"secret", std::string(64, '1')}});
    Call("content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", "x"}});
    Post("content/list", "a=broken");
    // The sink refers to the local stream, so it must leave the shared logger before the test
    // ends.
    log->sinks().pop_back();
    log->set_level(spdlog::level::info);

    const std::string text = raw.str();
    // With an empty log the searches below would pass without proving anything.
    EXPECT_FALSE(text.empty());
    for (const std::string& value : {phone, token, secret, LastSmsCode(phone)}) {
        EXPECT_EQ(text.find(value), std::string::npos) << value << " in:\n" << text;
    }
}

}  // namespace
}  // namespace orvella::testing
