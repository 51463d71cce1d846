/*
 * Decodes UTF-8 by hand: the lead byte sets how many continuation bytes follow, and range checks
 * on the finished value refuse what the byte patterns alone let through.
 */
#include "src/account/Utf8.h"

namespace orvella {

// Needs `i` below s.size(), since the lead byte is read unchecked; `cp` may hold a partial value
// after a failure.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (b0 < 0x80) {
        cp = b0;
    } else if (b0 >= 0xc2 && b0 <= 0xdf) {
        cp = b0 & 0x1f;
        extra = 1;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        cp = b0 & 0x0f;
        extra = 2;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) {
        return false;
    }
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xc0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (b & 0x3f);
    }
    // E0 80 80 passes the byte checks but decodes to 0, below the three-byte minimum of 0x800.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
        return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

bool IsControlCharacter(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029;
}

}  // namespace orvella
