// The address a request comes from, for the per-address SMS limit. Behind a load balancer every
// request arrives from the balancer, so all devices would share one budget; the operator names the
// proxies to believe (`trustedProxies`). For a request from one of them, the X-Forwarded-For
// header's rightmost hop that is not itself a trusted proxy is the client (hops further left are
// whatever the client wrote). With no trusted proxy (the default) the header is ignored, since any
// client can send it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

// An IPv4 or IPv6 address or network ("10.0.0.5", "10.0.0.0/8", "fd00::/8"). IPv4 is held as
// IPv4-mapped IPv6, so "::ffff:10.0.0.5" and "10.0.0.5" are the same address.
struct AddressRange {
    std::array<std::uint8_t, 16> bytes{};
    int prefixBits = 128;
};

// Nothing when the text is not an address or network in that form.
std::optional<AddressRange> ParseAddressRange(std::string_view text);

// The client's address as text ("203.0.113.7", "2001:db8::1"). `peer` is the socket's address,
// `forwardedFor` the X-Forwarded-For header values in the order they arrived.
std::string ClientAddressOf(const std::vector<AddressRange>& trustedProxies,
                            const std::string& peer, const std::vector<std::string>& forwardedFor);

}  // namespace orvella
