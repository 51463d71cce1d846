// Templates arrive in downloaded bundles: any bytes must parse, build and write back without a
// crash, an exception or a hang. The UI components are registered so their field readers run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/ui/UiRegistration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Log::SetConsoleEnabled(false);
        engine::RegisterUiComponentsOnce();
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tpl = engine::Template::Parse(text, "fuzz/input");
    if (tpl) {
        auto tree = tpl->Instantiate();
        if (tree) {
            (void)engine::Template::Serialize(*tree).dump();
        }
    }
    return 0;
}
