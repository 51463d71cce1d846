#include "src/net/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>

#include "engine/core/Log.h"
#include "src/net/PinnedKeyCheck.h"

namespace orvella {

using engine::Log;

namespace {

// The receive buffer of every transfer: a download streams to disk in chunks of this size.
constexpr long RECEIVE_BUFFER = 65536;
// Below the idle time after which servers commonly close a kept-alive connection (5 s or more).
constexpr long MAX_IDLE_REUSE_SECONDS = 3;

// curl's global set-up must happen once before any handle is made, however many clients are
// created.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A numeric address in 127.0.0.0/8 or ::1 (what a connection's peer is reported as).
bool isLoopbackAddress(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// One "Name: value" header line into the list; other lines (folded, malformed) are dropped.
void keepHeader(ResponseSink::Headers& headers, std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || headers.size() >= 100) {
        return;
    }
    auto trim = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                                 text.back() == '\n')) {
            text.remove_suffix(1);
        }
        return text;
    };
    headers.emplace_back(std::string(line.substr(0, colon)),
                         std::string(trim(line.substr(colon + 1))));
}

}  // namespace

struct HttpClient::Transfer {
    TransferId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpTransferRequest request;
    HttpTlsSettings tls;  // the client's settings when the transfer started
    HttpClient* client = nullptr;
    long status = 0;
    bool bHeadersDone = false;
    ResponseSink::Headers responseHeaders;  // of the response being received
    bool bDiscardBody = false;
    bool bSinkStopped = false;
    bool bPlainHttpRefused = false;  // a plain http connection to a non-loopback peer
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t length = size * count;
        if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            t->bHeadersDone = false;  // a new response (after 1xx or a redirect)
            t->responseHeaders.clear();
            return length;
        }
        if (length <= 2 && (data[0] == '\r' || data[0] == '\n')) {
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 100 && status < 200) {
                return length;
            }
            t->status = status;
            t->bHeadersDone = true;
            t->bDiscardBody = status >= 300;
            // A redirect that is followed is not the final response: its headers are not news.
            const bool bRedirect = status >= 300 && status < 400 && status != 304;
            if (!bRedirect) {
                t->request.sink->ReceiveHeaders(status, t->responseHeaders);
            }
            if (!t->bDiscardBody) {
                curl_off_t contentLength = -1;
                curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
                t->request.sink->ReceiveContentLength(static_cast<int64_t>(contentLength));
            }
            return length;
        }
        keepHeader(t->responseHeaders, std::string_view(data, length));
        return length;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t length = size * count;
        if (t->bDiscardBody || length == 0) {
            // curl takes any count other than the full length as a failure, so a dropped body is
            // still reported as consumed.
            return length;
        }
        if (!t->request.sink->ReceiveData(data, length)) {
            // Remembered so that finish can name the sink as the cause instead of curl's general
            // write error.
            t->bSinkStopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    // Each new TLS connection: the host is the one being connected to, which after a redirect
    // is not the first URL's.
    // Network thread, inside curl_multi_perform.
    static CURLcode onSslContext(CURL*, void* sslContext, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const HttpTlsSettings& tls = t->tls;
        const std::string host = HostOf(t->currentUrl());
        const bool pinAlone =
            !tls.pinnedKeyHex.empty() && std::any_of(tls.pinnedHosts.begin(), tls.pinnedHosts.end(),
                                                     [&](const std::string& pinned) {
                                                         return equalsIgnoringCase(pinned, host);
                                                     });
        bool ok = InstallPinnedKeyCheck(static_cast<SSL_CTX*>(sslContext), tls.pinnedKeyHex, host,
                                        pinAlone, &t->client->_refusedOnNetwork);
        return ok ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
    }

    // After the connection is made, before the request is sent: plain http only to a loopback
    // peer (a name that looked local may resolve elsewhere; a redirect may lead elsewhere).
    static int onConnected(void* user, char* peerAddress, char*, int, int) {
        auto* t = static_cast<Transfer*>(user);
        const char* scheme = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_SCHEME, &scheme);
        if (scheme != nullptr && equalsIgnoringCase(scheme, "http") &&
            !isLoopbackAddress(peerAddress)) {
            t->bPlainHttpRefused = true;
            return CURL_PREREQFUNC_ABORT;
        }
        return CURL_PREREQFUNC_OK;
    }

    std::string currentUrl() const {
        char* url = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
        return url != nullptr ? std::string(url) : request.url;
    }
};

struct HttpClient::Finished {
    std::unique_ptr<Transfer> transfer;
    HttpResult result;
};

HttpClient::HttpClient() {
    globalInit();
    _multi = curl_multi_init();
    _network = std::thread([this] { networkMain(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bStopping = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    _network.join();
    for (auto& [id, transfer] : _running) {
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer->easy);
    }
    _running.clear();
    _incoming.clear();
    _finished.clear();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

HttpClient::TransferId HttpClient::Start(HttpTransferRequest request) {
    auto transfer = std::make_unique<Transfer>();
    Transfer* t = transfer.get();
    t->id = _nextId++;
    t->client = this;
    t->request = std::move(request);
    t->tls = _tls;
    t->easy = curl_easy_init();
    if (t->easy == nullptr || !t->request.sink) {
        Log::Error("NET: cannot start a transfer to {}", t->request.url);
        return 0;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    // Anything but https ends in CURLE_UNSUPPORTED_PROTOCOL at the next Poll(), a redirect to
    // http included; a loopback test set-up may also speak plain http to loopback peers.
    const bool plainHttp = _tls.bAllowLoopbackHttp && IsLoopbackHost(HostOf(t->request.url));
    const char* protocols = plainHttp ? "http,https" : "https";
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, t);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    // Host names are checked by the pinned-key check itself (a pinned server may present a
    // certificate for another name); chain failures still end the handshake.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Transfer::onSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t);
    if (!_tls.caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, _tls.caFile.c_str());
    }
    // The trust anchors from the CA bundle file alone, not also the folder of hashed links to
    // the same certificates that Debian's libcurl adds by default: only then does libcurl keep
    // the loaded store for the client's next connections. Loading it takes tens of milliseconds
    // (hundreds on a loaded machine) on the network thread, and every new connection would
    // load it again before its handshake, one after another: the first requests of a start,
    // made together, waited for each other's.
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    // Give up on a connection that makes no progress for a long time, so that a dead network
    // ends in the retry dialog instead of a request that never finishes.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
    // Servers close a kept-alive connection after a few idle seconds (ours after 5). A request
    // written to one just as the server closes it fails with a broken pipe, and libcurl sends
    // again only when a reused connection gives no answer, not after a failed send: the child
    // would see a failed download. Connections idle for longer than this are not reused.
    curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, MAX_IDLE_REUSE_SECONDS);
    for (const std::string& header : t->request.headers) {
        t->headers = curl_slist_append(t->headers, header.c_str());
    }
    if (t->request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->request.body.size()));
    } else if (t->request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->request.method.c_str());
    }
    if (t->headers != nullptr) {
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    TransferId id = t->id;
    _active.insert(id);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    return id;
}

void HttpClient::Cancel(TransferId id) {
    if (_active.erase(id) == 0) {
        return;
    }
    std::unique_ptr<Transfer> dropped;  // freed after the lock is released
    std::unique_lock<std::mutex> lock(_mutex);
    auto incoming = std::find_if(_incoming.begin(), _incoming.end(),
                                 [id](const auto& t) { return t->id == id; });
    if (incoming != _incoming.end()) {
        dropped = std::move(*incoming);
        _incoming.erase(incoming);
        return;
    }
    auto finished = std::find_if(_finished.begin(), _finished.end(),
                                 [id](const Finished& f) { return f.transfer->id == id; });
    if (finished != _finished.end()) {
        dropped = std::move(finished->transfer);
        _finished.erase(finished);
        return;
    }
    if (_running.count(id) == 0) {
        return;  // finished and being delivered right now: its callback is skipped
    }
    // Only the network thread may touch the multi handle; wait until it removed the transfer,
    // so that its sink is not written after this returns.
    _cancels.push_back(id);
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    _changed.wait(lock, [this, id] { return _running.count(id) == 0; });
}

int HttpClient::RefusedHandshakes() const { return _refused.load(); }

void HttpClient::networkMain() {
    auto* multi = static_cast<CURLM*>(_multi);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_bStopping) {
                return;
            }
            applyCommands();
        }
        // Without the lock (only this thread touches the multi handle), so that the main
        // thread never waits for a handshake or for a download's chunks going to disk.
        int running = 0;
        curl_multi_perform(multi, &running);
        _refused.store(_refusedOnNetwork);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            collectFinished();
            applyCommands();  // a cancel that came meanwhile returns without another round
        }
        // Returns when a socket is ready, libcurl's own timer is due, or the main thread woke it.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

void HttpClient::applyCommands() {
    auto* multi = static_cast<CURLM*>(_multi);
    for (std::unique_ptr<Transfer>& t : _incoming) {
        if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            Log::Error("NET: cannot queue a transfer to {}", t->request.url);
            HttpResult failed;
            failed.bTransportError = true;
            failed.error = "the transfer could not be queued";
            _finished.push_back({std::move(t), failed});
            _changed.notify_all();
            continue;
        }
        const TransferId id = t->id;
        _running.emplace(id, std::move(t));
    }
    _incoming.clear();
    if (_cancels.empty()) {
        return;
    }
    for (TransferId id : _cancels) {
        auto it = _running.find(id);
        if (it != _running.end()) {
            curl_multi_remove_handle(multi, it->second->easy);
            _running.erase(it);
        }
    }
    _cancels.clear();
    _changed.notify_all();
}

void HttpClient::collectFinished() {
    auto* multi = static_cast<CURLM*>(_multi);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        const int code = static_cast<int>(msg->data.result);
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        auto it = t != nullptr ? _running.find(t->id) : _running.end();
        if (it == _running.end()) {
            continue;
        }
        std::unique_ptr<Transfer> owned = std::move(it->second);
        _running.erase(it);
        curl_multi_remove_handle(multi, owned->easy);

        HttpResult result;
        curl_easy_getinfo(owned->easy, CURLINFO_RESPONSE_CODE, &result.status);
        if (code != CURLE_OK) {
            result.bTransportError = true;
            result.error = owned->error[0] != '\0'
                               ? owned->error
                               : curl_easy_strerror(static_cast<CURLcode>(code));
            if (owned->bSinkStopped) {
                result.error = "the receiver stopped the transfer";
            }
            if (code == CURLE_UNSUPPORTED_PROTOCOL || owned->bPlainHttpRefused) {
                result.error = "refused: not https (" + owned->currentUrl() + ")";
                Log::Warn("NET: {}", result.error);
            }
        } else if (result.status >= 400) {
            result.bHttpError = true;
            result.error = "HTTP/1.1 " + std::to_string(result.status);
        } else {
            owned->request.sink->CompleteContent();
        }
        _finished.push_back({std::move(owned), result});
        _changed.notify_all();
    }
}

bool HttpClient::deliverFinished() {
    std::vector<Finished> done;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        done.swap(_finished);
    }
    for (Finished& f : done) {
        // A callback before this one may have cancelled it.
        if (_active.erase(f.transfer->id) == 0) {
            continue;
        }
        if (f.transfer->request.onDone) {
            f.transfer->request.onDone(f.result);
        }
    }
    return !done.empty();
}

std::string HttpClient::HostOf(const std::string& url) {
    std::string out;
    CURLU* parsed = curl_url();
    char* host = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        out = host;
        // An IPv6 literal comes back in brackets.
        if (out.size() > 2 && out.front() == '[' && out.back() == ']') {
            out = out.substr(1, out.size() - 2);
        }
    }
    curl_free(host);
    curl_url_cleanup(parsed);
    return out;
}

bool HttpClient::IsLoopbackHost(const std::string& host) {
    return equalsIgnoringCase(host, "localhost") || isLoopbackAddress(host);
}

void HttpClient::Poll(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        deliverFinished();
        if (budget.count() <= 0 || _active.empty()) {
            return;
        }
        std::unique_lock<std::mutex> lock(_mutex);
        if (!_changed.wait_until(lock, deadline, [this] { return !_finished.empty(); })) {
            return;
        }
    }
}

}  // namespace orvella
