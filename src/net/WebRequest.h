// WebRequest: the one gateway to the network. Signed requests to the content server with the
// decoded JSON reply, text, picture and file downloads, and the retry dialogs when the network
// fails. Everything runs on the main thread: the owner calls Update() once per frame, which drives
// the transfers and reports download progress; completions run inside Update().
//
// Requests:
// - offline: the toast "没有网络了！请连接网络！" and nothing is sent; the callback never runs;
// - a transport failure or a reply that does not decode: one dialog "网络错误,请连接网络后重试！"
//   with "重试"; confirming resends (signed afresh), cancelling drops the request;
// - reply code "1003": the relogin hook runs once and the request is resent once with the new
//   token; the resend's reply goes to the callback whatever its code.
// - a signed body identical to one already sent in the same second (a resend or retry of the
//   same fields, an identical login) waits for the next second: the server refuses a repeated
//   signature as a replay, and the timestamp only changes once per second;
// - reply code "1005" (refused as a replay: another process on this device, such as the app's
//   previous run a moment ago, sent the same fields in the same second): the request is signed
//   again in a later second and sent once more; a second "1005" goes to the callback.
// Downloads: see Download(). StopHttpRequest / StopDownload drop their tasks; dropped tasks never
// call back, also from a dialog still open.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/net/HttpClient.h"
#include "src/net/Picture.h"
#include "src/net/ToFileDownloadHandler.h"
#include "src/net/UserPrompts.h"
#include "src/signing/RequestEncryption.h"

namespace orvella {

class WebRequest {
public:
    using Callback = std::function<void(const std::string& code, const nlohmann::json& reply)>;
    using TextCallback = std::function<void(const std::string& text)>;
    using PictureCallback = std::function<void(std::shared_ptr<Picture>)>;
    using ProgressCallback = std::function<void(int percent)>;
    // Signs in again (the login flow) and calls the completion when that ended.
    using Relogin = std::function<void(std::function<void()> done)>;

    WebRequest(HttpClient& client, RequestEncryption& encryption, UserPrompts& prompts);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    void SetRelogin(Relogin relogin) { _relogin = std::move(relogin); }
    // The current user's token, read at call time.
    void SetTokenSource(std::function<std::string()> token) { _token = std::move(token); }
    // Defaults to the engine's internet reachability.
    void SetReachability(std::function<bool()> reachable) { _reachable = std::move(reachable); }
    // Run at the end of StopDownload: the app releases assets nothing references any more.
    void SetReleaseUnusedAssets(std::function<void()> release) { _release = std::move(release); }

    void HttpRequest(FieldMap data, const std::string& url, Callback callback);
    void HttpRequest(const std::string& url, Callback callback);
    // A best-effort report the child never hears about: offline, a transport failure or a reply
    // that does not decode end it without a toast, a dialog or a callback (the caller tries again
    // another time). The relogin after "1003" and the replay resend work as for HttpRequest.
    void HttpRequestQuietly(FieldMap data, const std::string& url, Callback callback);
    void StopHttpRequest();

    void DownloadText(const std::string& url, TextCallback callback);
    void DownloadTexture(const std::string& url, PictureCallback callback);
    // Streams url to savePath through a partial file (partialPath, or savePath + ".part"), which
    // is moved to savePath once complete; bytes already in the partial file are resumed (see
    // ToFileDownloadHandler). Progress (0..100, floor, counting the resumed bytes) once per frame
    // while running, then 100 and the callback on success. On failure: the sound
    // "sounds/other/noNet" and the dialog "好像没有网络了，请检查下网络吧！" / "重试" (retrying
    // resumes); the callback does not run.
    void Download(const std::string& url, const std::string& savePath,
                  std::function<void()> callback, ProgressCallback progress = {},
                  std::string partialPath = {});
    // The SHA-256 of the file a finished Download wrote to savePath, hashed while it arrived;
    // each is given out once. None when not known (then hash the file to check it).
    std::optional<std::string> TakeFileSha256(const std::string& savePath);
    // Stops every file download. The bytes received stay in their partial files for the next
    // attempt; nothing at a target path is deleted.
    void StopDownload();

    // A small file an older server may lack (a checksum sidecar): no toast, no dialog.
    struct OptionalText {
        bool bFound = false;    // 2xx: text holds the body
        bool bMissing = false;  // 404 or 410: the server has no such file
        std::string text;       // neither: the transfer failed
    };
    void DownloadOptionalText(const std::string& url, std::function<void(OptionalText)> callback);

    void Update();

    // The latest file download's receiver, or none.
    ToFileDownloadHandler* FileHandler() const { return _toFileHandler.get(); }
    size_t PendingRequests() const { return _sends.size(); }
    size_t PendingDownloads() const { return _downloads.size(); }

private:
    struct SendTask;
    struct DownloadTask;

    void send(FieldMap data, const std::string& url, Callback callback, bool quiet);
    void startSend(uint64_t taskId);
    void sendDeferred();
    void onSendDone(uint64_t taskId, const HttpResult& result, const std::string& body);
    void startDownload(uint64_t taskId);

    HttpClient& _client;
    RequestEncryption& _encryption;
    UserPrompts& _prompts;
    Relogin _relogin;
    std::function<std::string()> _token;
    std::function<bool()> _reachable;
    std::function<void()> _release;
    uint64_t _nextTask = 1;
    std::unordered_map<uint64_t, std::unique_ptr<SendTask>> _sends;
    std::unordered_map<uint64_t, std::unique_ptr<DownloadTask>> _downloads;
    std::shared_ptr<ToFileDownloadHandler> _toFileHandler;
    // Bumped by StopHttpRequest / StopDownload: dialogs opened before then do nothing.
    uint64_t _sendEpoch = 0;
    // Bodies signed with the timestamp _sentStamp, and sends waiting for the next second.
    std::string _sentStamp;
    std::unordered_set<std::string> _sentBodies;
    std::vector<uint64_t> _deferred;
    uint64_t _downloadEpoch = 0;
    std::unordered_map<std::string, std::string> _fileDigests;  // savePath → SHA-256
};

}  // namespace orvella
