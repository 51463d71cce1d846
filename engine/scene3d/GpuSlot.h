// GpuSlot: what the GPU side keeps per mesh or render texture. `handle` is its own id (0: not
// made yet), `uploadedVersion` the Version() it last uploaded, `owner` frees the GPU copy when
// the CPU object goes. Opaque to everyone but the GPU side.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

struct GpuSlot {
    std::uint64_t handle = 0;
    std::uint64_t uploadedVersion = 0;
    std::shared_ptr<void> owner;
};

}  // namespace engine
