// Fuzzes the server's configuration reader: any bytes as the JSON file. Reading must never
// throw or crash, whatever types the keys hold; a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "server/ServerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    std::string error;
    const auto config = orvella::ServerConfigFromJson(json, "/nonexistent/base", &error);
    if (!config && error.empty()) std::abort();
    if (config) {
        (void)config->SqliteFile();
        (void)config->SmsOutbox();
        (void)config->ResUrl();
    }
    return 0;
}
