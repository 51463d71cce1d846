#include "engine/jni/Utf16.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

using engine::jni::Utf16ToUtf8;
using engine::jni::Utf8ToUtf16;

TEST(Utf16, ChineseAndCharactersOutsideTheBmpRoundTrip) {
    const std::string text = "恐龙 🦖 a\0b 🪐"s;
    const std::u16string utf16 = Utf8ToUtf16(text);
    EXPECT_EQ(utf16, u"恐龙 🦖 a\0b 🪐"s);
    EXPECT_EQ(Utf16ToUtf8(utf16), text);
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"\xFF", u"\uFFFD"},                      // never a lead byte
        {"\xE6\x81", u"\uFFFD\uFFFD"},            // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate written as UTF-8 (modified UTF-8)
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8.size();
    }
    EXPECT_EQ(Utf16ToUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");  // lone high surrogate at the end
    EXPECT_EQ(Utf16ToUtf8(u"\xDE00z"), "\xEF\xBF\xBDz");  // lone low surrogate
}

}  // namespace
