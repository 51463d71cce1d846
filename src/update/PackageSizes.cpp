/*
 * Fetches package sizes from the server's version files, remembers them by folder path and writes
 * sizes as text. Askers for the same path queue in _waiting, and the one reply answers them all.
 */
#include "src/update/PackageSizes.h"

#include <cstdio>

#include "src/net/Constant.h"
#include "src/net/WebRequest.h"
#include "src/update/VersionFile.h"

namespace orvella {

std::optional<int64_t> PackageSizes::Known(const std::string& dirPath) const {
    auto it = _known.find(dirPath);
    if (it == _known.end()) return std::nullopt;
    return it->second;
}

void PackageSizes::Request(const std::string& dirPath, Answer answer) {
    if (auto size = Known(dirPath)) {
        // Runs the answer inside Request; callers must not count on it coming later.
        if (answer) answer(*size);
        return;
    }
    std::vector<Answer>& waiting = _waiting[dirPath];
    waiting.push_back(std::move(answer));
    if (waiting.size() > 1 || Constant::RES_SERVER_ADDRESS.empty()) {
        return;  // a fetch is on its way, or there is no server to ask yet
    }
    _web.DownloadOptionalText(Constant::RES_SERVER_ADDRESS + dirPath + "/version.txt",
                              [this, dirPath](WebRequest::OptionalText reply) {
                                  VersionFile version;
                                  if (reply.bFound) version = ParseVersionFile(reply.text);
                                  // A file that is missing or does not parse gives -1, which is
                                  // remembered like a real size, so that package is not fetched
                                  // again until Forget.
                                  const int64_t size = version.bValid ? version.sizeKB : -1;
                                  // A failed fetch is asked again by the next card.
                                  if (reply.bFound || reply.bMissing) _known[dirPath] = size;
                                  // The list is moved out and its entry erased before any answer
                                  // runs, so an answer may call Request for the same path.
                                  std::vector<Answer> answers = std::move(_waiting[dirPath]);
                                  _waiting.erase(dirPath);
                                  for (Answer& a : answers) {
                                      if (a) a(size);
                                  }
                              });
}

std::string FormatPackageSize(int64_t sizeKB) {
    if (sizeKB < 0) return {};
    if (sizeKB < 1024) return std::to_string(sizeKB) + " KB";
    const char* unit = "MB";
    double value = static_cast<double>(sizeKB) / 1024.0;
    // 1536 KB is 1.5 and stays "1.5 MB"; 2097152 KB is 2048 MB, is divided once more and becomes
    // "2.0 GB".
    if (value >= 1024.0) {
        value /= 1024.0;
        unit = "GB";
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, unit);
    return text;
}

}  // namespace orvella
