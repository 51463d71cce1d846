/*
 * Works out which client address a request came from when proxies may stand in between, and parses
 * the address ranges that say which proxies count. Addresses are held as 16 bytes, with IPv4 in
 * its IPv6-mapped form, so one comparison serves both families. ClientAddressOf starts at the peer
 * and walks the forwarded hops from last to first for as long as the address reached lies in the
 * given ranges.
 */
#include "server/ClientAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace orvella {
namespace {

using Address = std::array<std::uint8_t, 16>;

std::optional<Address> ParseAddress(const std::string& text) {
    Address out{};
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        // Ten zero bytes and then two of 0xff make the mapped form that IsMappedV4 looks for, so
        // an IPv4 address written either way gives the same 16 bytes.
        out[10] = out[11] = 0xff;
        std::memcpy(out.data() + 12, &v4, 4);
        return out;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(out.data(), &v6, 16);
        return out;
    }
    return std::nullopt;
}

bool IsMappedV4(const Address& a) {
    return std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
           a[10] == 0xff && a[11] == 0xff;
}

// One normal spelling per address, so that variants of one address share its budget.
std::string Format(const Address& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (IsMappedV4(a)) {
        ::inet_ntop(AF_INET, a.data() + 12, text, sizeof text);
    } else {
        ::inet_ntop(AF_INET6, a.data(), text, sizeof text);
    }
    return text;
}

bool Contains(const AddressRange& range, const Address& a) {
    // An IPv4 /12 is stored as 108 bits: 13 whole bytes are compared, then the top 4 bits of byte
    // 13 under the mask 0xf0.
    const int whole = range.prefixBits / 8, rest = range.prefixBits % 8;
    if (!std::equal(a.begin(), a.begin() + whole, range.bytes.begin())) return false;
    // Also keeps a 128-bit prefix from reading byte 16, one past the end of the array.
    if (rest == 0) return true;
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (a[static_cast<std::size_t>(whole)] & mask) ==
           (range.bytes[static_cast<std::size_t>(whole)] & mask);
}

bool Trusted(const std::vector<AddressRange>& proxies, const Address& a) {
    return std::any_of(proxies.begin(), proxies.end(),
                       [&](const AddressRange& r) { return Contains(r, a); });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A hop as proxies write it: an address, "[v6]" or "[v6]:port", or "v4:port".
std::optional<Address> ParseHop(std::string_view hop) {
    hop = Trim(hop);
    if (!hop.empty() && hop.front() == '[') {
        const auto close = hop.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        hop = hop.substr(1, close - 1);
    } else if (std::count(hop.begin(), hop.end(), ':') == 1) {
        // A bare IPv6 address has at least two colons, so it is not cut here.
        hop = hop.substr(0, hop.find(':'));
    }
    return ParseAddress(std::string(hop));
}

}  // namespace

std::optional<AddressRange> ParseAddressRange(std::string_view text) {
    const auto slash = text.find('/');
    const auto address = ParseAddress(std::string(text.substr(0, slash)));
    if (!address) return std::nullopt;
    AddressRange range;
    range.bytes = *address;
    if (slash == std::string_view::npos) return range;
    const std::string_view bits = text.substr(slash + 1);
    const int most = text.substr(0, slash).find(':') == std::string_view::npos ? 32 : 128;
    // Three digits at most keep std::stoi within range, and a sign or space is refused.
    if (bits.empty() || bits.size() > 3 ||
        !std::all_of(bits.begin(), bits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int prefix = std::stoi(std::string(bits));
    if (prefix > most) return std::nullopt;
    // IPv4 sits in the last 4 of the 16 bytes, so its prefix moves up by 96 bits: /24 becomes 120.
    range.prefixBits = prefix + (most == 32 ? 96 : 0);
    return range;
}

std::string ClientAddressOf(const std::vector<AddressRange>& trustedProxies,
                            const std::string& peer, const std::vector<std::string>& forwardedFor) {
    const auto from = ParseAddress(peer);
    // For a peer outside the ranges, forwardedFor is ignored and the peer text is returned as
    // given.
    if (!from || !Trusted(trustedProxies, *from)) return peer;
    std::vector<std::string_view> hops;
    for (const std::string& value : forwardedFor) {
        std::size_t start = 0;
        for (;;) {
            const auto comma = value.find(',', start);
            // At the last hop comma is npos and the count is huge, which substr clamps to the end
            // of the value.
            hops.push_back(std::string_view(value).substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    // From the nearest hop outwards; each trusted proxy vouches for the hop before it.
    Address known = *from;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        const auto address = ParseHop(*hop);
        // A hop that is no address: nothing further out can be believed; the last address a
        // trusted proxy named stands.
        if (!address) break;
        known = *address;
        // With hops x, c, p and only p in the ranges, known becomes p, then c, and the walk stops;
        // x is never read.
        if (!Trusted(trustedProxies, known)) break;
    }
    return Format(known);
}

}  // namespace orvella
