// orvella-server's HTTP(S) front: the content API under "/api/", the resource tree under "/res/",
// the scan-login page under "/scan", the terms and privacy pages under "/page?pg=" with their
// pictures under "/pages/", and "/health".
//
// Threads: Start runs the accept loop on its own thread; requests run on a pool of
// `workerThreads` threads (a kept-alive connection holds one until idle `keepAliveSeconds`).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/ContentApi.h"
#include "server/ServerConfig.h"

namespace httplib {
class Server;
}

namespace orvella {

class HttpServer {
public:
    // Opens the store and builds the API; check Error() before Start().
    explicit HttpServer(ServerConfig config, Clock clock = SystemSeconds);
    ~HttpServer();

    const std::string& Error() const { return _error; }
    // Binds and starts serving; answers the port (useful with port 0), or -1.
    int Start();
    void Stop();

    ContentApi& Api() { return *_api; }
    Store& GetStore() { return *_store; }
    const ServerConfig& Config() const { return _config; }

private:
    void Routes();

    ServerConfig _config;
    std::string _error;
    std::unique_ptr<Store> _store;
    std::unique_ptr<ReplayGuard> _replay;
    std::unique_ptr<SmsSender> _sms;
    std::unique_ptr<ContentApi> _api;
    std::unique_ptr<httplib::Server> _http;
    std::thread _thread;
    std::atomic<bool> _listenEnded{false};
    int _listenSocket = -1;  // owned by the HTTP library
    static constexpr int LISTEN_BACKLOG = 1024;
};

// Opens the configured store (SQLite file or PostgreSQL), running migrations.
std::unique_ptr<Store> OpenConfiguredStore(const ServerConfig& config, std::string* error);

}  // namespace orvella
