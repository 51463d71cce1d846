// A loopback HTTPS server for tests, on cpp-httplib in a thread of its own. Handlers are set
// before Start(); counts of requests and TLS handshakes let tests prove what reached the wire.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "tests/src/net/support/TestTls.h"

namespace orvella::testing {

// A TCP port on 127.0.0.1 that is free when asked: for a server that must know its port before
// it starts (its public address names it).
int FreeLoopbackPort();

class TestHttpsServer {
public:
    // Serves with cert/key (ownership stays with the caller, who keeps them alive).
    TestHttpsServer(X509* cert, EVP_PKEY* key);
    ~TestHttpsServer();

    httplib::Server& Http() { return *_server; }
    // Listens on 127.0.0.1 at port, or any free port for 0.
    void Start(int port = 0);
    std::string Url(const std::string& path) const;  // "https://127.0.0.1:<port>" + path
    int Port() const { return _port; }
    int Requests() const { return _requests.load(); }

private:
    std::unique_ptr<httplib::SSLServer> _server;
    std::thread _thread;
    int _port = 0;
    std::atomic<int> _requests{0};
};

}  // namespace orvella::testing
