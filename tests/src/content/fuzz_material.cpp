// Fuzzes the material reader: the input is a material asset's JSON; "skin" names a texture of the
// bundle, every other name is absent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "src/content/MaterialJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    static engine::TexturePtr skin = std::make_shared<engine::Texture>();
    std::string_view json(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto material = orvella::ParseMaterialJson(
        json, "fuzz", [](std::string_view name) { return name == "skin" ? skin : nullptr; },
        &error);
    if (material) {
        for (const auto& [name, property] : material->Properties()) (void)property.floatValue;
        (void)material->RenderQueue();
    }
    return 0;
}
