// Fuzzes the server's decoding of a signed form body and the reply decoder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/signing/SignedRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orvella::RequestEncryption ENCRYPTION;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)orvella::DecodeSignedRequest(ENCRYPTION, input);
    (void)orvella::DecodeSignedParameter(ENCRYPTION, input);
    (void)ENCRYPTION.Decrypt(input);
    (void)orvella::RequestEncryption::DecodeBase64String(input);
    return 0;
}
