/*
 * Stateless checks that scan the text and stop at the first character that breaks the rule. The
 * UTF-8 ones step with NextCodePoint, which moves the index itself; digit and identifier checks
 * compare ASCII bytes, independent of locale.
 */
#include "server/Validation.h"

#include "src/account/NicknameRule.h"
#include "src/account/Utf8.h"

namespace orvella {

// Malformed UTF-8 gives 0, just as empty text does, so the count alone cannot tell the two apart.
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
        if (IsControlCharacter(cp)) return false;
        if (++n > maxCodePoints) return false;
    }
    return true;
}

// IsDigits must run first: its length check is what makes text[0] valid for empty input.
bool IsPhoneNumber(std::string_view text) { return IsDigits(text, 11) && text[0] == '1'; }

bool IsDigits(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsIntegerIn(std::string_view text, long min, long max) {
    // At most nine digits, so value peaks at 999999999 and fits even a 32-bit long; "0" passes,
    // "07" does not.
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
