#include "src/net/ToFileDownloadHandler.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace orvella {

using engine::Log;

namespace {

std::vector<std::string>& protectedFolders() {
    static std::vector<std::string> folders;
    return folders;
}

std::string canonical(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    std::string text = (ec ? std::filesystem::path(path) : p).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

}  // namespace

void ToFileDownloadHandler::SetProtectedFolders(std::vector<std::string> folders) {
    for (std::string& folder : folders) {
        folder = canonical(folder);
    }
    protectedFolders() = std::move(folders);
}

ToFileDownloadHandler::ToFileDownloadHandler(std::string path) : filepath(std::move(path)) {
    size_t slash = filepath.rfind('/');
    dirPath = slash == std::string::npos ? std::string() : filepath.substr(0, slash);
    std::error_code ec;
    if (!dirPath.empty()) {
        std::filesystem::create_directories(dirPath, ec);
    }
    fileStream = std::fopen(filepath.c_str(), "wb");
    if (fileStream == nullptr) {
        Log::Error("NET: cannot write the download to {}", filepath);
    } else {
        std::setvbuf(fileStream, nullptr, _IONBF, 0);  // chunks are already 64 KiB
    }
}

ToFileDownloadHandler::~ToFileDownloadHandler() {
    if (fileStream != nullptr) {
        std::fclose(fileStream);
    }
}

void ToFileDownloadHandler::ReceiveContentLength(int64_t length) { expected = length; }

bool ToFileDownloadHandler::ReceiveData(const char* chunk, size_t length) {
    if (chunk == nullptr || length == 0) {
        return false;
    }
    received += static_cast<int64_t>(length);
    if (!canceled) {
        if (fileStream == nullptr || std::fwrite(chunk, 1, length, fileStream) != length) {
            // A full disk must fail the download, not report a truncated package as done.
            if (!_bWriteFailed) {
                Log::Error("NET: writing {} failed", filepath);
            }
            _bWriteFailed = true;
            return false;
        }
    }
    return true;
}

float ToFileDownloadHandler::GetProgress() const {
    const int64_t total = expected.load();
    if (total <= 0) {
        return 0.0f;
    }
    float progress = static_cast<float>(received.load()) / static_cast<float>(total);
    return progress > 1.0f ? 1.0f : progress;
}

void ToFileDownloadHandler::CompleteContent() {
    if (fileStream != nullptr) {
        std::fclose(fileStream);
        fileStream = nullptr;
    }
}

void ToFileDownloadHandler::Cancel() {
    canceled = true;
    CompleteContent();
    std::error_code ec;
    if (dirPath.empty() || !std::filesystem::is_directory(dirPath, ec)) {
        return;
    }
    std::string folder = canonical(dirPath);
    for (const std::string& keep : protectedFolders()) {
        if (folder == keep) {
            std::filesystem::remove(filepath, ec);
            Log::Debug("NET: download cancelled, removed {}", filepath);
            return;
        }
    }
    std::filesystem::remove_all(dirPath, ec);
    Log::Debug("{}", dirPath);
}

}  // namespace orvella
