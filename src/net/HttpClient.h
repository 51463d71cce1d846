// HttpClient: every transfer of the app on libcurl's multi interface. A network thread of the
// client's own moves the transfers on as their sockets become ready (connection, TLS handshake,
// request, reply), so a reply never waits for the frame loop; the main thread collects finished
// transfers with Poll() once per frame (at the frame's input phase) and their completion
// callbacks run there, inside Poll(). Nothing on the main thread waits for the network.
//
// Threads: Start, Cancel, Poll and the queries belong to the main thread. Response sinks are fed
// on the network thread (ReceiveContentLength, ReceiveData, CompleteContent), so a sink shares
// with the main thread only what it makes safe to share (ToFileDownloadHandler's counters); a
// sink is not touched by the network thread any more once its transfer's callback ran or Cancel
// returned.
//
// TLS: each new connection runs the pinned-key check (PinnedKeyCheck). On a host of the content
// server (HttpTlsSettings::pinnedHosts) with a key pinned, only that key is accepted: a valid
// chain with another key is refused. Elsewhere (resource mirrors) a server with the pinned key,
// or a certificate that passes standard chain and host name validation, is accepted. A refused
// certificate ends the handshake, so no byte of the request is sent.
//
// No downgrades: every address and every redirect must be https. Plain http is allowed only
// with bAllowLoopbackHttp (a test set-up's explicit setting) and only to a loopback address,
// checked by name before the transfer and by the connected address before the request goes out.
// A refused address or redirect ends the transfer as a transport error.
//
// Ordering: callbacks of transfers collected in the same Poll() run in the order they finished.
// Cancel() from inside a callback is safe; a cancelled transfer's callback never runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "src/net/ResponseSink.h"

namespace orvella {

struct HttpResult {
    bool bTransportError = false;  // no usable reply: connection, TLS, time-out, aborted sink
    bool bHttpError = false;       // a reply with status 400 or more
    long status = 0;
    std::string error;  // text for the log
    bool IsError() const { return bTransportError || bHttpError; }
};

struct HttpTransferRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    std::shared_ptr<ResponseSink> sink;  // required
    std::function<void(const HttpResult&)> onDone;
};

struct HttpTlsSettings {
    std::string pinnedKeyHex;  // upper-case hex of the server's RSA public key (DER), or empty
    std::string caFile;        // extra trust anchors for chain validation, or empty
    // The content server's host names or addresses, where the pinned key alone is accepted.
    std::vector<std::string> pinnedHosts;
    // Plain http:// to 127.0.0.0/8, ::1 or localhost, for loopback test set-ups only.
    bool bAllowLoopbackHttp = false;

    // A pinned key and nothing else set: the pin or a valid chain on every host.
    static HttpTlsSettings WithPin(std::string keyHex) {
        HttpTlsSettings tls;
        tls.pinnedKeyHex = std::move(keyHex);
        return tls;
    }
};

class HttpClient {
public:
    using TransferId = uint64_t;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Applies to transfers started afterwards.
    void SetTls(HttpTlsSettings tls) { _tls = std::move(tls); }
    const HttpTlsSettings& Tls() const { return _tls; }

    TransferId Start(HttpTransferRequest request);
    // After it returns the transfer's sink is not written any more and its callback never runs.
    void Cancel(TransferId id);
    // Started and its callback not yet run (or cancelled).
    bool IsActive(TransferId id) const { return _active.count(id) != 0; }
    size_t ActiveCount() const { return _active.size(); }

    // Runs the callbacks of the transfers that finished since the last Poll(). With a budget,
    // keeps waiting for transfers to finish until the budget is spent or none is left (the end
    // of the app, benchmarks).
    void Poll(std::chrono::milliseconds budget = std::chrono::milliseconds(0));

    // Handshakes refused by the pinned-key check since start (tests, diagnostics).
    int RefusedHandshakes() const;

    // The host part of an absolute URL (an IPv6 literal without its brackets), or empty.
    static std::string HostOf(const std::string& url);
    // Whether host is a loopback address by name: 127.x.x.x, ::1 or localhost.
    static bool IsLoopbackHost(const std::string& host);

private:
    struct Transfer;
    struct Finished;
    void networkMain();
    // Network thread, _mutex held: the main thread's starts and cancels; finished transfers.
    void applyCommands();
    void collectFinished();
    // Main thread: runs the callbacks of what the network thread finished.
    bool deliverFinished();

    void* _multi = nullptr;  // the network thread's alone once it runs
    HttpTlsSettings _tls;
    TransferId _nextId = 1;
    std::unordered_set<TransferId> _active;  // main thread

    mutable std::mutex _mutex;
    std::condition_variable _changed;  // a transfer finished or a cancel was carried out
    std::vector<std::unique_ptr<Transfer>> _incoming;  // started, not yet added to the multi
    std::vector<TransferId> _cancels;                  // to be removed by the network thread
    std::vector<Finished> _finished;                   // ended, callback not yet run
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> _running;  // in the multi
    int _refusedOnNetwork = 0;  // counted by the pinned-key check on the network thread
    std::atomic<int> _refused{0};
    bool _bStopping = false;
    std::thread _network;
};

}  // namespace orvella
