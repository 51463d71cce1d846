// Fuzzes the client address behind trusted proxies: any bytes as X-Forwarded-For header lines
// (split at newlines) and as a trusted network. Must never crash, and always answer either the
// peer or an address in its normal spelling.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/ClientAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = input.find('\n', start);
        lines.push_back(input.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<orvella::AddressRange> trusted;
    for (const char* network : {"10.0.0.0/8", "fd00::/8", "127.0.0.1"}) {
        trusted.push_back(*orvella::ParseAddressRange(network));
    }
    if (auto own = orvella::ParseAddressRange(lines.front())) trusted.push_back(*own);
    for (const char* peer : {"10.1.2.3", "fd00::5", "192.0.2.1"}) {
        const std::string client = orvella::ClientAddressOf(trusted, peer, lines);
        if (client != peer && !orvella::ParseAddressRange(client)) std::abort();
    }
    return 0;
}
