#include "src/net/PinnedKeyCheck.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

using engine::testing::TempDir;

// Which certificates the check accepts. On the content server's host (127.0.0.1 here) with a
// key pinned, the pinned key alone: a valid chain with another key is refused there. On another
// host (a resource mirror, "localhost" here), the pinned key or a chain the trust store validates
// for that host. With no key pinned, chain validation everywhere. A refused server sees no
// request at all.
TEST(PinnedKeyCheck, ThePinAloneOnTheContentHostAPinOrAValidChainElsewhere) {
    TempDir dir;
    KeyPtr caKey = MakeRsaKey();
    CertPtr ca = MakeCertificate(caKey.get(), "Orvella Test CA", true);
    std::string caFile = WritePem(ca.get(), (dir.path() / "ca.pem").string());
    KeyPtr otherKey = MakeRsaKey();
    CertPtr otherCert = MakeCertificate(otherKey.get(), "127.0.0.1", false);
    std::string otherPin = PublicKeyHex(otherCert.get());

    enum class Pin { ServerKey, OtherKey, None };
    struct Case {
        const char* name;
        bool bCaSigned;  // else self-signed
        Pin pin;
        bool bTrustCa;        // CA file configured
        bool bWrongHostName;  // certificate names another host
        bool bMirror;         // connect as "localhost", not the content server's host
        bool bAccepted;
    };
    const Case cases[] = {
        {"pinned self-signed", false, Pin::ServerKey, false, false, false, true},
        {"pinned, wrong host name", false, Pin::ServerKey, false, true, false, true},
        {"unpinned self-signed", false, Pin::OtherKey, true, false, false, false},
        {"valid chain, other pin, content host", true, Pin::OtherKey, true, false, false, false},
        {"valid chain, pinned key, content host", true, Pin::ServerKey, true, false, false, true},
        {"valid chain, no pin, content host", true, Pin::None, true, false, false, true},
        {"valid chain, other pin, mirror", true, Pin::OtherKey, true, false, true, true},
        {"pinned self-signed, mirror", false, Pin::ServerKey, false, false, true, true},
        {"chain to an unknown CA, mirror", true, Pin::OtherKey, false, false, true, false},
        {"valid chain, wrong host, mirror", true, Pin::OtherKey, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyPtr key = MakeRsaKey();
        CertPtr cert;
        if (c.bWrongHostName) {
            // A certificate for another name only: no 127.0.0.1 or localhost in it.
            cert = MakeCertificate(key.get(), "elsewhere.invalid", false,
                                   c.bCaSigned ? caKey.get() : nullptr,
                                   c.bCaSigned ? ca.get() : nullptr, "DNS:elsewhere.invalid");
        } else {
            cert =
                MakeCertificate(key.get(), "127.0.0.1", false, c.bCaSigned ? caKey.get() : nullptr,
                                c.bCaSigned ? ca.get() : nullptr);
        }
        TestHttpsServer server(cert.get(), key.get());
        server.Http().Post("/api/x", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(RequestEncryption().customBase64Encode(R"({"code":"1000"})"),
                            "text/plain");
        });
        server.Start();

        HttpClient client;
        HttpTlsSettings tls;
        tls.pinnedKeyHex = c.pin == Pin::ServerKey  ? PublicKeyHex(cert.get())
                           : c.pin == Pin::OtherKey ? otherPin
                                                    : std::string();
        tls.caFile = c.bTrustCa ? caFile : std::string();
        tls.pinnedHosts = {"127.0.0.1"};
        client.SetTls(tls);
        RequestEncryption encryption;
        RecordingPrompts prompts;
        WebRequest web(client, encryption, prompts);
        web.SetReachability([] { return true; });
        int calls = 0;
        const std::string url =
            c.bMirror ? "https://localhost:" + std::to_string(server.Port()) + "/api/x"
                      : server.Url("/api/x");
        web.HttpRequest({{"a", "1"}}, url,
                        [&](const std::string&, const nlohmann::json&) { ++calls; });
        ASSERT_TRUE(RunFramesUntil([&] { web.Update(); },
                                   [&] { return calls > 0 || prompts.dialogCount > 0; }));
        EXPECT_EQ(calls, c.bAccepted ? 1 : 0);
        EXPECT_EQ(server.Requests(), c.bAccepted ? 1 : 0);
        EXPECT_EQ(client.RefusedHandshakes(), c.bAccepted ? 0 : 1);
        EXPECT_EQ(prompts.dialogCount, c.bAccepted ? 0 : 1);
    }
}

// 540 digits are 270 bytes: a 4-byte sequence header, a 4-byte integer header, 257 modulus bytes
// (a zero sign byte plus 256) and 5 bytes for the exponent. In the prefix, 010A is the 266 bytes
// after the sequence header and 0101 is the 257.
TEST(PinnedKeyCheck, PublicKeyHexIs540UpperCaseHexForA2048BitKey) {
    TestIdentity id = MakeSelfSigned();
    std::string hex = id.PublicKeyHex();
    EXPECT_EQ(hex.size(), 540u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(hex.rfind("3082010A02820101", 0), 0u);  // PKCS#1 RSAPublicKey header
}

}  // namespace
}  // namespace orvella::testing
