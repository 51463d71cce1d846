/*
 * Converts between UTF-8 bytes and code points. DecodeUtf8 is the one reader: conversion, counting
 * and offset lookup all step through the text with it, so they agree on where each code point
 * begins, even in broken text.
 */
#include "engine/ui/Utf8.h"

namespace engine {

// `pos` must be below the size of `s`, because the first byte is read unchecked; the loops in this
// file test that before each call. `pos` moves by at least one byte on every path, so those loops
// end.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(pos);
    int extra = 0;
    char32_t code = 0;
    if (c < 0x80) {
        ++pos;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        code = c & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        // A cut-off or broken sequence skips its lead byte alone, so the bytes after it get their
        // own chance: E2 82 41 gives U+FFFD, U+FFFD and then 'A'.
        if (pos + i >= s.size() || (byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    static constexpr char32_t MIN_FOR[4] = {0, 0x80, 0x800, 0x10000};
    // MIN_FOR is indexed by the number of continuation bytes. C1 81 decodes to 0x41, which is
    // below 0x80 for one such byte, so it is refused.
    if (code < MIN_FOR[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return code;
}

std::u32string Utf8ToU32(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back(DecodeUtf8(text, pos));
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string U32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        AppendUtf8(out, c);
    }
    return out;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) {
        DecodeUtf8(text, pos);
    }
    return n;
}

std::size_t Utf8ByteOffset(std::string_view text, std::size_t index) {
    std::size_t pos = 0;
    // For "éa", index 1 gives offset 2, since the first letter takes two bytes.
    for (std::size_t i = 0; i < index && pos < text.size(); ++i) {
        DecodeUtf8(text, pos);
    }
    return pos;
}

}  // namespace engine
