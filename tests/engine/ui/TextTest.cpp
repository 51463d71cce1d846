// Rich text markup, line breaking of Chinese and Latin text on the bundled CJK font, the line
// records of the last layout, alignment, and the Text component keeping its layout current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Turns the parsed characters back into UTF-8 without their styles, so they compare directly with
// the literals of a table.
std::string Visible(const std::vector<StyledChar>& chars) {
    std::string out;
    for (const StyledChar& c : chars) AppendUtf8(out, c.code);
    return out;
}

// Each probe picks one visible character and checks its style and its sourceIndex, which counts
// code points of the source with the markup included. In "<size=20>大</size>小" the opening tag
// takes 0 to 8, so 大 is 9. The closing tag takes 10 to 16, so 小 is 17.
TEST(RichText, Parsing) {
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), base(0, 0, 0, 1);
    struct Probe {
        std::size_t at;  // index among the visible characters
        float size;
        glm::vec4 color;
        std::uint32_t sourceIndex;
    };
    struct Case {
        const char* name;
        const char* text;
        const char* visible;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"plain", "恐龙", "恐龙", {{1, 14, base, 1}}},
        {"size", "<size=20>大</size>小", "大小", {{0, 20, base, 9}, {1, 14, base, 17}}},
        {"colour", "<color=#FF0000>红</color>", "红", {{0, 14, red, 15}}},
        {"nested, inner closes first",
         "<color=#FF0000>a<size=30>b</size>c</color>d",
         "abcd",
         {{0, 14, red, 15}, {1, 30, red, 25}, {2, 14, red, 33}, {3, 14, base, 42}}},
        {"colour with alpha and a name",
         "<color=#00FF0080>x</color><color=red>y</color>",
         "xy",
         {{0, 14, {0, 1, 0, 128 / 255.0f}, 17}, {1, 14, red, 37}}},
        {"unclosed styles to the end", "<color=#00FF00>绿色", "绿色", {{1, 14, green, 16}}},
        {"malformed size is literal text", "<size=abc>x", "<size=abc>x", {{10, 14, base, 10}}},
        {"closing what is not open is literal", "a</color>", "a</color>", {{1, 14, base, 1}}},
        {"a lone angle bracket", "1 < 2", "1 < 2", {{4, 14, base, 4}}},
        {"bold and italic nest with colour",
         "<b><color=#FF0000>粗</color></b>",
         "粗",
         {{0, 14, red, 18}}},
    };
    // The style passed in is what characters outside any tag get, and what returns once a tag
    // closes. That is why the probes expect size 14 and the base colour there.
    TextStyle style;
    style.size = 14;
    style.color = base;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chars = ParseRichText(c.text, style);
        EXPECT_EQ(Visible(chars), c.visible);
        // The stripping function must agree with the parser on which tags are markup, malformed
        // and unmatched ones included.
        EXPECT_EQ(StripRichText(c.text), c.visible);
        for (const Probe& p : c.probes) {
            // A fatal check, because the lines below index the vector with this position.
            ASSERT_LT(p.at, chars.size());
            EXPECT_FLOAT_EQ(chars[p.at].style.size, p.size) << "char " << p.at;
            EXPECT_NEAR(chars[p.at].style.color.r, p.color.r, 1e-3) << "char " << p.at;
            EXPECT_NEAR(chars[p.at].style.color.g, p.color.g, 1e-3) << "char " << p.at;
            EXPECT_NEAR(chars[p.at].style.color.a, p.color.a, 1e-3) << "char " << p.at;
            EXPECT_EQ(chars[p.at].sourceIndex, p.sourceIndex) << "char " << p.at;
        }
    }
    // Without rich text every tag is literal.
    EXPECT_EQ(Visible(ParseRichText("<b>x</b>", style, false)), "<b>x</b>");
}

// Measures the font first, so that the tests can state widths as a number of characters instead of
// fixed units. LineStarts keeps its whole result in _last, where a test can read more than the
// starts. Each call replaces it.
class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use _font without
    // checking it. _cjk is the advance of one ideograph at size 20, and the tests take it as the
    // width of the others too.
    void SetUp() override {
        _font = Font::Default();
        ASSERT_NE(_font, nullptr) << "the bundled CJK font (fonts/default) is missing";
        ASSERT_TRUE(_font->HasGlyph(U'恐'));
        _cjk = _font->Metrics(U'字', 20).advance;
        ASSERT_GT(_cjk, 0.0f);
    }
    // Line start indices (code points of the source) of `text` at size 20 in `width`.
    std::vector<int> LineStarts(const std::string& text, float width, bool avoid = false) {
        // The layout size must stay 20, since the widths passed in are built from advances
        // measured at 20. The height of 1000 leaves room for the few lines of these texts, so only
        // the width decides the breaks.
        TextStyle style;
        style.size = 20;
        const auto chars = ParseRichText(text, style);
        TextLayoutSettings s;
        s.extents = {width, 1000};
        s.bAvoidLeadingPunctuation = avoid;
        _last = LayoutText(chars, s, *_font);
        std::vector<int> starts;
        for (const UILineInfo& l : _last.lines) starts.push_back(l.startCharIdx);
        return starts;
    }
    std::shared_ptr<Font> _font;
    float _cjk = 0.0f;
    TextLayoutResult _last;
};

TEST_F(TextLayoutTest, ChineseWrapsBetweenAnyTwoCharactersWithLineRecords) {
    // Half a unit of slack keeps rounding from pushing out the fifth character, while a sixth
    // still can't fit.
    const float five = _cjk * 5 + 0.5f;
    struct Case {
        const char* name;
        std::string text;
        float width;
        bool avoid;
        std::vector<int> starts;
    };
    // Starts are source indices, so a line feed and tags use up numbers. In "一二\n三四五六七八" the feed
    // is 2, the second line starts at 3 and holds five characters, and the third starts at 8. In
    // the markup case the opening tag takes 0 to 14, so even the first line starts at 15. With
    // avoidance on, the comma at 5 may not lead, so the character at 4 moves down with it.
    const Case cases[] = {
        {"five per line", "一二三四五六七八九十十一", five, false, {0, 5, 10}},
        {"explicit line feed", "一二\n三四五六七八", five, false, {0, 3, 8}},
        {"markup counts in the indices",
         "<color=#FF0000>一二三</color>四五六七",
         five,
         false,
         {15, 28}},
        {"punctuation may lead a line by default", "一二三四五，六七", five, false, {0, 5}},
        {"avoiding it pulls the last character along", "一二三四五，六七", five, true, {0, 4}},
        {"an opening mark stays with what follows", "一二三四《五六》", five, true, {0, 4}},
        {"no wrapping without room limits", "一二三四五六七八九十", 1e6f, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineStarts(c.text, c.width, c.avoid), c.starts);
        // Lines stack downwards by their height.
        for (std::size_t i = 1; i < _last.lines.size(); ++i) {
            // topY falls from line to line because y grows upwards.
            EXPECT_NEAR(_last.lines[i].topY, _last.lines[i - 1].topY - _last.lines[i - 1].height,
                        1e-3);
        }
    }
}

TEST_F(TextLayoutTest, BigTextLaysOutAtItsSize) {
    // Past the largest raster size, metrics keep growing with the size.
    const float big = _font->Metrics(U'字', 2 * Font::MAX_PIXEL_SIZE).advance;
    // If the size were capped at the largest raster size, both calls would give the same advance
    // and the doubled value would not match.
    EXPECT_NEAR(big, 2.0f * _font->Metrics(U'字', Font::MAX_PIXEL_SIZE).advance, 0.5f);
    EXPECT_NEAR(_font->LineHeight(2 * Font::MAX_PIXEL_SIZE),
                2.0f * _font->LineHeight(Font::MAX_PIXEL_SIZE), 0.5f);
    EXPECT_GT(_font->Ascender(20), 0.0f);
}

// In "aaa aaa" the space at 3 stays with the first line, so the second starts at 4. Eight letters
// with room for three are cut into 3, 3 and 2. In the mixed case two of the letters would still
// fit, but the word moves down whole.
TEST_F(TextLayoutTest, LatinBreaksAtSpacesAndCutsLongWords) {
    const float space = _font->Metrics(U' ', 20).advance;
    const float a = _font->Metrics(U'a', 20).advance;
    // "aaa aaa": room for 5 letters breaks after the space.
    EXPECT_EQ(LineStarts("aaa aaa", a * 5 + space * 0.5f), (std::vector<int>{0, 4}));
    // A word longer than the line is cut where it no longer fits.
    EXPECT_EQ(LineStarts("aaaaaaaa", a * 3 + 0.5f), (std::vector<int>{0, 3, 6}));
    // Mixed: a Latin word stays whole next to Chinese.
    const auto starts = LineStarts("一二abcd", _cjk * 2 + a * 2);
    EXPECT_EQ(starts, (std::vector<int>{0, 2}));
}

// Four characters fit a line, so the text makes lines of 2, 4 and 4. The height has room for two,
// which leaves 2 + 4 = 6 visible characters; the line feed isn't counted.
TEST_F(TextLayoutTest, AlignmentAndTruncation) {
    TextStyle style;
    style.size = 20;
    const auto chars = ParseRichText("一二\n三四五六七八九十", style);
    TextLayoutSettings s;
    s.extents = {_cjk * 4 + 0.5f, 0};
    const float lineH = _font->LineHeight(20);
    s.extents.y = lineH * 2 + 1;  // two of three lines fit
    s.alignment = TextAnchor::UpperRight;
    const TextLayoutResult r = LayoutText(chars, s, *_font);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.visibleCharCount, 6);
    EXPECT_GT(r.preferredHeight, s.extents.y);  // it would like all three
    // Right-aligned: the short first line starts further right than the full second line.
    EXPECT_NEAR(r.glyphs[0].pen.x, s.extents.x - 2 * _cjk - 0.5f, 0.6f);
    // Glyph 2 is 三, the first of the second line, as the line feed has no glyph. The tolerance of
    // 0.6 takes in the half unit of slack in the width.
    EXPECT_NEAR(r.glyphs[2].pen.x, 0.5f, 0.6f);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(LayoutText(chars, s, *_font).lines.size(), 3u);
}

// No step is run after the rect or the text changes, so the line count must bring the layout up to
// date when it is asked for. At about 20 units a character, 40 characters need some eight lines at
// width 100 and far fewer at 400.
TEST(TextComponent, LayoutFollowsTextAndRectChanges) {
    HeadlessHarness h;
    SceneObject* canvas = uitest::MakeCanvas(h.GetScene(), "canvas");
    SceneObject* obj = uitest::MakeBox(h.GetScene(), "label", canvas, {0, 0}, {100, 400});
    Text* text = uitest::AddText(obj, uitest::ChineseText(40), 20);
    h.Step();
    const int narrow = text->LineCount();
    EXPECT_GT(narrow, 5);
    static_cast<RectTransform&>(obj->GetTransform()).SetSizeDelta({400, 400});
    EXPECT_LT(text->LineCount(), narrow);
    text->SetText("短");
    EXPECT_EQ(text->LineCount(), 1);
    EXPECT_FALSE(text->Mesh().empty());  // glyph quads for the renderer
    EXPECT_TRUE(text->Mesh().front().bGlyphs);
    // One character makes one quad, which has four vertices.
    EXPECT_EQ(text->Mesh().front().vertices.size(), 4u);
}

// The cut sequence must yield U+FFFD and leave the "a" before it intact. The size is checked only
// as at least 2, so the number of replacements for the broken tail is left open. Offsets are in
// bytes: two characters of three bytes give 6, and an index past the end gives the full length of
// 7.
TEST(Utf8, BrokenInputDecodesSafely) {
    const std::string broken = "a\xE4\xB8";  // a truncated three-byte sequence
    const std::u32string decoded = Utf8ToU32(broken);
    ASSERT_GE(decoded.size(), 2u);
    EXPECT_EQ(decoded[0], U'a');
    EXPECT_EQ(decoded[1], 0xFFFDu);
    EXPECT_EQ(Utf8Length("恐龙a"), 3u);
    EXPECT_EQ(Utf8ByteOffset("恐龙a", 2), 6u);
    EXPECT_EQ(Utf8ByteOffset("恐龙a", 9), 7u);
}

}  // namespace
}  // namespace engine
