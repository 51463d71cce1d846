#include "src/account/NicknameRule.h"

namespace orvella {
namespace {

// Decodes one UTF-8 sequence at `i` into `cp` and moves past it; false for malformed, overlong
// or surrogate sequences.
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
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xc0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (b & 0x3f);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
        return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029;
}

bool IsSpace(char32_t cp) { return cp == U' ' || cp == U'\u3000' || cp == U'\u00a0'; }

bool IsForbiddenSign(char32_t cp) {
    return cp == U'/' || cp == U':' || cp == U'*' || cp == U'?' || cp == U'<' || cp == U'>' ||
           cp == U'|';
}

}  // namespace

NicknameProblem CheckNickname(std::string_view utf8) {
    std::size_t characters = 0;
    bool onlySpaces = true;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp) || IsControl(cp) || IsForbiddenSign(cp)) {
            return NicknameProblem::SpecialCharacter;
        }
        onlySpaces = onlySpaces && IsSpace(cp);
        ++characters;
    }
    if (onlySpaces) {
        return NicknameProblem::Empty;
    }
    if (characters > NICKNAME_MAX_CHARACTERS) {
        return NicknameProblem::TooLong;
    }
    return NicknameProblem::None;
}

const char* NicknameRefusal(NicknameProblem problem) {
    switch (problem) {
        case NicknameProblem::None:
            return "";
        case NicknameProblem::Empty:
            return "请输入昵称!";
        case NicknameProblem::SpecialCharacter:
            return "昵称内不能含有特殊符号!";
        case NicknameProblem::TooLong:
            return "昵称不能超过20个字!";
    }
    return "";
}

}  // namespace orvella
