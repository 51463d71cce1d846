/*
 * Breaks styled characters into lines and gives each shown glyph a pen position. LayoutText()
 * measures advances, splits the text into spans, measures each line, decides how many fit and then
 * places them from the top down. The later steps share the advances and spans of the earlier ones,
 * so their order matters. The character tests decide where a line may break. Coordinates have y
 * pointing up, with the origin at the rect's lower-left corner.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {
namespace {

// A newline is not a space here; the line breaker handles it on its own.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

int pixelSize(const TextStyle& s) { return static_cast<int>(std::lround(s.size)); }

// A half-open range of indices into the styled characters. After a trailing newline, begin equals
// the character count, so check it before indexing.
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;  // exclusive; a '\n' that ended the line is not inside
};

}  // namespace

// The quotes, ellipsis and dash on the last line also occur in Latin text, so a line may break
// beside them there too.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||    // radicals, CJK punctuation, kana, Han
           (c >= 0xAC00 && c <= 0xD7AF) ||    // Hangul
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||    // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF) ||  // extension planes
           c == 0x201C || c == 0x201D || c == 0x2018 || c == 0x2019 || c == 0x2026 || c == 0x2014;
}

bool IsClosingPunctuation(char32_t c) {
    static constexpr char32_t SET[] = {U'，', U'。', U'、', U'；', U'：', U'！', U'？', U'）',
                                       U'》', U'」', U'』', U'】', U'〉', U'”',  U'’',  U'…',
                                       U'·',  U'～', U'〕', U'｝', U'］', U',',  U'.',  U';',
                                       U':',  U'!',  U'?',  U')',  U']',  U'}',  U'%',  U'％'};
    return std::find(std::begin(SET), std::end(SET), c) != std::end(SET);
}

bool IsOpeningPunctuation(char32_t c) {
    static constexpr char32_t SET[] = {U'（', U'《', U'「', U'『', U'【', U'〈', U'“',
                                       U'‘',  U'〔', U'｛', U'［', U'(',  U'[',  U'{'};
    return std::find(std::begin(SET), std::end(SET), c) != std::end(SET);
}

// The order of the tests matters: the punctuation rule has to come before the CJK rule, which
// would otherwise allow the break. Between U'中' and U'。' the answer is false with avoidPunctuation
// and true without it. Two Latin letters never break, but a hyphen allows one after it.
static bool canBreakBetween(char32_t a, char32_t b, bool avoidPunctuation) {
    if (isSpace(b)) {
        return false;  // spaces stay with the line before them
    }
    if (avoidPunctuation && (IsClosingPunctuation(b) || IsOpeningPunctuation(a))) {
        return false;
    }
    if (isSpace(a) || a == U'-') {
        return true;
    }
    return IsCjk(a) || IsCjk(b);
}

TextLayoutResult LayoutText(std::span<const StyledChar> chars, const TextLayoutSettings& settings,
                            Font& font) {
    TextLayoutResult out;
    const std::size_t n = chars.size();
    // Line-ending characters keep an advance of zero. A tab is four spaces wide wherever it
    // stands, not a jump to a tab stop.
    std::vector<float> advance(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i].code;
        if (c == U'\n' || c == U'\r') {
            continue;
        }
        if (c == U'\t') {
            advance[i] = font.Metrics(U' ', pixelSize(chars[i].style)).advance * 4.0f;
            continue;
        }
        advance[i] = font.Metrics(c, pixelSize(chars[i].style)).advance;
    }

    // ---- break into lines ----
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    // The small margin keeps rounding from wrapping text in a rect exactly as wide as the text. A
    // negative width counts as zero.
    const float maxWidth = std::max(settings.extents.x, 0.0f) + 0.01f;
    std::vector<LineSpan> lines;
    std::size_t lineStart = 0;
    std::size_t lastBreak = 0;  // 0: none on this line
    float width = 0.0f;
    float naturalWidth = 0.0f;
    float naturalMax = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i].code;
        if (c == U'\n') {
            lines.push_back({lineStart, i});
            lineStart = i + 1;
            lastBreak = 0;
            width = 0.0f;
            naturalMax = std::max(naturalMax, naturalWidth);
            naturalWidth = 0.0f;
            continue;
        }
        // Summed without regard to wrapping and reset only at newlines, so preferredWidth does not
        // depend on the rect's width.
        naturalWidth += advance[i];
        // Requiring i > lineStart leaves at least one character on each wrapped line, so even a
        // zero width makes progress. Spaces may run past the edge without starting a new line.
        if (wrap && i > lineStart && !isSpace(c) && width + advance[i] > maxWidth) {
            if (lastBreak > lineStart) {
                lines.push_back({lineStart, lastBreak});
                width = 0.0f;
                // The characters after the break move to the new line, so their width is counted
                // again. With advances of 10 and a width of 50, "aaa bbb" overflows at the second
                // b: the first line keeps "aaa " and the new one starts with a width of 10 for the
                // first b.
                for (std::size_t k = lastBreak; k < i; ++k) {
                    width += advance[k];
                }
                lineStart = lastBreak;
            } else {
                // With no break point on the line, a long word is cut just before the character
                // that does not fit.
                lines.push_back({lineStart, i});
                lineStart = i;
                width = 0.0f;
            }
            lastBreak = 0;
        }
        width += advance[i];
        if (i + 1 < n && canBreakBetween(c, chars[i + 1].code, settings.bAvoidLeadingPunctuation)) {
            lastBreak = i + 1;
        }
    }
    // Always adds the last line, so empty input gives one empty line and a trailing newline gives
    // an empty line after it.
    lines.push_back({lineStart, n});
    naturalMax = std::max(naturalMax, naturalWidth);
    out.preferredWidth = naturalMax;

    // ---- line metrics ----
    struct LineMetrics {
        float width = 0.0f;
        float height = 0.0f;
        float ascender = 0.0f;
        float advanceY = 0.0f;
    };
    std::vector<LineMetrics> metrics(lines.size());
    float totalHeight = 0.0f;
    const float spacing = settings.lineSpacing;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const LineSpan& span = lines[l];
        LineMetrics& m = metrics[l];
        // An empty line takes the size of the character that ended it (or the first one).
        const std::size_t probe = span.begin < n ? span.begin : (n > 0 ? n - 1 : 0);
        // For "a\n" the second line begins at 2, past the end, so the probe falls back to the
        // newline at index 1. With no characters at all the height stays zero.
        if (span.begin == span.end && n > 0) {
            m.height = font.LineHeight(pixelSize(chars[probe].style));
            m.ascender = font.Ascender(pixelSize(chars[probe].style));
        }
        float w = 0.0f;
        float visibleW = 0.0f;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            const int px = pixelSize(chars[i].style);
            m.height = std::max(m.height, font.LineHeight(px));
            m.ascender = std::max(m.ascender, font.Ascender(px));
            w += advance[i];
            if (!isSpace(chars[i].code)) {
                visibleW = w;  // trailing spaces hang outside the line
            }
        }
        m.width = visibleW;
        m.advanceY = m.height * spacing;
        totalHeight += m.advanceY;
    }
    // Counts every line, including those that truncation drops below.
    out.preferredHeight = totalHeight;

    // ---- vertical fit ----
    std::size_t shown = lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        float h = 0.0f;
        shown = 0;
        for (const LineMetrics& m : metrics) {
            // A line's own height must fit, without the extra spacing after it. With height 20,
            // spacing 1.5 and 50 units of room, line two ends at 30 + 20 = 50 and is shown; line
            // three would end at 80, so it and all later lines are dropped.
            if (h + m.height > settings.extents.y + 0.5f) {
                break;
            }
            h += m.advanceY;
            ++shown;
        }
    }
    float blockHeight = 0.0f;
    for (std::size_t l = 0; l < shown; ++l) {
        blockHeight += metrics[l].advanceY;
    }
    const glm::vec2 frac = AnchorFraction(settings.alignment);
    // Fraction 1 puts the block's top at the rect's top, and 0 puts its bottom at the rect's
    // bottom. For a rect 100 high, a block of 40 and fraction 0.5, top is 50 + 20 = 70 and the
    // block spans 70 down to 30.
    float top = settings.extents.y * frac.y + blockHeight * (1.0f - frac.y);

    // ---- place ----
    out.glyphs.reserve(n);
    for (std::size_t l = 0; l < shown; ++l) {
        const LineSpan& span = lines[l];
        const LineMetrics& m = metrics[l];
        UILineInfo info;
        const std::size_t first = span.begin < n ? span.begin : n;
        if (first < n) {
            info.startCharIdx = static_cast<int>(chars[first].sourceIndex);
            // Both are positions in the source string, so they differ from the index in chars
            // where markup was removed.
            info.startByte = static_cast<int>(chars[first].sourceByte);
        } else if (n > 0) {
            // A line that starts past the end follows a final newline, which is one byte long, so
            // adding 1 is right for the byte position too.
            info.startCharIdx = static_cast<int>(chars[n - 1].sourceIndex + 1);
            info.startByte = static_cast<int>(chars[n - 1].sourceByte + 1);
        }
        info.height = m.advanceY;
        info.topY = top;
        out.lines.push_back(info);

        const float baseline = top - m.ascender;
        // Shares out the room left beside the visible width: 100 wide with a line of 60 and
        // fraction 0.5 starts at 20. A line wider than the rect gives a negative remainder, so a
        // centred one sticks out equally on both sides.
        float x = (settings.extents.x - m.width) * frac.x;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            LaidGlyph g;
            g.code = chars[i].code;
            g.pen = {x, baseline};
            g.style = chars[i].style;
            g.sourceIndex = chars[i].sourceIndex;
            // Clamped so that a line number beyond 16 bits stays at the maximum instead of
            // wrapping to a small one.
            g.line = static_cast<std::uint16_t>(std::min<std::size_t>(l, 0xFFFF));
            out.glyphs.push_back(g);
            x += advance[i];
        }
        top -= m.advanceY;
        // Spaces are counted and the newlines that end lines are not, since they lie outside the
        // spans.
        out.visibleCharCount += static_cast<int>(span.end - span.begin);
    }
    return out;
}

}  // namespace engine
