// Text between the engine (UTF-8) and Java (UTF-16). JNI's own "UTF" functions speak modified
// UTF-8, which writes characters outside the BMP (emoji) as two 3-byte surrogates and NUL as two
// bytes; passing our UTF-8 through them garbles emoji both ways. The bridge therefore crosses
// with UTF-16 (NewString / GetStringChars) and converts here.
//
// Both directions accept any input: an invalid UTF-8 sequence or a lone surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace engine::jni {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine::jni
