// Tour files are read from the command line; a bad one must be refused, never crash the app.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/main/TourScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = orvella::ParseTourScript(text, &error);
    if (!script) {
        if (error.rfind("line ", 0) != 0) {
            std::abort();  // every refusal names its line
        }
        return 0;
    }
    int lastLine = 0;
    for (const orvella::TourStep& step : script->steps) {
        if (step.line <= lastLine || !std::isfinite(step.seconds) || step.seconds < 0.0 ||
            step.seconds > orvella::TOUR_MAX_SECONDS) {
            std::abort();
        }
        lastLine = step.line;
    }
    return 0;
}
