/*
 * Fetches one address with libcurl on a worker thread and posts the percentage done to a message
 * queue. Start checks the scheme, ends any earlier worker and launches a new one, which writes a
 * temporary file and renames it on success. A Transfer on the worker's stack ties the curl
 * callbacks to the file, the queue and the stop flag. Cancel raises that flag and waits; the
 * progress callback sees it and aborts the transfer.
 */
#include "src/platform/PackageDownload.h"

#include <cstdio>
#include <system_error>

#include <curl/curl.h>

#include "engine/core/HostMessages.h"
#include "engine/core/Log.h"

namespace orvella {
namespace {

struct Transfer {
    std::FILE* file = nullptr;
    engine::HostMessageQueue* queue = nullptr;
    std::string objectName;
    std::string method;
    std::atomic<bool>* stop = nullptr;
    int lastPercent = -1;

    // Posts a percentage when it differs from the last one, since curl calls Progress far more
    // often than the number changes. lastPercent starts at -1, so 0 is posted too.
    void report(int percent) {
        if (percent != lastPercent) {
            lastPercent = percent;
            queue->Post(objectName, method, std::to_string(percent));
        }
    }
};

size_t WriteChunk(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // curl compares this byte count with what it handed over, so a short write, as on a full disk,
    // fails the transfer.
    return std::fwrite(data, size, count, t->file) * size;
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->stop->load()) {
        return 1;  // abort
    }
    // The total is 0 while the size is unknown and would divide by zero. 512 of 2048 bytes give
    // 25.
    if (total > 0) {
        t->report(static_cast<int>(now * 100 / total));
    }
    return 0;
}

bool HasScheme(const std::string& url, const std::string& protocols) {
    const auto colon = url.find("://");
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const std::string scheme = url.substr(0, colon);
    std::size_t start = 0;
    while (start <= protocols.size()) {
        // "http,https" is split at 0 to 4 and 5 to 10; start then becomes 11, past the size of 10,
        // and the loop ends. Whole entries are compared, so "htt" does not match.
        const std::size_t end = std::min(protocols.find(',', start), protocols.size());
        if (protocols.substr(start, end - start) == scheme) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

PackageDownload::~PackageDownload() { Cancel(); }

void PackageDownload::Cancel() {
    // A finished worker is joined too, because assigning to a joinable std::thread ends the
    // process. The flag is lowered after the join, or the next download would abort at once.
    _bStop = true;
    if (_worker.joinable()) {
        _worker.join();
    }
    _bStop = false;
}

std::string PackageDownload::FileNameFor(const std::string& url) {
    std::string path = url;
    for (char cut : {'?', '#'}) {
        if (const auto at = path.find(cut); at != std::string::npos) {
            path.resize(at);
        }
    }
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (path.find("://") != std::string::npos && slash <= path.find("://") + 2) {
        name.clear();  // "https://host" has no file part
    }
    for (char& c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) {
            c = '_';
        }
    }
    if (name.empty() || name == "." || name == "..") {
        return "app-package.apk";
    }
    return name;
}

bool PackageDownload::Start(const std::string& url, engine::HostMessageQueue& queue,
                            std::string objectName, std::string method, Options options) {
    if (!HasScheme(url, options.protocols)) {
        engine::Log::Warn("HOST: app package address refused (not {}): {}", options.protocols, url);
        return false;
    }
    // Comes after the scheme check, so a refused address leaves a running download alone.
    Cancel();
    std::error_code ec;
    std::filesystem::create_directories(options.folder, ec);
    const std::filesystem::path target = options.folder / FileNameFor(url);
    // Set before the thread exists, so that a quick worker's false is not overwritten.
    _bRunning = true;
    _worker = std::thread([this, url, &queue, objectName = std::move(objectName),
                           method = std::move(method), target, protocols = options.protocols] {
        std::filesystem::path part = target;
        part += ".part";
        Transfer t;
        t.queue = &queue;
        t.objectName = objectName;
        t.method = method;
        t.stop = &_bStop;
        t.file = std::fopen(part.c_str(), "wb");
        bool ok = false;
        if (t.file == nullptr) {
            engine::Log::Error("HOST: cannot write {}", part.string());
        } else if (CURL* curl = curl_easy_init()) {
            t.report(0);
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols.c_str());
            // Redirects are held to the same schemes as the first address.
            curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols.c_str());
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            // Without this, the body of a 404 answer would be saved as the package.
            curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteChunk);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
            // curl calls Progress just when this is 0, and the check for Cancel depends on that
            // call.
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
            const CURLcode code = curl_easy_perform(curl);
            ok = code == CURLE_OK;
            if (!ok) {
                engine::Log::Warn("HOST: app package download failed: {}",
                                  curl_easy_strerror(code));
            }
            curl_easy_cleanup(curl);
        }
        if (t.file != nullptr) {
            // fclose stands first so that it runs after a failed transfer too. It flushes buffered
            // bytes, so a write error may first show here.
            ok = std::fclose(t.file) == 0 && ok;
        }
        std::error_code fsEc;
        if (ok) {
            std::filesystem::rename(part, target, fsEc);
            ok = !fsEc;
        }
        if (ok) {
            t.report(100);
            engine::Log::Info(
                "HOST: app package saved as {}; install it with the system's "
                "package tools",
                target.string());
        } else {
            std::filesystem::remove(part, fsEc);
        }
        _bRunning = false;
    });
    return true;
}

}  // namespace orvella
