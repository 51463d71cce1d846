// SlotReaper: the bookkeeping a GPU cache keeps in the `gpu` slots of CPU objects (meshes,
// render textures). A claimed slot holds the cache's serial in the upper half of its handle and
// an entry id in the lower half, and an owner whose deleter queues the entry id when the CPU
// object goes — from any thread; the cache takes the queue on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/scene3d/GpuSlot.h"

namespace engine::detail {

class SlotReaper {
public:
    SlotReaper() : _serial(NextSerial()), _shared(std::make_shared<Shared>()) {}

    bool Owns(const GpuSlot& slot) const {
        return slot.handle != 0 && (slot.handle >> 32) == _serial;
    }
    static uint32_t EntryOf(const GpuSlot& slot) {
        return static_cast<uint32_t>(slot.handle & 0xFFFFFFFFu);
    }
    // Points the slot at `entry`; `reap` false only marks it (no deleter: nothing to free).
    void Claim(GpuSlot& slot, uint32_t entry, bool reap = true) const {
        slot.handle = (static_cast<uint64_t>(_serial) << 32) | entry;
        if (!reap) {
            slot.owner.reset();
            return;
        }
        std::weak_ptr<Shared> weak = _shared;
        slot.owner = std::shared_ptr<void>(nullptr, [weak, entry](void*) {
            if (auto shared = weak.lock()) {
                std::lock_guard lock(shared->mutex);
                shared->dead.push_back(entry);
            }
        });
    }
    // Entries whose objects went since the last call.
    std::vector<uint32_t> TakeDead() {
        std::vector<uint32_t> dead;
        std::lock_guard lock(_shared->mutex);
        dead.swap(_shared->dead);
        return dead;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::vector<uint32_t> dead;
    };
    static uint32_t NextSerial() {
        static std::atomic<uint32_t> next{1};
        return next++;
    }

    const uint32_t _serial;
    std::shared_ptr<Shared> _shared;
};

}  // namespace engine::detail
