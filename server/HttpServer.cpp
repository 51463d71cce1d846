#include "server/HttpServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <httplib.h>

#include "server/RedactingLog.h"
#include "server/ReplyCodes.h"
#include "server/ResourceTree.h"
#include "server/detail/RequestAddress.h"
#include "server/detail/ScanPage.h"
#include "src/signing/SignedRequest.h"

namespace orvella {
namespace {

std::string MimeType(const std::string& path) {
    auto ends = [&](const char* suffix) {
        const std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".txt") || ends(".manifest.")) return "text/plain; charset=utf-8";
    if (ends(".zip")) return "application/zip";
    if (ends(".json")) return "application/json";
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    return "application/octet-stream";
}

std::string HttpDate(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

bool EtagMatches(const std::string& header, const std::string& etag) {
    if (header == "*") return true;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(',', start);
        if (end == std::string::npos) end = header.size();
        std::string item = header.substr(start, end - start);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (item.rfind("W/", 0) == 0) item.erase(0, 2);
        if (item == etag) return true;
        start = end + 1;
    }
    return false;
}

// A single byte range of a file of `size` bytes: nothing for no (or an ignored) Range header,
// {size, 0} for an unsatisfiable one. Several ranges are ignored (the whole file is sent), which
// the HTTP rules allow and no download client needs otherwise.
std::optional<std::pair<std::uintmax_t, std::uintmax_t>> ParseRange(const std::string& header,
                                                                    std::uintmax_t size) {
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0 || header.find(',') != std::string::npos) return std::nullopt;
    const std::string spec = header.substr(prefix.size());
    const auto dash = spec.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto number = [](const std::string& text, std::uintmax_t& out) {
        if (text.empty() || text.size() > 18) return false;
        out = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + static_cast<std::uintmax_t>(c - '0');
        }
        return true;
    };
    const std::pair<std::uintmax_t, std::uintmax_t> unsatisfiable{size, 0};
    std::uintmax_t first = 0, last = 0;
    if (dash == 0) {  // the last N bytes
        if (!number(spec.substr(1), last)) return std::nullopt;
        if (last == 0 || size == 0) return unsatisfiable;
        const std::uintmax_t length = std::min(last, size);
        return std::make_pair(size - length, length);
    }
    if (!number(spec.substr(0, dash), first)) return std::nullopt;
    if (dash + 1 == spec.size()) {
        last = size == 0 ? 0 : size - 1;
    } else if (!number(spec.substr(dash + 1), last) || last < first) {
        return std::nullopt;
    }
    if (first >= size) return unsatisfiable;
    last = std::min(last, size - 1);
    return std::make_pair(first, last - first + 1);
}

// Whether a Range request may be answered with a part: without If-Range always; with it only when
// its validator still names this file (a strong ETag, or exactly its Last-Modified when that is
// strong, i.e. the file is a second older than now). Otherwise a resuming client would splice two
// versions of a package, so it gets the whole file instead.
bool IfRangeHolds(const httplib::Request& req, const ResourceFile& file, std::int64_t now) {
    if (!req.has_header("If-Range")) return true;
    const std::string validator = req.get_header_value("If-Range");
    if (!validator.empty() && validator.front() == '"') return validator == file.etag;
    if (validator.rfind("W/", 0) == 0) return false;  // weak tags never match for ranges
    return now > file.modifiedAt && validator == HttpDate(file.modifiedAt);
}

// `honourRange` false: the Range header is one this server does not understand (an unknown unit,
// a malformed set), which is ignored: the whole file.
void ServeResource(const ServerConfig& config, const std::string& relativePath,
                   const httplib::Request& req, httplib::Response& res, bool honourRange) {
    // This handler answers ranges itself (checked against the file's size, which the HTTP
    // library does not do), so the library must not slice the reply a second time.
    const_cast<httplib::Request&>(req).ranges.clear();
    const auto file = FindResource(config.resourceDir, relativePath);
    if (!file) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    res.set_header("ETag", file->etag);
    res.set_header("Last-Modified", HttpDate(file->modifiedAt));
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("Cache-Control", "no-cache");
    if (req.has_header("If-None-Match") &&
        EtagMatches(req.get_header_value("If-None-Match"), file->etag)) {
        res.status = 304;
        return;
    }
    std::uintmax_t offset = 0, length = file->size;
    res.status = 200;
    if (honourRange && req.has_header("Range") && IfRangeHolds(req, *file, SystemSeconds())) {
        const auto range = ParseRange(req.get_header_value("Range"), file->size);
        if (range && range->second == 0) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(file->size));
            return;
        }
        if (range) {
            offset = range->first;
            length = range->second;
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                std::to_string(offset + length - 1) + "/" +
                                                std::to_string(file->size));
            // Resumed downloads are what operators ask about when a package "never finishes".
            ServerLog()->info("GET /res/{}: 206 bytes {}-{}/{}", relativePath, offset,
                              offset + length - 1, file->size);
        }
    }
    // 64 KiB stays in the processor's cache between the read and the encryption; a larger chunk
    // measured slower with several downloads at once.
    auto readChunk = [handle = file->descriptor, start = offset](std::size_t at, std::size_t left,
                                                                 httplib::DataSink& sink) {
        constexpr std::size_t CHUNK = 64 * 1024;
        thread_local std::vector<char> buffer(CHUNK);
        const std::size_t want = std::min(left, CHUNK);
        const ssize_t got = ::pread(*handle, buffer.data(), want, static_cast<off_t>(start + at));
        if (got <= 0) return false;
        return sink.write(buffer.data(), static_cast<std::size_t>(got));
    };
    res.set_content_provider(static_cast<std::size_t>(length), MimeType(file->path.string()),
                             std::move(readChunk));
}

void ServePage(const ServerConfig& config, const httplib::Request& req, httplib::Response& res) {
    const std::string page = req.get_param_value("pg");
    bool ok = !config.pagesDir.empty() && !page.empty();
    for (char c : page) {
        if (!std::isalnum(static_cast<unsigned char>(c))) ok = false;
    }
    std::ifstream in(config.pagesDir / (page + ".html"), std::ios::binary);
    if (!ok || !in) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    res.set_content(std::string(std::istreambuf_iterator<char>(in), {}),
                    "text/html; charset=utf-8");
}

// Pictures the pages and the menu configuration point at (banners, the activity notice):
// "/pages/<name>.png" or ".jpg" from the pages folder; names are letters, digits, "-" and "_".
void ServePagePicture(const ServerConfig& config, const httplib::Request& req,
                      httplib::Response& res) {
    const std::string name = req.matches[1].str(), extension = req.matches[2].str();
    std::ifstream in(config.pagesDir / (name + "." + extension), std::ios::binary);
    if (config.pagesDir.empty() || !in) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    res.set_header("Cache-Control", "max-age=3600");
    res.set_content(std::string(std::istreambuf_iterator<char>(in), {}),
                    extension == "png" ? "image/png" : "image/jpeg");
}

}  // namespace

std::unique_ptr<Store> OpenConfiguredStore(const ServerConfig& config, std::string* error) {
    try {
        if (config.storage.backend == "postgresql") {
            return OpenSqlStore(
                OpenPostgresDatabase(config.storage.postgresql, config.storage.connections));
        }
        std::error_code ec;
        std::filesystem::create_directories(config.SqliteFile().parent_path(), ec);
        return OpenSqlStore(OpenSqliteDatabase(config.SqliteFile().string(),
                                               config.storage.connections,
                                               config.storage.sqliteSynchronous == "full"));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

HttpServer::HttpServer(ServerConfig config, Clock clock) : _config(std::move(config)) {
    _store = OpenConfiguredStore(_config, &_error);
    if (!_store) return;
    // One instance remembers requests in memory; PostgreSQL means several instances may share
    // the traffic, so the window lives in the database they share.
    _replay = _config.storage.backend == "postgresql" ? MakeStoreReplayGuard(*_store)
                                                      : MakeMemoryReplayGuard();
    _sms = std::make_unique<OutboxSmsSender>(_config.SmsOutbox());
    _api = std::make_unique<ContentApi>(_config, *_store, *_replay, *_sms, std::move(clock));

    if (_config.plainHttp) {
        _http = std::make_unique<httplib::Server>();
    } else {
        auto https = std::make_unique<httplib::SSLServer>(_config.certificate.c_str(),
                                                          _config.privateKey.c_str());
        if (!https->is_valid()) {
            _error = "cannot load the TLS certificate or key";
            return;
        }
        _http = std::move(https);
    }
    Routes();
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Routes() {
    auto& http = *_http;
    const int threads = _config.workerThreads;
    http.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    http.set_keep_alive_max_count(100000);
    http.set_keep_alive_timeout(_config.keepAliveSeconds);
    http.set_read_timeout(30);
    http.set_write_timeout(60);
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(_config.maxBodyBytes);
    // The HTTP library listens with a backlog of 5, fixed when it was built. A burst of devices
    // connecting at once then waits for SYN retransmits (a second or more) or fails, so Start()
    // listens again on the same socket with a real backlog; this keeps the socket to do it.
    //
    // The library's own options also set SO_REUSEPORT, which let a second instance listen on
    // the same port: the kernel then split new connections between the two, and a token one had
    // just issued was unknown to the other ("1003" at random). SO_REUSEADDR alone still lets a
    // restarted server listen again at once.
    http.set_socket_options([this](int sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        _listenSocket = sock;
    });

    const RequestEncryption& encryption = _api->Encryption();
    auto writeReply = [&encryption](httplib::Response& res, const ApiResult& result) {
        res.status = result.httpStatus;
        res.set_content(EncodeReply(encryption, result.reply.dump()), "text/plain; charset=utf-8");
    };

    auto answer = [this, writeReply](const httplib::Request& req, httplib::Response& res,
                                     const std::string& body) {
        const std::string path = req.matches[1].str();
        if (!_api->HasEndpoint(path)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        writeReply(res,
                   _api->Handle(path, body, detail::ClientAddress(_config.trustedProxies, req)));
    };
    // The body is read here rather than by the HTTP library: for the app's content type
    // (application/x-www-form-urlencoded) the library has a cap of its own of 8 KiB, below
    // maxBodyBytes, and parses the form, which the API does not use.
    const std::size_t maxBody = _config.maxBodyBytes;
    http.Post(R"(/api/(.+))", [answer, maxBody](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& read) {
        std::string body;
        bool tooLarge = false;
        const bool complete = read([&](const char* data, std::size_t size) {
            if (body.size() + size > maxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, size);
            return true;
        });
        if (tooLarge || res.status == 413) {
            res.status = 413;  // the error handler answers it in the API's form
            return;
        }
        if (!complete) {
            res.status = 400;
            return;
        }
        answer(req, res, body);
    });
    // A POST without a body never reaches the handler above.
    http.Post(R"(/api/(.+))", [answer](const httplib::Request& req, httplib::Response& res) {
        answer(req, res, req.body);
    });
    http.Get(R"(/res/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        ServeResource(_config, req.matches[1].str(), req, res, true);
    });
    http.Get("/page", [this](const httplib::Request& req, httplib::Response& res) {
        ServePage(_config, req, res);
    });
    http.Get(R"(/pages/([A-Za-z0-9_-]{1,64})\.(png|jpg))",
             [this](const httplib::Request& req, httplib::Response& res) {
                 ServePagePicture(_config, req, res);
             });
    http.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok\n", "text/plain");
    });
    detail::AddScanRoutes(http, *_api, _config);

    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [this, writeReply](const httplib::Request& req, httplib::Response& res) {
            // The HTTP library answers 416 to a Range header it cannot parse (an unknown unit such
            // as "items=0-5", a malformed set) before any route runs; such a header is to be
            // ignored. Every 416 of this server's own carries Content-Range, the library's none.
            if (res.status == 416 && !res.has_header("Content-Range") && req.method == "GET" &&
                req.path.rfind("/res/", 0) == 0 && req.path.size() > 5) {
                ServeResource(_config, req.path.substr(5), req, res, false);
                return httplib::Server::HandlerResponse::Handled;
            }
            // A body over the limit is refused before it is read; answer in the API's own form.
            if (res.status == 413 && req.path.rfind("/api/", 0) == 0) {
                writeReply(res, ContentApi::Reply(reply::BODY_TOO_LARGE, "请求内容过大"));
                res.status = 413;
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            ServerLog()->error("{} {}: handler failed", req.method, req.path);
            res.status = 500;
        });
}

int HttpServer::Start() {
    if (!_error.empty() || !_http) return -1;
    int port = _config.port;
    if (port == 0) {
        port = _http->bind_to_any_port(_config.listenAddress);
        if (port <= 0) return -1;
    } else if (!_http->bind_to_port(_config.listenAddress, port)) {
        _error = "cannot listen on " + _config.listenAddress + ":" + std::to_string(port);
        return -1;
    }
    // Linux lets listen() on a listening socket change its backlog (capped at somaxconn).
    if (_listenSocket >= 0 && ::listen(_listenSocket, LISTEN_BACKLOG) != 0) {
        ServerLog()->warn("cannot raise the listen backlog: {}", std::strerror(errno));
    }
    _listenEnded = false;
    _thread = std::thread([this] {
        _http->listen_after_bind();
        _listenEnded = true;
    });
    // stop() only stops a loop that already runs, so do not hand out a server before it does.
    while (!_http->is_running() && !_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ServerLog()->info("listening on {}:{} ({})", _config.listenAddress, port,
                      _config.plainHttp ? "plain HTTP, loopback only" : "HTTPS");
    return port;
}

void HttpServer::Stop() {
    if (_http) _http->stop();
    if (_thread.joinable()) _thread.join();
}

}  // namespace orvella
