// Checks of the values clients send. Every check is on the decoded text and refuses rather than
// repairs: a refused value is answered with INVALID_FIELD and nothing is stored.
#pragma once

#include <string_view>

namespace orvella {

// Valid UTF-8 without control characters, at most `maxCodePoints` code points.
bool IsCleanText(std::string_view text, std::size_t maxCodePoints);
std::size_t CodePointCount(std::string_view utf8);

// 11 digits starting with "1" (a mainland mobile number, the only kind the app accepts).
bool IsPhoneNumber(std::string_view text);
// Exactly `count` decimal digits.
bool IsDigits(std::string_view text, std::size_t count);
// A decimal integer in [min, max] without sign, spaces or leading zeros (except "0").
bool IsIntegerIn(std::string_view text, long min, long max);
// 1-32 of A-Z a-z 0-9 _ - (course ids, analytics event ids up to 64).
bool IsIdentifier(std::string_view text, std::size_t maxLength = 32);
// A nickname as the app checks it too (src/account/NicknameRule.h).
bool IsNickname(std::string_view text);

}  // namespace orvella
