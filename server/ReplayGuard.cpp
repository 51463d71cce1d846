/*
 * Answers whether a request key is new, either from process memory or by passing the question to a
 * Store. The memory guard hashes the key to a shard, so the same key meets the same mutex and two
 * threads cannot both be told it is new.
 */
#include "server/ReplayGuard.h"

#include <array>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "server/Store.h"

namespace orvella {
namespace {

class MemoryReplayGuard : public ReplayGuard {
public:
    bool FirstSeen(const std::string& key, std::int64_t expiresAt, std::int64_t now) override {
        Shard& shard = _shards[std::hash<std::string>{}(key) % _shards.size()];
        std::lock_guard lock(shard.mutex);
        // Counts calls, replays included; expired entries are swept out on every 4096th call to a
        // shard.
        if (++shard.insertsSincePrune >= 4096) {
            shard.insertsSincePrune = 0;
            std::erase_if(shard.seen, [now](const auto& entry) { return entry.second <= now; });
        }
        auto [it, inserted] = shard.seen.try_emplace(key, expiresAt);
        if (inserted) return true;
        // With expiry 1300, a repeat at 1299 is a replay and one at 1300 counts as new.
        if (it->second <= now) {  // an old entry of the same key: the window has moved on
            it->second = expiresAt;
            return true;
        }
        return false;
    }

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, std::int64_t> seen;
        int insertsSincePrune = 0;
    };
    std::array<Shard, 32> _shards;
};

class StoreReplayGuard : public ReplayGuard {
public:
    explicit StoreReplayGuard(Store& store) : _store(store) {}
    bool FirstSeen(const std::string& key, std::int64_t expiresAt, std::int64_t now) override {
        return _store.RememberRequest(key, expiresAt, now);
    }

private:
    // Held by reference: the store must outlive the guard.
    Store& _store;
};

}  // namespace

std::unique_ptr<ReplayGuard> MakeMemoryReplayGuard() {
    return std::make_unique<MemoryReplayGuard>();
}

std::unique_ptr<ReplayGuard> MakeStoreReplayGuard(Store& store) {
    return std::make_unique<StoreReplayGuard>(store);
}

}  // namespace orvella
