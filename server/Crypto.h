// Hashes and random values for tokens, secrets, SMS codes and session ids.
#pragma once

#include <string>
#include <string_view>

namespace orvella {

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// `bytes` random bytes from the operating system's generator, as lower-case hex.
std::string RandomHex(std::size_t bytes);
// `count` random decimal digits, each uniform.
std::string RandomDigits(std::size_t count);
bool IsLowerHex(std::string_view text, std::size_t length);
// Comparison whose time does not depend on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace orvella
