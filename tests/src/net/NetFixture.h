// A WebRequest wired to a loopback HTTPS server that speaks the content server's encoding: the
// request body is verified as a signed request and the reply is encoded the way the app decodes.
#pragma once

#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "src/net/HttpClient.h"
#include "src/net/WebRequest.h"
#include "src/signing/RequestEncryption.h"
#include "src/signing/SignedRequest.h"
#include "tests/src/net/support/FrameDriver.h"
#include "tests/src/net/support/RecordingPrompts.h"
#include "tests/src/net/support/TestHttpsServer.h"

namespace orvella::testing {

class NetFixture : public ::testing::Test {
protected:
    NetFixture() : identity(MakeSelfSigned()), server(identity.cert.get(), identity.key.get()) {
        client.SetTls(HttpTlsSettings::WithPin(identity.PublicKeyHex()));
        web.SetReachability([this] { return online; });
        web.SetTokenSource([this] { return token; });
    }

    // Registers an API endpoint whose handler sees the verified fields and answers a JSON reply
    // (or, with raw set, the exact body).
    struct Reply {
        Reply(nlohmann::json value) : json(std::move(value)) {}  // NOLINT: implicit on purpose
        static Reply Raw(std::string body) {
            Reply reply(nullptr);
            reply.raw = std::move(body);
            reply.bRaw = true;
            return reply;
        }
        nlohmann::json json;
        std::string raw;
        bool bRaw = false;
    };
    void Api(const std::string& path, std::function<Reply(const FieldMap&)> handler) {
        server.Http().Post(
            path, [this, handler](const httplib::Request& req, httplib::Response& res) {
                SignedRequest decoded = DecodeSignedRequest(serverSide, req.body);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    received.push_back(decoded);
                    headers.push_back(req.get_header_value("jr-encoding") + "|" +
                                      req.get_header_value("Content-Type"));
                }
                Reply reply = handler(decoded.fields);
                res.set_content(
                    reply.bRaw ? reply.raw : serverSide.customBase64Encode(reply.json.dump()),
                    "text/plain");
            });
    }

    void Frames(const std::function<bool()>& done) {
        ASSERT_TRUE(RunFramesUntil([this] { web.Update(); }, done));
    }
    // Runs frames until the server has seen n more requests and the client is idle.
    void Settle() {
        Frames([this] { return client.ActiveCount() == 0; });
    }

    // What the server's handlers record; declared first, so it outlives the server's threads.
    std::mutex mutex;
    std::vector<SignedRequest> received;
    std::vector<std::string> headers;

    TestIdentity identity;
    TestHttpsServer server;
    HttpClient client;
    RequestEncryption encryption;
    RequestEncryption serverSide;
    RecordingPrompts prompts;
    WebRequest web{client, encryption, prompts};
    bool online = true;
    std::string token = "tok-1";
};

}  // namespace orvella::testing
