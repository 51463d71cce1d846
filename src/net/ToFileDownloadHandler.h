// The file receiver of a download: streams the body chunk by chunk (the client's 65,536-byte
// receive buffer) into a partial file, so a package is never held in memory, and moves it to
// its target only once it is complete, so a file at the target is always a whole one.
//
// Resuming: the partial file and the server's strong ETag (kept beside it as partial + ".etag")
// survive a lost network, a stopped download and a killed app. The next attempt asks for the
// rest (`Range: bytes=N-` with `If-Range: <etag>`); a 206 that continues exactly at N appends,
// a 200 (the package changed, or the server ignores ranges) starts the file over. Without a
// strong ETag nothing is resumed: the bytes could belong to another version.
//
// The file is hashed as it arrives (StreamingSha256, the resumed bytes included), so a checked
// package costs no second read of the file.
//
// Threads: the HTTP client's network thread feeds the receiver (ReceiveHeaders,
// ReceiveContentLength, ReceiveData, CompleteContent) while the main thread reads the progress,
// so the counters are atomic. ResumeHeaders, Finish, Cancel and Discard run on the main thread
// before the transfer starts or once the client stopped it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/net/ResponseSink.h"
#include "src/net/StreamingSha256.h"

namespace orvella {

class ToFileDownloadHandler final : public ResponseSink {
public:
    // filepath: where the finished file goes. partialPath: where the bytes collect until then
    // (empty: filepath + ".part"). Creates the partial file's folder when missing.
    explicit ToFileDownloadHandler(std::string filepath, std::string partialPath = {});
    ~ToFileDownloadHandler() override;
    ToFileDownloadHandler(const ToFileDownloadHandler&) = delete;
    ToFileDownloadHandler& operator=(const ToFileDownloadHandler&) = delete;

    // The request headers that continue the bytes on disk, or none (nothing to resume).
    std::vector<std::string> ResumeHeaders() const;

    void ReceiveHeaders(long status, const Headers& headers) override;
    void ReceiveContentLength(int64_t length) override;
    bool ReceiveData(const char* chunk, size_t length) override;
    // Counts from the resumed offset: a download resumed at 60 % shows 60 % at once.
    float GetProgress() const override;
    void CompleteContent() override;
    void GetData() const {}  // the data goes to the file only

    // After a transfer that ended well: moves the partial file to filepath (replacing an older
    // one) and forgets its ETag. False (logged) when the move failed.
    bool Finish();
    // Stops writing and closes the file. The bytes on disk stay for the next attempt; nothing
    // else is touched, so an older complete package next to the target is never lost.
    void Cancel();
    // Forgets the partial download (a resume the server refused, bytes that are no good).
    void Discard();

    // The finished file's SHA-256 (lower-case hex), hashed while it arrived; none before Finish
    // or when the bytes did not come through the headers' path (a plain sink).
    const std::optional<std::string>& Sha256() const { return _sha256; }

    const std::string& PartialPath() const { return _partialPath; }
    std::string EtagPath() const { return _partialPath + ".etag"; }

    std::atomic<int64_t> expected{-1};    // whole file's bytes, once known
    std::atomic<int64_t> received{0};     // bytes on disk, the resumed ones included
    std::atomic<int64_t> resumedFrom{0};  // bytes kept from an earlier attempt (0: from the start)
    std::string filepath;
    std::FILE* fileStream = nullptr;
    std::atomic<bool> canceled{false};
    std::string dirPath;

private:
    bool openPartial(bool append);

    std::string _partialPath;
    int64_t _bytesOnDisk = 0;  // partial file's size when this attempt began
    std::string _etagOnDisk;   // its strong ETag, or empty (then nothing is resumed)
    bool _bWriteFailed = false;
    bool _bRefused = false;  // a reply this receiver cannot use (a 206 at another offset)
    std::unique_ptr<StreamingSha256> _hasher;
    std::optional<std::string> _sha256;
};

// Whether an ETag is strong (a quoted string without "W/"): only those may join byte ranges.
bool IsStrongEtag(const std::string& etag);

}  // namespace orvella
