// Reading content-server replies: a JSON object with "code", "desc" and "data". Values are read
// through their text form (5 and "5" both read "5"); a missing key reads as absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvella {

// The reply object of a decoded text, or null when it is empty, not JSON or not an object.
nlohmann::json ParseServerReply(std::string_view text);

// The text form of a value: strings as they are, numbers and booleans as written in JSON,
// objects and arrays as their JSON text; nothing for null.
std::optional<std::string> JsonText(const nlohmann::json& value);

// The text form of object[key], or nothing when object is no object or lacks the key.
std::optional<std::string> ReplyText(const nlohmann::json& object, std::string_view key);

// object[key] when object is an object and has it, else nullptr.
const nlohmann::json* ReplyValue(const nlohmann::json& object, std::string_view key);

}  // namespace orvella
