// Percent-encoding of URI data (RFC 3986), as the signed parameter string uses it: every byte
// outside A-Z a-z 0-9 - . _ ~ becomes "%" and two upper-case hex digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvella {

std::string PercentEncode(std::string_view bytes);

// The bytes behind a percent-encoded text; nothing when a "%" is not followed by two hex digits.
// "+" stays "+" (this is URI data, not a form).
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace orvella
