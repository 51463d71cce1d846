// The checksum sidecar of a package zip: "<zip>.sha256" at the same relative path on the server,
// holding the zip's SHA-256 as 64 hexadecimal digits (orvella-pack writes lower case and no line
// end; a "sha256sum" line is accepted too). Older servers have none; then nothing is checked.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

inline constexpr const char* CHECKSUM_SUFFIX = ".sha256";

// The digest in lower case, or none when the text is not a sidecar.
std::optional<std::string> ParseChecksumSidecar(std::string_view text);

// The file's SHA-256 in lower-case hex; none when it cannot be read or `cancel` was raised.
// Any thread.
std::optional<std::string> FileSha256Hex(const std::string& path,
                                         const std::atomic<bool>* cancel = nullptr);

}  // namespace orvella
