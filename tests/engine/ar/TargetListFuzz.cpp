// Target lists come in downloaded AR packages: any bytes must read as a list or be refused with
// problems, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/ar/TargetList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ar::TargetList list =
        engine::ar::ParseTargetList(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& target : list.targets) {
        // What the reader lets through must hold what it promises.
        if (target.name.empty() || !(target.width > 0.0f) || !(target.height > 0.0f) ||
            !engine::ar::IsSafeImagePath(target.image))
            __builtin_trap();
    }
    return 0;
}
