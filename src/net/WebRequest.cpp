/*
 * Runs encrypted server calls and file downloads over one HTTP client. Each is a task held in a
 * map under an id, and late answers look the id up again, so a task that has ended meanwhile is
 * left alone. A call goes through send, startSend and onSendDone, where it ends, waits for a new
 * timestamp, signs in again or asks the user; a download goes round startDownload in a similar
 * way. The stop methods raise an epoch that makes open dialogs and pending sign-ins harmless.
 * Update drives it all and is meant to run once per frame.
 */
#include "src/net/WebRequest.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "src/net/SecretMask.h"
#include "src/net/ServerReply.h"

namespace orvella {

using engine::Log;

namespace {

const char* const TOAST_OFFLINE = "没有网络了！请连接网络！";
const char* const DIALOG_SEND_FAILED = "网络错误,请连接网络后重试！";
const char* const DIALOG_DOWNLOAD_FAILED = "好像没有网络了，请检查下网络吧！";
const char* const TOAST_TEXT_FAILED = "下载配置文件失败！请检查网络！";
const char* const BUTTON_RETRY = "重试";
const char* const SOUND_NO_NET = "sounds/other/noNet";
const char* const CODE_TOKEN_INVALID = "1003";
const char* const CODE_REPLAYED = "1005";

}  // namespace

// One server call across all its attempts. The fields stay unencrypted here, so each attempt can
// encrypt them anew. A transfer of 0 means nothing is on the wire: the task waits for a new
// timestamp, a sign-in or the user's answer.
struct WebRequest::SendTask {
    FieldMap data;
    std::string url;
    Callback callback;
    bool bQuiet = false;         // no toast or dialog: failures are dropped
    bool bResent = false;        // the single resend after "1003" happened
    bool bReplayResent = false;  // the single resend after "1005" happened
    HttpClient::TransferId transfer = 0;
    std::shared_ptr<MemorySink> sink;
};

// One file download across all its attempts. The handler is replaced at each start; the partial
// file carries the bytes from one attempt to the next.
struct WebRequest::DownloadTask {
    std::string url;
    std::string savePath;
    std::string partialPath;
    std::function<void()> callback;
    ProgressCallback progress;
    HttpClient::TransferId transfer = 0;
    std::shared_ptr<ToFileDownloadHandler> handler;
};

WebRequest::WebRequest(HttpClient& client, RequestEncryption& encryption, UserPrompts& prompts)
    : _client(client), _encryption(encryption), _prompts(prompts) {
    // Kept as a replaceable function; send treats an empty one as being online.
    _reachable = [] { return engine::Application::IsInternetReachable(); };
}

WebRequest::~WebRequest() {
    // Must come before StopDownload, which calls this hook.
    _release = nullptr;  // the app's asset system may already be gone
    StopHttpRequest();
    StopDownload();
}

void WebRequest::HttpRequest(FieldMap data, const std::string& url, Callback callback) {
    send(std::move(data), url, std::move(callback), false);
}

void WebRequest::HttpRequestQuietly(FieldMap data, const std::string& url, Callback callback) {
    send(std::move(data), url, std::move(callback), true);
}

void WebRequest::send(FieldMap data, const std::string& url, Callback callback, bool quiet) {
    // Offline, no task is created and the callback does not run; a quiet call is dropped without a
    // toast.
    if (_reachable && !_reachable()) {
        if (!quiet) _prompts.Toast(TOAST_OFFLINE);
        return;
    }
    auto task = std::make_unique<SendTask>();
    task->data = std::move(data);
    task->url = url;
    task->callback = std::move(callback);
    task->bQuiet = quiet;
    // Sends and downloads share this counter, and it only counts up, so a late answer cannot hit a
    // newer task that took over an old id.
    uint64_t id = _nextTask++;
    // The task has to be in the map before startSend, which finds it there and may finish it at
    // once.
    _sends.emplace(id, std::move(task));
    startSend(id);
}

void WebRequest::HttpRequest(const std::string& url, Callback callback) {
    FieldMap data;
    data["token"] = _token ? _token() : std::string();
    HttpRequest(std::move(data), url, std::move(callback));
}

// Used for the first attempt, retries and resends alike. The id must be in _sends, since at()
// throws otherwise.
void WebRequest::startSend(uint64_t taskId) {
    SendTask& task = *_sends.at(taskId);
    if (Log::IsDebugEnabled()) {
        Log::Debug("{}", MaskedRequestLine(task.data));
    }
    // Encrypt replaces "w-appId" and "timestamp", so a retry or resend is signed afresh.
    std::string body = _encryption.Encrypt(task.data);
    // _sentBodies covers a single timestamp. Once it changes, older bodies can no longer be
    // repeated, and clearing them keeps the set small.
    if (_encryption.timeStamp != _sentStamp) {
        _sentStamp = _encryption.timeStamp;
        _sentBodies.clear();
    }
    // An identical body under the same timestamp would look like a replay to the server. Of two
    // equal calls at stamp 100, the first goes out and the second waits in _deferred, to be signed
    // again at 101 or later.
    if (!_sentBodies.insert(body).second) {
        _deferred.push_back(taskId);
        return;
    }
    task.sink = std::make_shared<MemorySink>();
    HttpTransferRequest request;
    request.method = "POST";
    request.url = task.url;
    request.headers = {"jr-encoding: jrzip",
                       "Content-Type: application/x-www-form-urlencoded;charset=utf-8"};
    request.body = std::move(body);
    request.sink = task.sink;
    // The callback holds its own reference, so it reads the sink of its own attempt even if the
    // task has moved on to another.
    std::shared_ptr<MemorySink> sink = task.sink;
    request.onDone = [this, taskId, sink](const HttpResult& result) {
        onSendDone(taskId, result, sink->Body());
    };
    task.transfer = _client.Start(std::move(request));
    // An id of 0 means the transfer did not start, so the failure is passed on by hand and takes
    // the same path as a network error. The task may be erased by that call and must not be used
    // after it.
    if (task.transfer == 0) {
        HttpResult failed;
        failed.bTransportError = true;
        failed.error = "the transfer could not start";
        onSendDone(taskId, failed, {});
    }
}

// Decides how an attempt ends: resend, callback, silent drop or dialog. While a resend or the
// dialog is pending, the task stays in _sends with no transfer.
void WebRequest::onSendDone(uint64_t taskId, const HttpResult& result, const std::string& body) {
    auto it = _sends.find(taskId);
    if (it == _sends.end()) {
        return;
    }
    SendTask& task = *it->second;
    task.transfer = 0;
    std::string text = result.IsError() ? std::string() : _encryption.Decrypt(body);
    if (!result.IsError() && Log::IsDebugEnabled()) {
        Log::Debug("{}", MaskedReplyLine(text));
    }
    nlohmann::json reply = ParseServerReply(text);
    // Any readable object counts as an answer, whatever its code; apart from the two resend cases,
    // judging the code is left to the callback.
    if (!result.IsError() && reply.is_object()) {
        std::string code = ReplyText(reply, "code").value_or("");
        // The flag limits this to one resend. A second "1005" goes to the callback like other
        // codes.
        if (code == CODE_REPLAYED && !task.bReplayResent) {
            // The server never ran it. Signed in a later second the body differs; the deferral
            // waits until the timestamp moved past the one just refused.
            Log::Warn("NET: {} refused as a replay; signing it again in the next second", task.url);
            task.bReplayResent = true;
            _deferred.push_back(taskId);
            return;
        }
        // Without a sign-in hook, or after one resend, the code reaches the callback, so a token
        // that keeps being refused cannot cause an endless loop.
        if (code == CODE_TOKEN_INVALID && !task.bResent && _relogin) {
            task.bResent = true;
            // StopHttpRequest raises the epoch, so a sign-in that ends after a stop sends nothing.
            uint64_t epoch = _sendEpoch;
            _relogin([this, taskId, epoch] {
                auto again = _sends.find(taskId);
                if (epoch != _sendEpoch || again == _sends.end()) {
                    return;
                }
                // The new token replaces one the call already carried; a call without a token is
                // resent without one.
                if (again->second->data.count("token") != 0) {
                    again->second->data["token"] = _token ? _token() : std::string();
                }
                startSend(taskId);
            });
            return;
        }
        // Taken out and erased before the call, because the callback may start new sends or stop
        // them all, which would invalidate the iterator and the task.
        Callback callback = std::move(task.callback);
        _sends.erase(it);
        if (callback) {
            callback(code, reply);
        }
        return;
    }
    if (result.IsError()) {
        Log::Error("Http 请求失败 {} (HTTP error: {})", result.error, result.bHttpError);
    } else {
        Log::Error("Http 请求失败");
    }
    // A quiet call ends here without its callback being run.
    if (task.bQuiet) {
        _sends.erase(it);
        return;
    }
    // The task stays in the map while the dialog is open, so a retry has its fields at hand. The
    // resend flags are not reset by a retry.
    uint64_t epoch = _sendEpoch;
    _prompts.Confirm(
        DIALOG_SEND_FAILED,
        [this, taskId, epoch](bool retry) {
            auto again = _sends.find(taskId);
            if (epoch != _sendEpoch || again == _sends.end()) {
                return;
            }
            if (retry) {
                startSend(taskId);
            } else {
                _sends.erase(again);
            }
        },
        BUTTON_RETRY);
}

void WebRequest::sendDeferred() {
    // Waits while the clock still gives the stamp last used. With "100" sent, nothing happens at
    // 100, and the list is worked off from 101.
    if (_deferred.empty() || std::to_string(RequestEncryption::getTimeStamp()) == _sentStamp) {
        return;
    }
    // Moved out first, since startSend may add to _deferred during the loop. Of two equal calls
    // waiting at 101, one goes out and the other is put back for the next stamp.
    std::vector<uint64_t> waiting = std::move(_deferred);
    _deferred.clear();
    for (uint64_t id : waiting) {
        // A task may have ended while its id was waiting, and startSend would throw on an unknown
        // id.
        if (_sends.count(id) != 0) {
            startSend(id);
        }
    }
}

// Drops all sends without running their callbacks. Raising the epoch also disarms dialogs and
// sign-ins that are still open.
void WebRequest::StopHttpRequest() {
    ++_sendEpoch;
    _deferred.clear();
    for (auto& [id, task] : _sends) {
        if (task->transfer != 0) {
            _client.Cancel(task->transfer);
        }
    }
    _sends.clear();
}

// A single attempt without a task, so neither stop method reaches it. After a failed transfer the
// callback gets an empty text before the toast appears.
void WebRequest::DownloadText(const std::string& url, TextCallback callback) {
    Log::Debug("load txt:{}", url);
    auto sink = std::make_shared<MemorySink>();
    HttpTransferRequest request;
    request.url = url;
    request.sink = sink;
    request.onDone = [this, sink, callback = std::move(callback)](const HttpResult& result) {
        std::string text = result.IsError() ? std::string() : sink->Body();
        Log::Debug("{}", text);
        if (callback) {
            callback(text);
        }
        if (result.IsError()) {
            _prompts.Toast(TOAST_TEXT_FAILED);
            Log::Error("NET: text download failed: {}", result.error);
        }
    };
    if (_client.Start(std::move(request)) == 0) {
        _prompts.Toast(TOAST_TEXT_FAILED);
    }
}

// The callback gets a null picture both when the transfer fails and when the data does not decode;
// the log tells the two apart.
void WebRequest::DownloadTexture(const std::string& url, PictureCallback callback) {
    auto sink = std::make_shared<MemorySink>();
    HttpTransferRequest request;
    request.url = url;
    request.sink = sink;
    request.onDone = [sink, callback = std::move(callback)](const HttpResult& result) {
        std::shared_ptr<Picture> picture;
        if (!result.IsError()) {
            picture = DecodePicture(sink->Body());
        }
        if (callback) {
            callback(picture);
        }
        if (result.IsError()) {
            Log::Error("下载图片失败 {}", result.error);
        } else if (!picture) {
            Log::Error("下载图片失败 the picture does not decode");
        }
    };
    _client.Start(std::move(request));
}

// The callback runs only once the file is in place. If the user declines a retry or the download
// is stopped, it does not run.
void WebRequest::Download(const std::string& url, const std::string& savePath,
                          std::function<void()> callback, ProgressCallback progress,
                          std::string partialPath) {
    auto task = std::make_unique<DownloadTask>();
    task->url = url;
    task->savePath = savePath;
    task->partialPath = std::move(partialPath);
    task->callback = std::move(callback);
    task->progress = std::move(progress);
    uint64_t id = _nextTask++;
    _downloads.emplace(id, std::move(task));
    startDownload(id);
}

void WebRequest::startDownload(uint64_t taskId) {
    DownloadTask& task = *_downloads.at(taskId);
    Log::Debug("load file:{}", task.url);
    // A new handler for each attempt takes stock of the partial file again, so ResumeHeaders below
    // can ask for just the missing rest.
    task.handler = std::make_shared<ToFileDownloadHandler>(task.savePath, task.partialPath);
    _toFileHandler = task.handler;
    HttpTransferRequest request;
    request.url = task.url;
    request.headers = task.handler->ResumeHeaders();
    request.sink = task.handler;
    request.onDone = [this, taskId](const HttpResult& result) {
        auto it = _downloads.find(taskId);
        if (it == _downloads.end()) {
            return;
        }
        DownloadTask& done = *it->second;
        done.transfer = 0;
        // Another download may have started since and put its own handler here; that one must stay
        // reachable for StopDownload.
        if (_toFileHandler == done.handler) {
            _toFileHandler.reset();
        }
        // The part asked for lies past the server's file (the bytes on disk are already whole,
        // or come from a longer version): start over at once rather than ask the user.
        if (result.bHttpError && result.status == 416 && done.handler->resumedFrom == 0 &&
            !done.handler->ResumeHeaders().empty()) {
            done.handler->Discard();
            startDownload(taskId);
            return;
        }
        // Finish runs only after a good transfer. After an error the partial file stays where it
        // is for the next attempt.
        bool moved = !result.IsError() && done.handler->Finish();
        if (!moved) {
            Log::Error("下载失败 {}",
                       result.error.empty() ? "the file could not be kept" : result.error);
            _prompts.PlaySound(SOUND_NO_NET);
            uint64_t epoch = _downloadEpoch;
            _prompts.Confirm(
                DIALOG_DOWNLOAD_FAILED,
                [this, taskId, epoch](bool retry) {
                    auto again = _downloads.find(taskId);
                    if (epoch != _downloadEpoch || again == _downloads.end()) {
                        return;
                    }
                    // A retry continues from the kept bytes where they can be resumed. Cancel
                    // forgets the task but leaves the partial file on disk.
                    if (retry) {
                        startDownload(taskId);
                    } else {
                        _downloads.erase(again);
                    }
                },
                BUTTON_RETRY);
            return;
        }
        // Ownership moves out and the entry goes before the callbacks run, because they may start
        // or stop downloads and so change the map.
        std::unique_ptr<DownloadTask> owned = std::move(it->second);
        _downloads.erase(it);
        if (const auto& digest = owned->handler->Sha256()) {
            // Digests wait here until TakeFileSha256 fetches them. When 65 have piled up, all are
            // dropped and the new one starts the map again.
            if (_fileDigests.size() > 64) _fileDigests.clear();  // nobody asked for those
            _fileDigests[owned->savePath] = *digest;
        }
        if (owned->progress) {
            // Update reports running transfers only, so the last frame may have shown less than
            // 100.
            owned->progress(100);
        }
        if (owned->callback) {
            owned->callback();
        }
    };
    // From here on a non-zero id marks the download as running for Update and StopDownload.
    task.transfer = _client.Start(std::move(request));
}

void WebRequest::DownloadOptionalText(const std::string& url,
                                      std::function<void(OptionalText)> callback) {
    auto sink = std::make_shared<MemorySink>(1u << 20);
    HttpTransferRequest request;
    request.url = url;
    request.sink = sink;
    // Kept under a name because it is used twice: as the transfer's callback and, if the start is
    // refused, called directly, so the caller gets an answer either way.
    auto done = [sink, url, callback = std::move(callback)](const HttpResult& result) {
        OptionalText reply;
        reply.bFound = !result.IsError();
        // 404 and 410 are the server's statement that the file does not exist, which is an
        // expected answer and not logged. With neither flag set, the caller learns that the
        // question stayed open.
        reply.bMissing = result.bHttpError && (result.status == 404 || result.status == 410);
        if (reply.bFound) {
            reply.text = std::move(sink->Body());
        } else if (!reply.bMissing) {
            Log::Warn("NET: {} could not be fetched: {}", url, result.error);
        }
        if (callback) {
            callback(std::move(reply));
        }
    };
    request.onDone = done;
    if (_client.Start(std::move(request)) == 0) {
        HttpResult refused;
        refused.bTransportError = true;
        refused.error = "not started";
        done(refused);
    }
}

// Hands a digest out once: a second call for the same path gives nothing until the file is
// downloaded again.
std::optional<std::string> WebRequest::TakeFileSha256(const std::string& savePath) {
    auto it = _fileDigests.find(savePath);
    if (it == _fileDigests.end()) return std::nullopt;
    std::string digest = std::move(it->second);
    _fileDigests.erase(it);
    return digest;
}

void WebRequest::StopDownload() {
    Log::Info("终止下载！");
    ++_downloadEpoch;
    for (auto& [id, task] : _downloads) {
        if (task->transfer != 0) {
            _client.Cancel(task->transfer);
        }
    }
    _downloads.clear();
    // Cancel closes the file and keeps its bytes, so a later download of the same file can resume.
    if (_toFileHandler) {
        _toFileHandler->Cancel();
        _toFileHandler.reset();
    }
    // Runs on each stop, even when no download was active.
    if (_release) {
        _release();
    }
}

// Deferred sends go first, so that the poll in the same frame already covers them.
void WebRequest::Update() {
    sendDeferred();
    _client.Poll();
    // Progress once per frame for every download still running. Collected first: a callback may
    // stop downloads.
    std::vector<std::pair<ProgressCallback, int>> reports;
    for (auto& [id, task] : _downloads) {
        // A transfer of 0 leaves out downloads that are waiting for the user's answer.
        if (task->progress && task->transfer != 0 && task->handler) {
            // Rounded down, so 0.597 shows as 59 and an unfinished file is not shown as 100.
            int percent = static_cast<int>(std::floor(task->handler->GetProgress() * 100.0f));
            reports.emplace_back(task->progress, percent);
        }
    }
    // Works on copies of the callbacks, which stay valid even if one of them clears the tasks.
    for (auto& [progress, percent] : reports) {
        progress(percent);
    }
}

}  // namespace orvella
