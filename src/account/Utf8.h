// UTF-8 as the account rules read it: one code point at a time, refusing malformed, overlong and
// surrogate sequences, so the app and orvella-server agree on what counts as one character.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvella {

// Decodes the sequence at `i` into `cp` and moves `i` past it; false (and `i` unchanged) for a
// malformed, overlong, truncated or surrogate sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp);

// C0 and C1 controls and the Unicode line and paragraph separators.
bool IsControlCharacter(char32_t cp);

}  // namespace orvella
