// The file receiver of a download: streams the body straight to the target file chunk by chunk
// (the client's 65,536-byte receive buffer), so a package is never held in memory.
//
// Threads: the HTTP client's network thread writes (ReceiveContentLength, ReceiveData,
// CompleteContent) while the main thread reads the progress, so the counters are atomic. Cancel
// runs on the main thread once the client stopped the transfer.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "src/net/ResponseSink.h"

namespace orvella {

class ToFileDownloadHandler final : public ResponseSink {
public:
    // Creates the folder of filepath when missing and opens the file, creating or truncating it.
    explicit ToFileDownloadHandler(std::string filepath);
    ~ToFileDownloadHandler() override;
    ToFileDownloadHandler(const ToFileDownloadHandler&) = delete;
    ToFileDownloadHandler& operator=(const ToFileDownloadHandler&) = delete;

    void ReceiveContentLength(int64_t length) override;
    bool ReceiveData(const char* chunk, size_t length) override;
    float GetProgress() const override;
    void CompleteContent() override;
    void GetData() const {}  // the data goes to the file only

    // Stops writing, closes the file and deletes its folder with everything in it. A folder that
    // is one of the protected roots (see SetProtectedFolders) is kept and only the file deleted.
    void Cancel();

    // Folders Cancel never deletes whole (the resource root and its top-level layout folders).
    static void SetProtectedFolders(std::vector<std::string> folders);

    std::atomic<int64_t> expected{-1};
    std::atomic<int64_t> received{0};
    std::string filepath;
    std::FILE* fileStream = nullptr;
    std::atomic<bool> canceled{false};
    std::string dirPath;

private:
    bool _bWriteFailed = false;
};

}  // namespace orvella
