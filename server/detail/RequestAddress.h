// The client address of an HTTP request, believing X-Forwarded-For from trusted proxies only
// (see ClientAddress.h).
#pragma once

#include <string>
#include <vector>

#include <httplib.h>

#include "server/ClientAddress.h"

namespace orvella::detail {

inline std::string ClientAddress(const std::vector<AddressRange>& trustedProxies,
                                 const httplib::Request& req) {
    std::vector<std::string> forwardedFor;
    if (!trustedProxies.empty()) {
        const std::size_t count = req.get_header_value_count("X-Forwarded-For");
        for (std::size_t i = 0; i < count; ++i) {
            forwardedFor.push_back(req.get_header_value("X-Forwarded-For", i));
        }
    }
    return ClientAddressOf(trustedProxies, req.remote_addr, forwardedFor);
}

}  // namespace orvella::detail
