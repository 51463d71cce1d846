/*
 * Turns reply text into JSON and reads values from it, reporting bad input as null or nullopt.
 */
#include "src/net/ServerReply.h"

namespace orvella {

nlohmann::json ParseServerReply(std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    // The last argument turns exceptions off, so malformed text yields a discarded value for the
    // next check.
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return nullptr;
    }
    return parsed;
}

std::optional<std::string> JsonText(const nlohmann::json& value) {
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    // By default dump throws on invalid UTF-8; the replace handler substitutes a replacement
    // character.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const nlohmann::json* ReplyValue(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A key that is present with a null value also gives nothing, because JsonText maps null to
// nullopt.
std::optional<std::string> ReplyText(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = ReplyValue(object, key);
    return value != nullptr ? JsonText(*value) : std::nullopt;
}

}  // namespace orvella
