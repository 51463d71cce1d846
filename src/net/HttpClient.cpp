#include "src/net/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"
#include "src/net/PinnedKeyCheck.h"

namespace orvella {

using engine::Log;

namespace {

// The receive buffer of every transfer: a download streams to disk in chunks of this size.
constexpr long RECEIVE_BUFFER = 65536;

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

}  // namespace

struct HttpClient::Transfer {
    TransferId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpTransferRequest request;
    HttpClient* client = nullptr;
    long status = 0;
    bool bHeadersDone = false;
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
            if (!t->bDiscardBody) {
                curl_off_t contentLength = -1;
                curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
                t->request.sink->ReceiveContentLength(static_cast<int64_t>(contentLength));
            }
        }
        return length;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t length = size * count;
        if (t->bDiscardBody || length == 0) {
            return length;
        }
        if (!t->request.sink->ReceiveData(data, length)) {
            t->bSinkStopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    // Each new TLS connection: the host is the one being connected to, which after a redirect
    // is not the first URL's.
    static CURLcode onSslContext(CURL*, void* sslContext, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const HttpTlsSettings& tls = t->client->_tls;
        const std::string host = HostOf(t->currentUrl());
        const bool pinAlone =
            !tls.pinnedKeyHex.empty() && std::any_of(tls.pinnedHosts.begin(), tls.pinnedHosts.end(),
                                                     [&](const std::string& pinned) {
                                                         return equalsIgnoringCase(pinned, host);
                                                     });
        bool ok = InstallPinnedKeyCheck(static_cast<SSL_CTX*>(sslContext), tls.pinnedKeyHex, host,
                                        pinAlone, &t->client->_refused);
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

HttpClient::HttpClient() {
    globalInit();
    _multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& [id, transfer] : _transfers) {
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer->easy);
    }
    _transfers.clear();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

HttpClient::TransferId HttpClient::Start(HttpTransferRequest request) {
    auto transfer = std::make_unique<Transfer>();
    Transfer* t = transfer.get();
    t->id = _nextId++;
    t->client = this;
    t->request = std::move(request);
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
    // Give up on a connection that makes no progress for a long time, so that a dead network
    // ends in the retry dialog instead of a request that never finishes.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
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
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), e) != CURLM_OK) {
        Log::Error("NET: cannot queue a transfer to {}", t->request.url);
        return 0;
    }
    TransferId id = t->id;
    _transfers.emplace(id, std::move(transfer));
    return id;
}

void HttpClient::Cancel(TransferId id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) {
        return;
    }
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), it->second->easy);
    _transfers.erase(it);
}

void HttpClient::finish(void* easy, int code) {
    Transfer* t = nullptr;
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_PRIVATE, &t);
    if (t == nullptr || _transfers.count(t->id) == 0) {
        return;
    }
    std::unique_ptr<Transfer> owned = std::move(_transfers[t->id]);
    _transfers.erase(t->id);
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), owned->easy);

    HttpResult result;
    curl_easy_getinfo(owned->easy, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) {
        result.bTransportError = true;
        result.error = owned->error[0] != '\0' ? owned->error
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
    if (owned->request.onDone) {
        owned->request.onDone(result);
    }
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
    auto* multi = static_cast<CURLM*>(_multi);
    auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        // Finished transfers are collected first: their callbacks may start or cancel others.
        std::vector<std::pair<CURL*, int>> done;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                done.emplace_back(msg->easy_handle, static_cast<int>(msg->data.result));
            }
        }
        for (auto& [easy, code] : done) {
            finish(easy, code);
        }
        auto now = std::chrono::steady_clock::now();
        if (budget.count() <= 0 || now >= deadline || _transfers.empty()) {
            return;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<int64_t>(1, left.count())),
                        nullptr);
    }
}

}  // namespace orvella
