#include "src/net/SecretMask.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace orvella {

namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Values that are never secret by name but identify a person or a device, or carry a session:
// phone numbers under every name the server and the hosts use, the device id (the tourist
// account is found by it alone), the user id that stands in for it on some channels, the scan
// login's link (its query is the session id), passwords.
constexpr std::array<std::string_view, 8> PERSONAL_KEYS = {
    "phonenumber", "phonenum", "phone", "mobile", "deviceid", "userid", "link", "password"};

void maskJson(nlohmann::json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (IsSecretKey(it.key(), MessageSide::Reply) && !it->is_null() &&
                !(it->is_string() && it->get_ref<const std::string&>().empty())) {
                *it = MASKED_VALUE;
            } else {
                maskJson(*it);
            }
        }
    } else if (value.is_array()) {
        for (nlohmann::json& item : value) {
            maskJson(item);
        }
    }
}

}  // namespace

bool IsSecretKey(std::string_view key, MessageSide side) {
    const std::string lower = lowerCase(key);
    if (endsWith(lower, "token") || endsWith(lower, "secret")) {
        return true;
    }
    if (side == MessageSide::Request && lower == "code") {
        return true;
    }
    return std::find(PERSONAL_KEYS.begin(), PERSONAL_KEYS.end(), lower) != PERSONAL_KEYS.end();
}

std::string MaskedRequestLine(const FieldMap& fields) {
    std::string line = "SendData:";
    for (const auto& [key, value] : fields) {
        const bool masked = !value.empty() && IsSecretKey(key, MessageSide::Request);
        line += " " + key + "=" + (masked ? std::string(MASKED_VALUE) : value);
    }
    return line;
}

std::string MaskedReplyLine(std::string_view text) {
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (reply.is_discarded()) {
        return fmt::format("Reply: {} bytes, not JSON", text.size());
    }
    maskJson(reply);
    if (reply.is_object()) {
        auto data = reply.find("data");
        if (data != reply.end() && data->is_string() &&
            !data->get_ref<const std::string&>().empty()) {
            *data = MASKED_VALUE;
        }
    }
    return "Reply: " + reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvella
