// Rich text markup of UI texts: <size=N>…</size>, <color=#RRGGBB>…</color> (also #RRGGBBAA and
// the common colour names), <b>…</b> and <i>…</i>, nested in any order. A tag that is not one of
// these, is malformed or closes something that is not open is kept as literal text, so a stray
// '<' in content shows up instead of swallowing the rest of the line. Unclosed tags style the text
// to its end.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

struct TextStyle {
    float size = 14.0f;
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    bool bold = false;
    bool italic = false;
};

struct StyledChar {
    char32_t code = 0;
    // Position of the character in the source text (tags included): code point index and byte.
    std::uint32_t sourceIndex = 0;
    std::uint32_t sourceByte = 0;
    TextStyle style;
};

// With richText false every character is literal.
std::vector<StyledChar> ParseRichText(std::string_view utf8, const TextStyle& base,
                                      bool richText = true);

// "#RRGGBB", "#RRGGBBAA" or a name ("red", "white" …) → colour; false when unknown.
bool ParseColor(std::string_view text, glm::vec4& out);

// The text without its markup (what ParseRichText would show).
std::string StripRichText(std::string_view utf8);

}  // namespace engine
