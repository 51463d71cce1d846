// Replies and decoded replies come from outside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/net/ServerReply.h"

// Parses arbitrary bytes and passes whatever comes out through the lookup functions. No result is
// checked: a run fails only by crashing, hanging or letting an exception escape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json reply = orvella::ParseServerReply(text);
    for (const char* key : {"code", "desc", "data"}) {
        (void)orvella::ReplyText(reply, key);
    }
    if (const nlohmann::json* value = orvella::ReplyValue(reply, "data")) {
        (void)orvella::JsonText(*value);
    }
    return 0;
}
