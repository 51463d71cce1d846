// The built-in fallback face behind the bundled CJK font: the CJK face has the third-tone pinyin
// letters (ǎ ǐ ǒ ǔ ǚ ǜ …) only as empty outlines, so without the fallback every third-tone
// syllable showed blank ("qǐ é" read "q é").
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

constexpr int SIZE = 32;

// Every letter of the pinyin table that is not plain ASCII: the toned vowels, ü, ê and the
// combining tone marks.
std::u32string PinyinToneLetters() {
    const std::string path = Resources::FindFile("config/SpellData");
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::set<char32_t> letters;
    for (const StyledChar& c : ParseRichText(text.str(), TextStyle{}, false)) {
        if (c.code > 0x7F && !IsCjk(c.code)) {
            letters.insert(c.code);
        }
    }
    return {letters.begin(), letters.end()};
}

std::string Utf8(char32_t code) {
    std::string s;
    AppendUtf8(s, code);
    return s;
}

class FontFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        _font = Font::Default();
        ASSERT_NE(_font, nullptr) << "the bundled CJK font (fonts/default) is missing";
        ASSERT_EQ(_font->FaceCount(), 2)
            << "the built-in fallback font (fonts/fallback) is missing";
    }
    // Lays `text` out in one line and expects every character that is not a space to rasterise
    // to pixels with an advance.
    void ExpectEveryLetterInked(const std::string& text) {
        TextStyle style;
        style.size = SIZE;
        const auto chars = ParseRichText(text, style, false);
        TextLayoutSettings settings;
        settings.extents = {1e5f, 1000};
        const TextLayoutResult laid = LayoutText(chars, settings, *_font);
        ASSERT_EQ(laid.glyphs.size(), chars.size());
        for (std::size_t i = 0; i + 1 < laid.glyphs.size(); ++i) {
            EXPECT_EQ(laid.glyphs[i].pen.y, laid.glyphs[i + 1].pen.y) << "one baseline";
        }
        for (const LaidGlyph& g : laid.glyphs) {
            if (IsBlankCharacter(g.code)) {
                continue;
            }
            SCOPED_TRACE(Utf8(g.code));
            const RasterGlyph& rg = _font->Glyph(g.code, SIZE);
            EXPECT_GE(rg.slot.page, 0) << "no pixels";
            EXPECT_GT(rg.metrics.width, 0.0f);
            EXPECT_GT(rg.metrics.height, 0.0f);
        }
    }
    std::shared_ptr<Font> _font;
};

TEST_F(FontFallbackTest, TheCjkFaceAloneLeavesThirdTonesBlank) {
    // The fault the fallback mends, so the tests below show the fallback at work.
    const auto alone = Font::LoadFromFile(Resources::FindFile("fonts/default"));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->FaceCount(), 1);
    EXPECT_TRUE(alone->HasGlyph(U'ǐ'));
    EXPECT_EQ(alone->Glyph(U'ǐ', SIZE).slot.page, -1);
    EXPECT_GT(alone->Glyph(U'ǐ', SIZE).metrics.advance, 0.0f);
    // The fallback keeps the font's own line metrics: lines do not move.
    EXPECT_EQ(alone->LineHeight(SIZE), _font->LineHeight(SIZE));
    EXPECT_EQ(alone->Ascender(SIZE), _font->Ascender(SIZE));
}

TEST_F(FontFallbackTest, PinyinLettersAllDraw) {
    ExpectEveryLetterInked("qǐ é");
    const std::u32string letters = PinyinToneLetters();
    ASSERT_GE(letters.size(), 24u) << "the pinyin table has fewer tone letters than expected";
    std::string row;
    for (char32_t c : letters) {
        AppendUtf8(row, c);
    }
    ExpectEveryLetterInked(row);
}

TEST_F(FontFallbackTest, EachCharacterComesFromTheFirstFaceThatInksIt) {
    struct Case {
        char32_t code;
        int face;
    };
    const Case cases[] = {
        {U'q', 0},     {U'é', 0},   {U'字', 0},  // the CJK face draws these itself
        {U' ', 0},     {0x3000, 0},              // blank by nature: not a gap
        {U'ǐ', 1},     {U'ǚ', 1},   {U'ǘ', 1},   // empty outlines in the CJK face
        {0x030C, 1},                             // the combining caron it lacks
        {0x10FFFD, 0},                           // no face has it: the CJK face's missing box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        EXPECT_EQ(_font->FaceOf(c.code), c.face);
    }
    EXPECT_FALSE(_font->HasGlyph(0x10FFFD));
}

TEST_F(FontFallbackTest, FallbackLettersSitOnTheBaselineAtTheFontsSize) {
    // ǎ from the fallback beside à from the CJK face: same bowl on the same baseline, a similar
    // width, so the mixed line reads as one.
    const GlyphMetrics own = _font->Metrics(U'à', SIZE);
    const GlyphMetrics fallback = _font->Metrics(U'ǎ', SIZE);
    EXPECT_NEAR(fallback.bearingY - fallback.height, own.bearingY - own.height, 1.0f);
    EXPECT_NEAR(fallback.advance, own.advance, own.advance * 0.25f);
    // The accents differ between the faces, so the whole letter's height only roughly.
    EXPECT_NEAR(fallback.height, own.height, SIZE * 0.2f);
}

TEST_F(FontFallbackTest, AFallbackThatIsNoFontIsRefused) {
    const auto font = Font::LoadFromFile(Resources::FindFile("fonts/default"));
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->AddFallback(Resources::FindFile("config/SpellData")));
    EXPECT_FALSE(font->AddFallback("/nonexistent/font.ttf"));
    EXPECT_EQ(font->FaceCount(), 1);
    EXPECT_GT(font->Metrics(U'字', SIZE).advance, 0.0f);
}

}  // namespace
}  // namespace engine
