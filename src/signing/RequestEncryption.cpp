/*
 * Signs a field map and packs it into a form body, and unpacks reply bodies. Encrypt
 * percent-encodes the values into a copy, signs the joined string, adds the signature to the copy
 * and sends the same join through Base64 and a rotation. Decrypt is the Base64 inverse alone and
 * checks no signature. The member timeStamp links Encrypt to the one-argument getSign, so it has
 * to be set before that call; the other helpers work from their arguments and the settings.
 */
#include "src/signing/RequestEncryption.h"

#include <chrono>
#include <utility>

#include <openssl/evp.h>

#include "src/signing/PercentEncoding.h"

namespace orvella {

RequestEncryption::RequestEncryption(SigningSettings settings) : _settings(std::move(settings)) {}

std::string RequestEncryption::Encrypt(FieldMap& fields) { return Encrypt(fields, getTimeStamp()); }

std::string RequestEncryption::Encrypt(FieldMap& fields, std::int64_t timestampMs) {
    // Both entries go into the caller's own map, which is therefore changed on return; the
    // signature goes only into the encoded copy.
    fields["w-appId"] = _settings.wAppId;
    // Set before getSign below, which reads this member. The text hashed and the text sent must be
    // equal, or the receiver computes another signature.
    timeStamp = std::to_string(timestampMs);
    fields["timestamp"] = timeStamp;

    // Encoding before joining keeps a separator inside a value apart from the real ones: "a&b"
    // becomes "a%26b". Keys are copied as they are.
    FieldMap encoded;
    for (const auto& [key, value] : fields) encoded.emplace(key, PercentEncode(value));
    // The right side is evaluated first, so the string is signed before the new "ssig" entry
    // exists; the second getParamSrc then includes it.
    encoded["ssig"] = getSign(getParamSrc(encoded));
    return "a=" + customBase64Encode(getParamSrc(encoded));
}

std::string RequestEncryption::Decrypt(std::string_view body) const {
    return customBase64Decode(body);
}

std::int64_t RequestEncryption::getTimeStamp() {
    // Wall-clock time, because another machine has to make sense of the value; a steady clock has
    // no shared epoch.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return RoundToSecondMs(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

std::int64_t RequestEncryption::RoundToSecondMs(std::int64_t ns) {
    constexpr std::int64_t NS_PER_S = 1'000'000'000;
    std::int64_t seconds = ns / NS_PER_S;
    std::int64_t rest = ns % NS_PER_S;
    // Division truncates toward zero, so -1,500,000,000 ns first gives second -1 and rest
    // -500,000,000; this step makes them -2 and 500,000,000.
    if (rest < 0) {  // floor division for times before the epoch
        rest += NS_PER_S;
        --seconds;
    }
    // An exact half goes to the even second: 2,500,000,000 ns gives 2000 and 3,500,000,000 ns
    // gives 4000. The test is "!= 0" because the remainder of a negative odd number is -1.
    if (rest > NS_PER_S / 2 || (rest == NS_PER_S / 2 && (seconds % 2) != 0)) ++seconds;
    return seconds * 1000;
}

std::string RequestEncryption::getParamSrc(const FieldMap& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // After the first entry the text holds at least "=", so being empty marks the first entry
        // reliably, even with an empty key.
        if (!out.empty()) out.push_back('&');
        out.append(key).push_back('=');
        out.append(value);
    }
    return out;
}

std::string RequestEncryption::getSign(std::string_view paramSrc) const {
    return getSign(paramSrc, timeStamp);
}

std::string RequestEncryption::getSign(std::string_view paramSrc,
                                       std::string_view timeStampText) const {
    std::string keyInput;
    keyInput.reserve(_settings.salt.size() + timeStampText.size());
    keyInput.append(_settings.salt).append(timeStampText);
    // The first hash depends on salt and time alone; its picked characters then go between the
    // parameters and that same salt and time text. The order of the appends is part of the result,
    // so signer and checker must share it.
    const std::string k = Pick(GetMD5(keyInput));

    std::string input;
    input.reserve(paramSrc.size() + k.size() + keyInput.size());
    input.append(paramSrc).append(k).append(keyInput);
    return Pick(GetMD5(input));
}

std::string RequestEncryption::Pick(std::string_view digest) const {
    if (digest.size() < 32) return {};
    std::string out;
    out.reserve(_settings.pickTable.size());
    for (int position : _settings.pickTable) {
        // The mask keeps the index within the 32 characters checked above even if the settings
        // were not validated: 33 & 31 is 1.
        out.push_back(digest[static_cast<std::size_t>(position) & 31]);
    }
    return out;
}

std::string RequestEncryption::GetMD5(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0xa7 becomes "a7".
        out.push_back(HEX[digest[i] >> 4]);
        out.push_back(HEX[digest[i] & 0x0f]);
    }
    return out;
}

std::string RequestEncryption::customBase64Encode(std::string_view text) const {
    std::string b64 = ToBase64String(text);
    while (!b64.empty() && b64.back() == '=') b64.pop_back();
    for (char& c : b64) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    // With rotation 3, "abcd" is "YWJjZA" after the padding is dropped and "jZAYWJ" after the
    // move.
    const auto r = static_cast<std::size_t>(_settings.rotation);
    if (b64.size() <= r) return b64;  // nothing to rotate past the end; decode refuses it anyway
    return b64.substr(r) + b64.substr(0, r);
}

std::string RequestEncryption::customBase64Decode(std::string_view text) const {
    const auto r = static_cast<std::size_t>(_settings.rotation);
    // At least r characters are needed, or the subtraction below would wrap around to a huge
    // index.
    if (text.empty() || text.size() < r) return {};
    std::string b64;
    b64.reserve(text.size() + 3);
    // The last r characters return to the front: "jZAYWJ" with rotation 3 gives "YWJjZA" again.
    b64.append(text.substr(text.size() - r)).append(text.substr(0, text.size() - r));
    for (char& c : b64) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '+' || c == '/' || c == '=')
            return {};  // not the URL-safe alphabet
    }
    // A single left-over character carries 6 bits, less than one byte. Two or three left over are
    // filled up with "==" or "=".
    if (b64.size() % 4 == 1) return {};  // no Base64 text has this length
    while (b64.size() % 4 != 0) b64.push_back('=');
    return DecodeBase64String(b64);
}

std::string RequestEncryption::ToBase64String(std::string_view bytes) {
    static constexpr char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form a 24-bit number cut into four 6-bit indexes: "abc" gives 24, 22, 9, 35,
        // which is "YWJj". The casts stop bytes above 0x7f from being sign-extended over their
        // neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.push_back(ALPHABET[(v >> 6) & 63]);
        out.push_back(ALPHABET[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // The missing low bits count as zero and "=" marks each missing byte, so "a" becomes "YQ==".
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.push_back(ALPHABET[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string RequestEncryption::DecodeBase64String(std::string_view base64) {
    // Empty text answers both empty input and a failure, so callers cannot tell the two apart.
    if (base64.empty() || base64.size() % 4 != 0) return {};
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::size_t padding = 0;
    if (base64.back() == '=') ++padding;
    if (base64.size() >= 2 && base64[base64.size() - 2] == '=') ++padding;
    std::string out;
    out.reserve(base64.size() / 4 * 3);
    for (std::size_t i = 0; i < base64.size(); i += 4) {
        const bool last = i + 4 == base64.size();
        int v[4];
        for (int j = 0; j < 4; ++j) {
            const char c = base64[i + j];
            // "=" stands for zero only at the very end; elsewhere value() answers -1 and the whole
            // text is refused, as with "YQ==YQ==".
            if (c == '=' && last && j >= 4 - static_cast<int>(padding)) {
                v[j] = 0;
            } else {
                v[j] = value(c);
                if (v[j] < 0) return {};
            }
        }
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>((n >> 16) & 0xff));
        // Bytes that exist only through padding are left out: "YQ==" yields the single byte "a".
        if (!last || padding < 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
        if (!last || padding < 1) out.push_back(static_cast<char>(n & 0xff));
    }
    return out;
}

}  // namespace orvella
