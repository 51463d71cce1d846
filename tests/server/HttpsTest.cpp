// HTTPS with the demo certificate: the key the server presents is the one make-demo-cert prints
// in the app's PUB_KEY form.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

// Upper-case hex of the DER RSAPublicKey of the peer's certificate (what the app pins).
std::string PeerPubKey(SSL* ssl) {
    // get1 hands over a reference that X509_free must release, while the key from get0 still
    // belongs to the certificate and must be used before that release.
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (!cert) return "";
    EVP_PKEY* key = X509_get0_pubkey(cert);
    // Starting from null makes i2d_PublicKey allocate the buffer itself, hence the OPENSSL_free
    // below. Without a key the length is -1, the loop does not run and the result is empty.
    unsigned char* der = nullptr;
    const int length = key ? i2d_PublicKey(key, &der) : -1;  // RSA: the PKCS#1 structure
    std::string hex;
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (int i = 0; i < length; ++i) {
        // High half first: the byte 0x3A becomes "3" and then "A".
        hex.push_back(HEX[der[i] >> 4]);
        hex.push_back(HEX[der[i] & 15]);
    }
    OPENSSL_free(der);
    X509_free(cert);
    return hex;
}

TEST(HttpsTest, ServesTheSignedApiOverTlsWithTheDemoKey) {
    TempDir dir;
    const auto certDir = dir.path() / "cert";
    const std::string command = std::string(ORVELLA_SOURCE_DIR) + "/scripts/make-demo-cert " +
                                certDir.string() + " > " + (dir.path() / "pub.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream pubFile(dir.path() / "pub.txt");
    std::string printed;
    std::getline(pubFile, printed);
    // 540 hex digits are 270 bytes, the DER size of an RSA public key with a 2048-bit modulus and
    // exponent 65537. getline has already dropped the newline.
    ASSERT_EQ(printed.size(), 540u);

    ServerConfig config = TestConfig(dir.path());
    config.plainHttp = false;
    config.certificate = certDir / "server.crt";
    config.privateKey = certDir / "server.key";
    HttpServer server(config);
    // A set-up failure is reported as text by Error, so it is checked before Start.
    ASSERT_EQ(server.Error(), "");
    const int port = server.Start();
    ASSERT_GT(port, 0);

    httplib::SSLClient client("127.0.0.1", port);
    // The server's own certificate serves as the trust anchor, so verification does not depend on
    // the system's certificate store.
    client.set_ca_cert_path((certDir / "server.crt").c_str());
    client.enable_server_certificate_verification(true);
    RequestEncryption signer(config.signing);
    FieldMap fields = {{"deviceId", "tls-device"}};
    auto res = client.Post("/api/login/tourist", signer.Encrypt(fields),
                           "application/x-www-form-urlencoded;charset=utf-8");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    const auto reply = nlohmann::json::parse(signer.Decrypt(res->body));
    EXPECT_EQ(reply["code"], "1000");

    // The key on the wire, read the way the app's pin check reads it.
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    // This second connection uses OpenSSL directly to get at the peer certificate. A client
    // context does not verify by default, so the handshake needs no CA file and the key comparison
    // below is the actual check.
    SSL* ssl = SSL_new(ctx);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    SSL_set_fd(ssl, fd);
    ASSERT_EQ(SSL_connect(ssl), 1);
    // The certificate has to be read while the SSL object still exists.
    EXPECT_EQ(PeerPubKey(ssl), printed);
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(fd);
    SSL_CTX_free(ctx);
}

TEST(HttpsTest, PlainHttpIsRefusedOffLoopback) {
    TempDir dir;
    const auto cfg = nlohmann::json{{"listen", {{"address", "0.0.0.0"}, {"plainHttp", true}}}};
    std::string error;
    EXPECT_FALSE(ServerConfigFromJson(cfg, dir.path(), &error));
    EXPECT_NE(error.find("loopback"), std::string::npos);
    // The address is loopback this time, so the refusal comes from having neither plainHttp nor a
    // certificate.
    const auto noCert = nlohmann::json{{"listen", {{"address", "127.0.0.1"}}}};
    EXPECT_FALSE(ServerConfigFromJson(noCert, dir.path(), &error));
}

}  // namespace
}  // namespace orvella::testing
