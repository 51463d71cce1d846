// Text layout: places styled characters (from ParseRichText) into a rectangle — line breaking,
// alignment, line spacing, overflow — and records where each line starts.
//
// Line breaking: explicit '\n' always breaks. With horizontal wrapping, a line breaks after a
// space, after a hyphen, or between two characters when either is CJK (Han, kana, Hangul,
// full-width forms and CJK punctuation), as Chinese text has no spaces; a word longer than the
// line is cut where it no longer fits. Spaces at a break hang past the line end. With
// bAvoidLeadingPunctuation the layout also refuses breaks before closing punctuation (，。！？…)
// and after opening punctuation (“《（…), pulling the last character along; without it the layout
// breaks wherever the text overflows and leaves punctuation handling to the caller.
//
// Coordinates: the rectangle's bottom-left corner is (0, 0), y up; glyph positions are pen
// positions on the baseline. Sizes are in canvas units.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/RectMath.h"
#include "engine/ui/RichText.h"

namespace engine {

class Font;

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextLayoutSettings {
    glm::vec2 extents{100.0f, 100.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bAvoidLeadingPunctuation = false;
};

struct LaidGlyph {
    char32_t code = 0;
    glm::vec2 pen{0.0f};  // baseline pen position
    TextStyle style;
    std::uint32_t sourceIndex = 0;
    std::uint16_t line = 0;
};

// One laid-out line, as text fitting reads them.
struct UILineInfo {
    int startCharIdx = 0;  // code point index in the source text (tags count) of its first char
    int startByte = 0;     // the same as a byte offset into the UTF-8 source
    float height = 0.0f;   // line advance
    float topY = 0.0f;     // top edge in rect space (y up)
};

struct TextLayoutResult {
    std::vector<LaidGlyph> glyphs;
    std::vector<UILineInfo> lines;
    // The size the text wants without wrapping limits (widest line, sum of line heights).
    float preferredWidth = 0.0f;
    float preferredHeight = 0.0f;
    // Characters placed (the rest fell off a truncated bottom).
    int visibleCharCount = 0;
};

bool IsCjk(char32_t c);
bool IsClosingPunctuation(char32_t c);
bool IsOpeningPunctuation(char32_t c);

TextLayoutResult LayoutText(std::span<const StyledChar> chars, const TextLayoutSettings& settings,
                            Font& font);

}  // namespace engine
