/*
 * Turns marked-up text into a flat list of characters that each carry their finished style, and
 * reads the colour values used in that markup. The parser makes one pass over the UTF-8 bytes with
 * a current style and a stack of open tags: an opening tag saves the style and changes it, a
 * closing tag puts the saved one back. Whatever does not parse as a tag goes out as ordinary
 * characters. Stripping runs the same parser and keeps just the code points, so both agree on what
 * is markup.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "engine/ui/Utf8.h"

namespace engine {
namespace {

enum class TagKind { Size, Color, Bold, Italic };

// One entry per open tag. It keeps the whole style from before the tag, so closing needs no logic
// for the single property that changed.
struct OpenTag {
    TagKind kind;
    TextStyle previous;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number must fill the whole value: "24" passes, while "24px", "0" and "-3" fail. On failure
// out stays untouched.
bool parseSize(std::string_view v, float& out) {
    if (v.empty()) {
        return false;
    }
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // Written as !(value > 0) so that NaN, which from_chars can produce, is rejected too.
    if (ec != std::errc() || ptr != v.data() + v.size() || !(value > 0.0f)) {
        return false;
    }
    // A huge size would ask the font for enormous glyphs; content never needs more.
    out = std::min(value, 500.0f);
    return true;
}

// Removes one pair of matching quotes. A lone or mismatched quote stays, which makes the size or
// colour fail to parse.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

bool ParseColor(std::string_view text, glm::vec4& out) {
    text = unquote(text);
    if (!text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9)) {
        float ch[4] = {0, 0, 0, 1};
        // Each step reads the two digits after i, and i / 2 picks the channel. "#FF8000" gives
        // 255, 128 and 0, about (1, 0.502, 0). With seven characters the loop ends before ch[3],
        // so alpha keeps its 1.
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            const int hi = hexDigit(text[i + 1]);
            const int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                return false;
            }
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    static constexpr std::array<std::pair<std::string_view, glm::vec4>, 14> NAMED{{
        {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.647f, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"brown", {0.647f, 0.165f, 0.165f, 1}},
    }};
    // Names must match exactly, in lower case. A '#' text of another length, such as "#FFF", also
    // ends up here and fails.
    for (const auto& [name, c] : NAMED) {
        if (name == text) {
            out = c;
            return true;
        }
    }
    return false;
}

std::vector<StyledChar> ParseRichText(std::string_view s, const TextStyle& base, bool richText) {
    std::vector<StyledChar> out;
    out.reserve(s.size());
    std::vector<OpenTag> stack;
    TextStyle style = base;
    std::uint32_t index = 0;
    std::size_t pos = 0;

    // Appends the characters of a byte range in the current style. DecodeUtf8 moves from past the
    // character it reads, so the byte position is saved first.
    auto emitRange = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            const auto byte = static_cast<std::uint32_t>(from);
            const char32_t c = DecodeUtf8(s, from);
            out.push_back({c, index++, byte, style});
        }
    };

    while (pos < s.size()) {
        if (richText && s[pos] == '<') {
            // The first '>' ends the tag, even beyond another '<'. In "<a <b>x" the body is "a
            // <b", which fails; the rescan then finds "<b>" on its own.
            const std::size_t close = s.find('>', pos + 1);
            if (close != std::string_view::npos) {
                const std::string_view body = s.substr(pos + 1, close - pos - 1);
                bool handled = false;
                if (!body.empty() && body[0] == '/') {
                    const std::string_view name = body.substr(1);
                    TagKind kind{};
                    bool known = true;
                    if (name == "size")
                        kind = TagKind::Size;
                    else if (name == "color")
                        kind = TagKind::Color;
                    else if (name == "b")
                        kind = TagKind::Bold;
                    else if (name == "i")
                        kind = TagKind::Italic;
                    else
                        known = false;
                    // A closing tag works for the innermost open tag alone. In "<b><i>x</b>" the
                    // top entry is Italic, so "</b>" appears as text and both styles stay on.
                    if (known && !stack.empty() && stack.back().kind == kind) {
                        style = stack.back().previous;
                        stack.pop_back();
                        handled = true;
                    }
                } else {
                    const std::size_t eq = body.find('=');
                    const std::string_view name = body.substr(0, eq);
                    const std::string_view value =
                        eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
                    TextStyle next = style;
                    TagKind kind{};
                    if (name == "size" && eq != std::string_view::npos &&
                        parseSize(unquote(value), next.size)) {
                        kind = TagKind::Size;
                        handled = true;
                    } else if (name == "color" && eq != std::string_view::npos &&
                               ParseColor(value, next.color)) {
                        kind = TagKind::Color;
                        handled = true;
                    } else if (body == "b") {
                        kind = TagKind::Bold;
                        next.bold = true;
                        handled = true;
                    } else if (body == "i") {
                        kind = TagKind::Italic;
                        next.italic = true;
                        handled = true;
                    }
                    if (handled) {
                        stack.push_back({kind, style});
                        style = next;
                    }
                }
                // After a leading "<b>" the next character gets source index 3, so positions refer
                // to the marked-up text.
                if (handled) {
                    // Tags take up source positions but show nothing.
                    index += static_cast<std::uint32_t>(Utf8Length(s.substr(pos, close + 1 - pos)));
                    pos = close + 1;
                    continue;
                }
            }
            // Just the '<' goes out as text; what follows it is scanned again from the next byte.
            emitRange(pos, pos + 1);
            pos += 1;
            continue;
        }
        // Either markup is off or s[pos] is not '<', so next lies beyond pos and the loop
        // advances.
        std::size_t next = richText ? s.find('<', pos) : std::string_view::npos;
        if (next == std::string_view::npos) {
            next = s.size();
        }
        emitRange(pos, next);
        pos = next;
    }
    return out;
}

std::string StripRichText(std::string_view utf8) {
    std::string out;
    for (const StyledChar& c : ParseRichText(utf8, TextStyle{}, true)) {
        AppendUtf8(out, c.code);
    }
    return out;
}

}  // namespace engine
