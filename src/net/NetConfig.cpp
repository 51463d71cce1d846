/*
 * Copies the known string settings out of a JSON section and checks the form of the pinned key,
 * stopping at the first error.
 */
#include "src/net/NetConfig.h"

#include <nlohmann/json.hpp>

namespace orvella {

std::optional<NetConfig> NetConfigFromJson(const nlohmann::json& section, std::string* error) {
    // Callers may pass a null error pointer if they do not need the reason.
    auto fail = [error](const std::string& why) -> std::optional<NetConfig> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    if (!section.is_object()) {
        return fail("the net section is not an object");
    }
    NetConfig config;
    struct Field {
        const char* key;
        std::string* target;
    };
    // The table pairs each key with its member, so a new string setting needs just one more entry.
    for (Field field :
         {Field{"apiBaseUrl", &config.apiBaseUrl}, Field{"testApiBaseUrl", &config.testApiBaseUrl},
          Field{"pageBaseUrl", &config.pageBaseUrl}, Field{"pubKey", &config.pubKey},
          Field{"caFile", &config.caFile}}) {
        auto it = section.find(field.key);
        if (it == section.end()) {
            continue;
        }
        if (!it->is_string()) {
            return fail(std::string(field.key) + " is not a string");
        }
        *field.target = it->get<std::string>();
    }
    // An empty key is accepted. Otherwise length and alphabet must both fit: 539 characters or a
    // single lower-case "a" refuse the whole section.
    if (!config.pubKey.empty()) {
        bool hex = config.pubKey.size() == 540;
        for (char c : config.pubKey) {
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        }
        if (!hex) {
            return fail("pubKey is not 540 upper-case hex characters");
        }
    }
    return config;
}

}  // namespace orvella
