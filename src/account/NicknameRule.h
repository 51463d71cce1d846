// The nickname rule the settings window checks before saving and orvella-server checks before
// storing: 1 to 20 characters (code points) of valid UTF-8, not only spaces, no control
// characters and none of / : * ? < > |. Each refusal names what is wrong, in the words the child's
// parent sees.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvella {

enum class NicknameProblem {
    None,
    Empty,             // nothing, or only spaces
    SpecialCharacter,  // one of / : * ? < > |, a control character, or text that is not UTF-8
    TooLong,           // more than NICKNAME_MAX_CHARACTERS characters
};

inline constexpr std::size_t NICKNAME_MAX_CHARACTERS = 20;

NicknameProblem CheckNickname(std::string_view utf8);

// The refusal shown for a problem; empty text for None.
const char* NicknameRefusal(NicknameProblem problem);

}  // namespace orvella
