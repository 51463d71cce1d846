// The server serves with the public demo signing values or the demo certificate only when it is
// told it is a demonstration.
#include <cstdlib>

#include <gtest/gtest.h>

#include "server/DemoGuard.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

// Checks when the demo guard refuses a configuration, without starting a server. DemoUseRefusal
// answers an empty string when the configuration may serve and a reason when it may not.
// Default-constructed SigningSettings hold the demo values, so the tests start from the
// replacements made here and put single demo values back. The certificates are real ones, made by
// running a script and the openssl command.
SigningSettings OwnSigning() {
    SigningSettings own;
    own.wAppId = "1111222233334444";
    own.salt = "Own-salt-16chars";
    return own;
}

// A certificate made as make-demo-cert makes it (organisation "Orvella demo") or with another
// organisation.
std::filesystem::path MakeCertificate(const std::filesystem::path& dir, bool demo) {
    const auto out = dir / (demo ? "demo" : "own");
    std::string command;
    if (demo) {
        command = std::string(ORVELLA_SOURCE_DIR) + "/scripts/make-demo-cert " + out.string();
    } else {
        // openssl does not create the folder it writes to.
        std::filesystem::create_directories(out);
        command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " +
                  (out / "server.key").string() + " -out " + (out / "server.crt").string() +
                  " -days 1 -subj '/CN=content.example.org/O=Example Schools'";
    }
    command += " >/dev/null 2>&1";
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out / "server.crt";
}

TEST(DemoGuardTest, DemoSigningValuesServeOnlyInADemonstration) {
    struct Case {
        // `refused` is the expected outcome: one demo value is enough for a refusal, and the demo
        // mark lifts it.
        const char* name;
        bool demoWAppId, demoSalt, demo;
        bool refused;
    };
    const Case cases[] = {
        {"own values", false, false, false, false},
        {"demo values", true, true, false, true},
        {"demo salt only", false, true, false, true},
        {"demo app id only", true, false, false, true},
        {"demo values, marked demo", true, true, true, false},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        // Without TLS no certificate plays a part, so the signing values alone decide the outcome.
        config.plainHttp = true;
        config.signing = OwnSigning();
        if (c.demoWAppId) config.signing.wAppId = SigningSettings{}.wAppId;
        if (c.demoSalt) config.signing.salt = SigningSettings{}.salt;
        config.demo = c.demo;
        const std::string refusal = DemoUseRefusal(config);
        EXPECT_EQ(!refusal.empty(), c.refused) << c.name << ": " << refusal;
        // The reason may end up in front of people, so it must not quote the salt.
        EXPECT_EQ(refusal.find(SigningSettings{}.salt), std::string::npos) << c.name;
    }
}

TEST(DemoGuardTest, DemoCertificateServesOnlyInADemonstration) {
    TempDir dir;
    const auto demoCert = MakeCertificate(dir.path(), true);
    const auto ownCert = MakeCertificate(dir.path(), false);
    EXPECT_TRUE(IsDemoCertificate(demoCert));
    EXPECT_FALSE(IsDemoCertificate(ownCert));
    // A missing file, or a path to a key instead of a certificate, gives false rather than an
    // error.
    EXPECT_FALSE(IsDemoCertificate(dir.path() / "missing.crt"));
    EXPECT_FALSE(IsDemoCertificate(dir.path() / "demo" / "server.key"));

    ServerConfig config;
    config.signing = OwnSigning();
    config.certificate = ownCert;
    // One configuration goes through three states, with one setting changed at a time, so each
    // answer can be traced to that setting.
    EXPECT_EQ(DemoUseRefusal(config), "");
    config.certificate = demoCert;
    EXPECT_NE(DemoUseRefusal(config).find("demo certificate"), std::string::npos);
    config.demo = true;
    EXPECT_EQ(DemoUseRefusal(config), "");
}

}  // namespace
}  // namespace orvella::testing
