// Token hash -> (user id, expiry), remembered after the first lookup so that a busy device's
// requests skip the token query. Safe across instances: a token row never changes after it is
// written and only goes once it has expired, which the cache checks itself. Bounded: a full
// shard starts again empty.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvella::detail {

class TokenCache {
public:
    static constexpr std::size_t SHARDS = 32;
    static constexpr std::size_t PER_SHARD = 4096;

    // The user of an unexpired cached token.
    std::optional<std::int64_t> Find(const std::string& hash, std::int64_t now) {
        Shard& shard = For(hash);
        std::lock_guard lock(shard.mutex);
        auto it = shard.entries.find(hash);
        if (it == shard.entries.end()) return std::nullopt;
        if (it->second.second <= now) {
            shard.entries.erase(it);
            return std::nullopt;
        }
        return it->second.first;
    }

    void Remember(const std::string& hash, std::int64_t userId, std::int64_t expiresAt) {
        Shard& shard = For(hash);
        std::lock_guard lock(shard.mutex);
        if (shard.entries.size() >= PER_SHARD) shard.entries.clear();
        shard.entries[hash] = {userId, expiresAt};
    }

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> entries;
    };
    Shard& For(const std::string& hash) { return _shards[std::hash<std::string>{}(hash) % SHARDS]; }
    std::array<Shard, SHARDS> _shards;
};

}  // namespace orvella::detail
