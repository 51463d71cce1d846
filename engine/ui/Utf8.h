// UTF-8 helpers for text widgets. Invalid sequences decode as U+FFFD, one byte at a time, so a
// broken string still lays out and never reads past its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Decodes one code point at `pos` and advances `pos` past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
std::u32string Utf8ToU32(std::string_view text);
void AppendUtf8(std::string& out, char32_t code);
std::string U32ToUtf8(std::u32string_view text);
// Number of code points.
std::size_t Utf8Length(std::string_view text);
// Byte offset of code point `index` (the size of the text when past its end).
std::size_t Utf8ByteOffset(std::string_view text, std::size_t index);

}  // namespace engine
