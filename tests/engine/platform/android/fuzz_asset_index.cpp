// The assets index takes any text: every entry it keeps is a plain relative path (no absolute
// path, no "." or ".." part, no empty part, no backslash or NUL), so none can leave the folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Assert.h"
#include "engine/platform/android/AssetMirror.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& entry : engine::android::ParseAssetIndex(text)) {
        ORVELLA_ASSERT(!entry.empty() && entry.front() != '/', "relative");
        ORVELLA_ASSERT(entry.find('\\') == std::string::npos, "no backslash");
        ORVELLA_ASSERT(entry.find('\0') == std::string::npos, "no NUL");
        ORVELLA_ASSERT(entry.find('\n') == std::string::npos, "one line");
        const std::string padded = "/" + entry + "/";
        ORVELLA_ASSERT(padded.find("/../") == std::string::npos, "no parent part");
        ORVELLA_ASSERT(padded.find("/./") == std::string::npos, "no dot part");
        ORVELLA_ASSERT(padded.find("//") == std::string::npos, "no empty part");
    }
    return 0;
}
