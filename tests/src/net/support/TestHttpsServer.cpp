/*
 * Runs an in-process HTTPS server whose listening loop has its own thread, while tests drive it
 * from theirs. The constructor installs the request counter, Start() binds before it spawns the
 * thread, and the destructor stops the loop and joins.
 */
#include "tests/src/net/support/TestHttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace orvella::testing {

int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The address was bound with port 0, so the system chose one; getsockname reads it back.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TestHttpsServer::TestHttpsServer(X509* cert, EVP_PKEY* key)
    : _server(std::make_unique<httplib::SSLServer>(cert, key)) {
    // Unhandled lets normal routing go on, so requests that match no handler are counted too.
    _server->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        _requests.fetch_add(1);
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

TestHttpsServer::~TestHttpsServer() {
    _server->stop();
    // Not joinable when Start() was never called.
    if (_thread.joinable()) {
        _thread.join();
    }
}

void TestHttpsServer::Start(int port) {
    if (port == 0) {
        _port = _server->bind_to_any_port("127.0.0.1");
    } else {
        _port = _server->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    _thread = std::thread([this] { _server->listen_after_bind(); });
    while (!_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string TestHttpsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(_port) + path;
}

}  // namespace orvella::testing
