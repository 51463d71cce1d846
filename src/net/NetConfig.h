// The network settings of orvella.json (section "net"): server base URLs, page URLs and the
// pinned server key. Values are configuration; the demo configuration points at the local
// reference server and pins its key.
//
//   "net": {
//     "apiBaseUrl": "https://127.0.0.1:8443/api/",
//     "testApiBaseUrl": "https://127.0.0.1:8444/api/",
//     "pageBaseUrl": "https://127.0.0.1:8443/pages/index.html",
//     "pubKey": "3082010A0282010100...",      (540 upper-case hex characters)
//     "caFile": ""                            (extra trust anchors, optional)
//   }
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace orvella {

struct NetConfig {
    std::string apiBaseUrl;
    std::string testApiBaseUrl;
    std::string pageBaseUrl;
    std::string pubKey;
    std::string caFile;
};

// Reads the section; missing keys stay empty. Nothing when a present value is not a string or
// the key is not 540 upper-case hex characters (the error says which).
std::optional<NetConfig> NetConfigFromJson(const nlohmann::json& section, std::string* error);

}  // namespace orvella
