// Remembers signed requests until their timestamp leaves the acceptance window, so a request
// captured on the wire cannot be sent again. One server instance keeps them in memory; several
// instances sharing a database keep them in the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orvella {

class Store;

class ReplayGuard {
public:
    virtual ~ReplayGuard() = default;
    // True the first time `key` is offered before `expiresAt` (seconds); false for a replay.
    virtual bool FirstSeen(const std::string& key, std::int64_t expiresAt, std::int64_t now) = 0;
};

std::unique_ptr<ReplayGuard> MakeMemoryReplayGuard();
std::unique_ptr<ReplayGuard> MakeStoreReplayGuard(Store& store);

}  // namespace orvella
