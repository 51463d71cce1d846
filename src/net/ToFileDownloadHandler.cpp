/*
 * Writes a download to a partial file beside its entity tag and moves it to its final path when
 * complete. The constructor looks for bytes left by an earlier attempt, ResumeHeaders asks for the
 * rest, and ReceiveHeaders decides from the status whether to append or start over. ReceiveData
 * then passes each chunk to the hasher and the file. The transfer ends in Finish, which yields the
 * digest and renames, in Cancel, which keeps the partial file, or in Discard, which deletes it.
 */
#include "src/net/ToFileDownloadHandler.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"

namespace orvella {

using engine::Log;
namespace fs = std::filesystem;

namespace {

constexpr size_t MAX_ETAG = 256;

// HTTP header names are case-insensitive, so "etag" must match "ETag". Both strings have to end
// together, or a mere prefix would match.
bool sameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

const std::string* findHeader(const ResponseSink::Headers& headers, const char* name) {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return &value;
    }
    return nullptr;
}

bool parseNumber(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be a number: "12x" stops early and fails, and "-5" parses but is refused
    // as negative.
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

// "bytes first-last/total": first and total (total -1 when "*").
bool parseContentRange(const std::string& value, int64_t& first, int64_t& total) {
    std::string_view text(value);
    if (text.substr(0, 6) != "bytes ") return false;
    text.remove_prefix(6);
    const size_t dash = text.find('-');
    const size_t slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return false;
    }
    int64_t last = 0;
    if (!parseNumber(text.substr(0, dash), first) ||
        !parseNumber(text.substr(dash + 1, slash - dash - 1), last) || last < first) {
        return false;
    }
    std::string_view totalText = text.substr(slash + 1);
    if (totalText == "*") {
        total = -1;
        return true;
    }
    // The last byte's position counts from zero and must lie below the total: "bytes 100-199/200"
    // gives first 100 and total 200, while "bytes 100-199/199" is refused.
    return parseNumber(totalText, total) && total > last;
}

std::string readSmall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An overlong tag reads as empty, which fails IsStrongEtag and so rules out resuming.
    return text.size() <= MAX_ETAG ? text : std::string();
}

}  // namespace

bool IsStrongEtag(const std::string& etag) {
    // The opening quote shuts out weak tags: "abc" in quotes passes, W/"abc" does not. Line breaks
    // are refused because the tag is later placed in a request header line.
    return etag.size() >= 2 && etag.size() <= MAX_ETAG && etag.front() == '"' &&
           etag.back() == '"' && etag.find_first_of("\r\n", 0) == std::string::npos;
}

ToFileDownloadHandler::ToFileDownloadHandler(std::string path, std::string partialPath)
    : filepath(std::move(path)),
      _partialPath(partialPath.empty() ? filepath + ".part" : std::move(partialPath)) {
    size_t slash = filepath.rfind('/');
    dirPath = slash == std::string::npos ? std::string() : filepath.substr(0, slash);
    std::error_code ec;
    const fs::path partialFolder = fs::path(_partialPath).parent_path();
    if (!partialFolder.empty()) {
        fs::create_directories(partialFolder, ec);
    }
    const std::string etag = readSmall(EtagPath());
    const auto size = fs::file_size(_partialPath, ec);
    // Leftover bytes count only together with a strong tag; without one, nothing could tell
    // whether the server still has the same file. file_size sets ec anew, so an earlier folder
    // error does not matter here.
    if (!ec && size > 0 && IsStrongEtag(etag)) {
        _bytesOnDisk = static_cast<int64_t>(size);
        _etagOnDisk = etag;
    }
}

ToFileDownloadHandler::~ToFileDownloadHandler() {
    // Closes the stream but leaves the partial file and its tag, so that a later handler for the
    // same paths can resume.
    if (fileStream != nullptr) {
        std::fclose(fileStream);
    }
}

std::vector<std::string> ToFileDownloadHandler::ResumeHeaders() const {
    if (_bytesOnDisk <= 0 || _etagOnDisk.empty()) {
        return {};
    }
    // With 1000 bytes on disk this asks for "bytes=1000-". If-Range makes the server send the
    // whole file with status 200 when the tag no longer matches, instead of a part of another
    // version.
    return {"Range: bytes=" + std::to_string(_bytesOnDisk) + "-", "If-Range: " + _etagOnDisk};
}

bool ToFileDownloadHandler::openPartial(bool append) {
    if (fileStream != nullptr) {
        std::fclose(fileStream);
    }
    fileStream = std::fopen(_partialPath.c_str(), append ? "ab" : "wb");
    if (fileStream == nullptr) {
        Log::Error("NET: cannot write the download to {}", _partialPath);
        return false;
    }
    // Without a stdio buffer a full disk shows in the fwrite of the chunk concerned, where
    // ReceiveData checks for it.
    std::setvbuf(fileStream, nullptr, _IONBF, 0);  // chunks are already 64 KiB
    return true;
}

void ToFileDownloadHandler::ReceiveHeaders(long status, const Headers& headers) {
    if (canceled || status >= 300) {
        return;  // an error reply: the bytes on disk stay as they are
    }
    const std::string* etag = findHeader(headers, "ETag");
    const std::string* range = findHeader(headers, "Content-Range");
    int64_t first = -1, total = -1;
    if (status == 206) {
        // Only the continuation asked for may be appended; any other part would splice files.
        if (_bytesOnDisk <= 0 || range == nullptr || !parseContentRange(*range, first, total) ||
            first != _bytesOnDisk) {
            Log::Warn("NET: {} answered a part that does not continue the file; starting over",
                      filepath);
            _bRefused = true;
            // Clears the byte count and tag too, so ResumeHeaders then returns nothing and the
            // whole file is requested. _bRefused meanwhile makes ReceiveData end the current
            // transfer.
            Discard();
            return;
        }
        resumedFrom = _bytesOnDisk;
        // Counting starts at the bytes already present, so progress carries on from there.
        // expected may become -1 here, which ReceiveContentLength can fill in.
        received = _bytesOnDisk;
        expected = total;
        Log::Info("NET: resuming {} at byte {}", filepath, resumedFrom);
        if (openPartial(true)) {
            _hasher =
                std::make_unique<StreamingSha256>(_partialPath, static_cast<uint64_t>(resumedFrom));
        }
        return;
    }
    // The whole file: what is on disk (another version, or no validator) starts over.
    resumedFrom = 0;
    received = 0;
    std::error_code ec;
    // The old tag goes before the file is truncated, so an interruption never leaves new bytes
    // beside the old version's tag.
    fs::remove(EtagPath(), ec);
    if (!openPartial(false)) {
        return;
    }
    _hasher = std::make_unique<StreamingSha256>();
    // The tag goes down before the first byte, so every partial file on disk has the tag of the
    // file its bytes came from.
    if (etag != nullptr && IsStrongEtag(*etag)) {
        std::ofstream(EtagPath(), std::ios::binary | std::ios::trunc) << *etag;
    }
}

void ToFileDownloadHandler::ReceiveContentLength(int64_t length) {
    if (resumedFrom > 0) {
        // For a resumed transfer the length covers only the remainder: 1000 bytes on disk and a
        // length of 500 make 1500. A total from Content-Range takes precedence.
        if (expected < 0 && length >= 0) expected = resumedFrom + length;
        return;
    }
    expected = length;
}

bool ToFileDownloadHandler::ReceiveData(const char* chunk, size_t length) {
    // An empty chunk also returns false and thereby stops the transfer.
    if (chunk == nullptr || length == 0 || _bRefused) {
        return false;
    }
    received += static_cast<int64_t>(length);
    if (canceled) {
        return true;  // counted, not written
    }
    if (fileStream == nullptr && !_bWriteFailed) {
        openPartial(false);  // a receiver used without headers (a plain sink)
    }
    // Feed keeps its own copy of the chunk, so the caller's buffer may be reused at once. Without
    // a hasher, as when no headers came, the bytes are only written.
    if (fileStream != nullptr && _hasher) {
        _hasher->Feed(chunk, length);
    }
    if (fileStream == nullptr || std::fwrite(chunk, 1, length, fileStream) != length) {
        // A full disk must fail the download, not report a truncated package as done.
        if (!_bWriteFailed) {
            Log::Error("NET: writing {} failed", _partialPath);
        }
        _bWriteFailed = true;
        return false;
    }
    return true;
}

float ToFileDownloadHandler::GetProgress() const {
    // Loaded once, so the zero test and the division use the same value. 750 of 1500 gives 0.5;
    // receiving more than announced is capped at 1.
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
        // Reset to null so that Finish, Cancel, Discard and the destructor can follow in turn
        // without closing the stream twice.
        fileStream = nullptr;
    }
}

bool ToFileDownloadHandler::Finish() {
    CompleteContent();
    if (_hasher) {
        // Waits for the hashing thread before the rename, since it may still have to open or read
        // the partial file under its old name.
        _sha256 = _hasher->Finish();
        _hasher.reset();
    }
    std::error_code ec;
    if (!fs::exists(_partialPath, ec)) {
        // An empty body writes nothing: the file is empty, not missing.
        std::ofstream(_partialPath, std::ios::binary | std::ios::trunc);
    }
    if (!dirPath.empty()) {
        fs::create_directories(dirPath, ec);
    }
    fs::rename(_partialPath, filepath, ec);
    if (ec) {
        Log::Error("NET: cannot move the download to {}: {}", filepath, ec.message());
        return false;
    }
    // The tag is removed only after the rename succeeded; a failed move leaves both files in place
    // for another attempt.
    fs::remove(EtagPath(), ec);
    return true;
}

void ToFileDownloadHandler::Cancel() {
    // From now on ReceiveHeaders returns early and ReceiveData only counts, so chunks still
    // arriving do not reopen and truncate the partial file.
    canceled = true;
    CompleteContent();
    Log::Debug("NET: download of {} stopped; {} bytes kept to resume", filepath, received);
}

void ToFileDownloadHandler::Discard() {
    CompleteContent();
    // Destroying the hasher joins its thread, so nothing is reading the partial file when it is
    // removed.
    _hasher.reset();
    std::error_code ec;
    fs::remove(_partialPath, ec);
    fs::remove(EtagPath(), ec);
    _bytesOnDisk = 0;
    _etagOnDisk.clear();
}

}  // namespace orvella
