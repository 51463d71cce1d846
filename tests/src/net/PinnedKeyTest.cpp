/*
 * Each of six rows gives a loopback HTTPS server its own fresh certificate and sends it one real
 * request through a client holding a pin and, in some rows, a CA file. The frame loop runs until
 * the request ends in a callback or a dialog, and then four counters on both sides of the
 * connection must agree on whether the server was accepted. A separate test fixes the text form of
 * the pin, which these rows pass from certificate to client as hex.
 */
#include "src/net/PinnedKeyCheck.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

using engine::testing::TempDir;

// Which certificates the check accepts: the pinned key always; otherwise only a chain the trust
// store validates for the right host. A refused server sees no request at all.
TEST(PinnedKeyCheck, AcceptsThePinnedKeyOrAValidChainAndRefusesTheRest) {
    TempDir dir;
    KeyPtr caKey = MakeRsaKey();
    CertPtr ca = MakeCertificate(caKey.get(), "Orvella Test CA", true);
    std::string caFile = WritePem(ca.get(), (dir.path() / "ca.pem").string());
    // This key never serves a connection. Its hex stands in as the pin wherever a row does not pin
    // the server's own key, so those rows can pass through the certificate chain alone.
    KeyPtr otherKey = MakeRsaKey();
    CertPtr otherCert = MakeCertificate(otherKey.get(), "127.0.0.1", false);
    std::string otherPin = PublicKeyHex(otherCert.get());

    struct Case {
        const char* name;
        bool bCaSigned;       // else self-signed
        bool bPinServerKey;   // pin the server's own key, else another key
        bool bTrustCa;        // CA file configured
        bool bWrongHostName;  // certificate names another host
        bool bAccepted;
    };
    // Rows one and two share a pin match and differ in the host name, so the name has no say once
    // the key matches. Rows four to six all use a CA-signed certificate under a foreign pin;
    // dropping the CA file or changing the host name is enough to turn acceptance into refusal.
    const Case cases[] = {
        {"pinned self-signed", false, true, false, false, true},
        {"pinned, wrong host name", false, true, false, true, true},
        {"unpinned self-signed", false, false, true, false, false},
        {"valid chain, other pin", true, false, true, false, true},
        {"chain to an unknown CA", true, false, false, false, false},
        {"valid chain, wrong host", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyPtr key = MakeRsaKey();
        CertPtr cert;
        if (c.bWrongHostName) {
            // A certificate for another name only: no 127.0.0.1 in it.
            cert = MakeCertificate(key.get(), "elsewhere.invalid", false,
                                   c.bCaSigned ? caKey.get() : nullptr,
                                   c.bCaSigned ? ca.get() : nullptr, "DNS:elsewhere.invalid");
        } else {
            cert =
                MakeCertificate(key.get(), "127.0.0.1", false, c.bCaSigned ? caKey.get() : nullptr,
                                c.bCaSigned ? ca.get() : nullptr);
        }
        // A new server per row starts its request count at zero. The certificate and key are
        // handed over as raw pointers and are declared earlier, so they outlive it.
        TestHttpsServer server(cert.get(), key.get());
        server.Http().Post("/api/x", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(RequestEncryption().customBase64Encode(R"({"code":"1000"})"),
                            "text/plain");
        });
        server.Start();

        HttpClient client;
        client.SetTls({c.bPinServerKey ? PublicKeyHex(cert.get()) : otherPin,
                       c.bTrustCa ? caFile : std::string()});
        RequestEncryption encryption;
        RecordingPrompts prompts;
        WebRequest web(client, encryption, prompts);
        web.SetReachability([] { return true; });
        int calls = 0;
        web.HttpRequest({{"a", "1"}}, server.Url("/api/x"),
                        [&](const std::string&, const nlohmann::json&) { ++calls; });
        // Either outcome ends the wait. Waiting for the callback alone would run a refused row to
        // the driver's limit.
        ASSERT_TRUE(RunFramesUntil([&] { web.Update(); },
                                   [&] { return calls > 0 || prompts.dialogCount > 0; }));
        // An accepted row reads 1, 1, 0, 0 and a refused one 0, 0, 1, 1. The exact 1 for refused
        // handshakes also shows that no second attempt was made before the dialog.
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
