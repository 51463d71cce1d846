/*
 * Walks a nickname one code point at a time, stops at the first one that is unreadable or
 * forbidden, and judges emptiness and length only after the whole text has passed; the resulting
 * problem value then picks the message to show.
 */
#include "src/account/NicknameRule.h"

#include "src/account/Utf8.h"

namespace orvella {
namespace {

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
        if (!NextCodePoint(utf8, i, cp) || IsControlCharacter(cp) || IsForbiddenSign(cp)) {
            return NicknameProblem::SpecialCharacter;
        }
        onlySpaces = onlySpaces && IsSpace(cp);
        ++characters;
    }
    // Checked before the length, so 25 spaces give Empty rather than TooLong. Empty text also
    // lands here, because the loop body that could clear onlySpaces has not run.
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
