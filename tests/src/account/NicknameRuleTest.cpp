/*
 * Runs CheckNickname over a table of good and bad names and pins the refusal text NicknameRefusal
 * gives for the problem it finds. The two tests share no state and need no fixture.
 */
#include "src/account/NicknameRule.h"

#include <gtest/gtest.h>

#include <string>

namespace orvella {
namespace {

TEST(NicknameRule, Table) {
    using P = NicknameProblem;
    // The limit of 20 counts characters, not bytes: ten times 小明 passes, and one more 小 makes 21
    // and is TooLong. Names made of blanks alone count as Empty, and malformed UTF-8 falls under
    // SpecialCharacter.
    const struct {
        std::string name;
        P problem;
    } cases[] = {
        {"小明", P::None},
        {"Tom 2", P::None},
        {"小明小明小明小明小明小明小明小明小明小明", P::None},  // 20 characters, 60 bytes
        {std::string(20, 'x'), P::None},
        {"", P::Empty},
        {"  ", P::Empty},
        {"\xe3\x80\x80", P::Empty},  // an ideographic space only
        {"a/b", P::SpecialCharacter},
        {"小/明", P::SpecialCharacter},
        {"a:b", P::SpecialCharacter},
        {"a*b", P::SpecialCharacter},
        {"a?b", P::SpecialCharacter},
        {"<b>", P::SpecialCharacter},
        {"a|b", P::SpecialCharacter},
        {"tab\there", P::SpecialCharacter},
        {"\xc3\x28", P::SpecialCharacter},      // broken UTF-8
        {"\xed\xa0\x80", P::SpecialCharacter},  // a surrogate
        {"\xc0\xaf", P::SpecialCharacter},      // an overlong "/"
        {"\xe5\xb0", P::SpecialCharacter},      // cut off
        {std::string(21, 'x'), P::TooLong},
        {"小明小明小明小明小明小明小明小明小明小明小", P::TooLong},
        {std::string(21, 'x') + "/", P::SpecialCharacter},  // the sign is named first
    };
    // The streamed name tells which row failed, since the rows share one expectation.
    for (const auto& c : cases) {
        EXPECT_EQ(CheckNickname(c.name), c.problem) << c.name;
    }
}

// EXPECT_STREQ compares text, not pointers, and tells null from "", so None must give an empty
// string.
TEST(NicknameRule, EveryRefusalSaysWhatIsWrong) {
    EXPECT_STREQ(NicknameRefusal(NicknameProblem::None), "");
    EXPECT_STREQ(NicknameRefusal(NicknameProblem::Empty), "请输入昵称!");
    EXPECT_STREQ(NicknameRefusal(NicknameProblem::SpecialCharacter), "昵称内不能含有特殊符号!");
    EXPECT_STREQ(NicknameRefusal(NicknameProblem::TooLong), "昵称不能超过20个字!");
}

}  // namespace
}  // namespace orvella
