// The server's side of request signing: decode a form body "a=...", check its signature and give
// back the caller's fields. Stateless and thread-safe; the replay window (a signature seen before)
// is the server's concern because it needs shared storage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "src/signing/RequestEncryption.h"

namespace orvella {

enum class SignedRequestStatus {
    Ok,
    NotEncoded,        // no "a=" field, or its text is not the custom Base64
    Malformed,         // decoded, but not a "k=v&k=v" string with valid percent-encoding
    MissingSignature,  // no "ssig", "timestamp" or "w-appId"
    WrongAppId,        // "w-appId" is not ours
    BadTimestamp,      // "timestamp" is not a decimal millisecond count
    WrongSignature,    // "ssig" does not match (compared in constant time)
};

const char* SignedRequestStatusName(SignedRequestStatus status);

struct SignedRequest {
    SignedRequestStatus status = SignedRequestStatus::NotEncoded;
    // Decoded (percent-decoded) fields, including "w-appId" and "timestamp" but not "ssig".
    FieldMap fields;
    std::int64_t timestampMs = 0;
    // The signature as sent; the replay check keys on it.
    std::string signature;
};

// Reads the value of "a" from an application/x-www-form-urlencoded body (the encoded text uses
// only URL-safe characters, so no form decoding is needed but "+"/"%XX" are tolerated) and
// verifies it. Each key may appear once; a repeated key is Malformed.
SignedRequest DecodeSignedRequest(const RequestEncryption& encryption, std::string_view formBody);

// The same for the value of "a" already taken out of the form.
SignedRequest DecodeSignedParameter(const RequestEncryption& encryption, std::string_view encoded);

// The encoded reply body for a JSON text (what the client's Decrypt reads).
std::string EncodeReply(const RequestEncryption& encryption, std::string_view json);

}  // namespace orvella
