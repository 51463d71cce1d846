// RequestEncryption turns the field map of a content-server request into the signed, encoded form
// body ("a=" + encoded parameter string) and turns an encoded reply back into JSON text. The
// server applies the same steps in reverse (see SignedRequest.h), so both sides link this one
// library.
//
// Scheme, in short:
//   E = the caller's fields + "w-appId" + "timestamp", every value percent-encoded (RFC 3986)
//   P = E's entries sorted by key, "key=value" joined with "&"
//   K = pick(md5(salt + timeStamp)),  ssig = pick(md5(P + K + salt + timeStamp))
//   body = "a=" + customBase64Encode(P with ssig in its sorted place)
// where pick takes the eight digest characters named by the pick table, and customBase64Encode is
// URL-safe Base64 without padding, its first `rotation` characters moved to the end.
//
// Threads: an instance is not shared between threads while Encrypt runs (it keeps the latest
// timestamp in `timeStamp`). The static helpers and the const overloads that take a timestamp are
// safe to call from any thread, which is what the server does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "src/signing/SigningSettings.h"

namespace orvella {

// Keys sort by character code ("appId" < "code" < ... < "w-appId"), as std::map<std::string> does.
using FieldMap = std::map<std::string, std::string>;

class RequestEncryption {
public:
    explicit RequestEncryption(SigningSettings settings = {});

    // Decimal text of the timestamp used by the latest Encrypt (empty before the first).
    std::string timeStamp;

    const SigningSettings& Settings() const { return _settings; }
    const std::string& wAppId() const { return _settings.wAppId; }

    // Adds "w-appId" and "timestamp" to `fields` (replacing earlier values, so a resend is signed
    // afresh) and answers the form body bytes "a=...".
    std::string Encrypt(FieldMap& fields);
    // The same at a given timestamp (milliseconds); for tests and for callers with their own clock.
    std::string Encrypt(FieldMap& fields, std::int64_t timestampMs);

    // The JSON text of an encoded reply body, or empty text when it does not decode.
    std::string Decrypt(std::string_view body) const;

    // --- Building blocks, each usable alone ---

    // Whole seconds since 1970-01-01 UTC rounded to the nearest second (halves to even), x 1000.
    static std::int64_t getTimeStamp();
    // The same rounding applied to a time in nanoseconds since the epoch.
    static std::int64_t RoundToSecondMs(std::int64_t nanosecondsSinceEpoch);

    // "k1=v1&k2=v2..." in key order, values as they are (no encoding here).
    static std::string getParamSrc(const FieldMap& fields);
    // 8-character signature of a parameter string, with `timeStamp` (the call in progress).
    std::string getSign(std::string_view paramSrc) const;
    // 8-character signature with an explicit timestamp text; thread-safe (the server's form).
    std::string getSign(std::string_view paramSrc, std::string_view timeStampText) const;
    // The pick table applied to a 32-character digest (empty when the digest is shorter).
    std::string Pick(std::string_view digest) const;

    // MD5 (RFC 1321) of the bytes, as 32 lower-case hex digits.
    static std::string GetMD5(std::string_view text);

    // URL-safe Base64 without padding, rotated left by the configured count.
    std::string customBase64Encode(std::string_view text) const;
    // Inverse of customBase64Encode; empty text for empty, too short or malformed input.
    std::string customBase64Decode(std::string_view text) const;

    // Standard Base64 (with padding) of the bytes; empty maps to empty.
    static std::string ToBase64String(std::string_view bytes);
    // Standard Base64 decoding; empty text when the input is empty or not valid Base64.
    static std::string DecodeBase64String(std::string_view base64);

private:
    SigningSettings _settings;
};

}  // namespace orvella
