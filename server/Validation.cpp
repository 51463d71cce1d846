#include "server/Validation.h"

#include "src/account/NicknameRule.h"

namespace orvella {
namespace {

// Decodes one UTF-8 sequence at `i`; false for malformed, overlong or surrogate sequences.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    if (b0 < 0x80) {
        cp = b0;
        extra = 0;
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
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xc0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3f);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
        return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

}  // namespace

std::size_t CodePointCount(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        if (!NextCodePoint(utf8, i, cp)) return 0;
        ++n;
    }
    return n;
}

bool IsCleanText(std::string_view text, std::size_t maxCodePoints) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        if (!NextCodePoint(text, i, cp)) return false;
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029) return false;
        if (++n > maxCodePoints) return false;
    }
    return true;
}

bool IsPhoneNumber(std::string_view text) { return IsDigits(text, 11) && text[0] == '1'; }

bool IsDigits(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsIntegerIn(std::string_view text, long min, long max) {
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= min && value <= max;
}

bool IsIdentifier(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool IsNickname(std::string_view text) { return CheckNickname(text) == NicknameProblem::None; }

}  // namespace orvella
