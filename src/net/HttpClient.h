// HttpClient: every transfer of the app on libcurl's multi interface, driven from the main thread
// by Poll() once per frame. Completion callbacks run inside Poll(); nothing blocks.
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
// Ordering: callbacks of transfers that end in the same Poll() run in the order libcurl reports
// them. Cancel() from inside a callback is safe; a cancelled transfer's callback never runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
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

    void SetTls(HttpTlsSettings tls) { _tls = std::move(tls); }
    const HttpTlsSettings& Tls() const { return _tls; }

    TransferId Start(HttpTransferRequest request);
    void Cancel(TransferId id);
    bool IsActive(TransferId id) const { return _transfers.count(id) != 0; }
    size_t ActiveCount() const { return _transfers.size(); }

    // Moves every transfer on and runs the callbacks of those that ended. With a budget, keeps
    // waiting for network events and moving transfers on until the budget is spent or nothing
    // is left (a frame loop's idle time).
    void Poll(std::chrono::milliseconds budget = std::chrono::milliseconds(0));

    // Handshakes refused by the pinned-key check since start (tests, diagnostics).
    int RefusedHandshakes() const { return _refused; }

    // The host part of an absolute URL (an IPv6 literal without its brackets), or empty.
    static std::string HostOf(const std::string& url);
    // Whether host is a loopback address by name: 127.x.x.x, ::1 or localhost.
    static bool IsLoopbackHost(const std::string& host);

private:
    struct Transfer;
    void finish(void* easy, int code);

    void* _multi = nullptr;
    HttpTlsSettings _tls;
    TransferId _nextId = 1;
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> _transfers;
    int _refused = 0;
};

}  // namespace orvella
