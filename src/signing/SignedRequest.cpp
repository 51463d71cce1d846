/*
 * Checks a signed form body and gives back its fields, or a status naming the step that refused
 * it. DecodeSignedRequest finds the "a" field; DecodeSignedParameter undoes the Base64, splits the
 * entries, recomputes the signature over the still encoded values and only then percent-decodes
 * them. The signature is computed with the request's own timestamp text, so the shared encryption
 * object is not changed. A refusal carries its status and no fields. EncodeReply covers the way
 * back, which is encoded but not signed.
 */
#include "src/signing/SignedRequest.h"

#include <charconv>

#include <openssl/crypto.h>

#include "src/signing/PercentEncoding.h"

namespace orvella {
namespace {

// Form decoding of one application/x-www-form-urlencoded value ("+" is a space there).
std::optional<std::string> FormDecode(std::string_view text) {
    // Plus signs are replaced before percent-decoding; in the other order a real plus, sent as
    // "%2B", would become a space too.
    std::string spaced(text);
    for (char& c : spaced) {
        if (c == '+') c = ' ';
    }
    return PercentDecode(spaced);
}

bool IsDecimal(std::string_view text) {
    // Eighteen digits fit into std::int64_t, so the later conversion cannot overflow.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

SignedRequest Fail(SignedRequestStatus status) {
    SignedRequest result;
    result.status = status;
    return result;
}

}  // namespace

const char* SignedRequestStatusName(SignedRequestStatus status) {
    switch (status) {
        case SignedRequestStatus::Ok:
            return "ok";
        case SignedRequestStatus::NotEncoded:
            return "not-encoded";
        case SignedRequestStatus::Malformed:
            return "malformed";
        case SignedRequestStatus::MissingSignature:
            return "missing-signature";
        case SignedRequestStatus::WrongAppId:
            return "wrong-app-id";
        case SignedRequestStatus::BadTimestamp:
            return "bad-timestamp";
        case SignedRequestStatus::WrongSignature:
            return "wrong-signature";
    }
    return "unknown";
}

SignedRequest DecodeSignedRequest(const RequestEncryption& encryption, std::string_view formBody) {
    std::optional<std::string> value;
    std::size_t start = 0;
    // With "<=" an empty body or one ending in "&" yields a last empty pair, which is skipped here
    // because its name is not "a".
    while (start <= formBody.size()) {
        std::size_t end = formBody.find('&', start);
        if (end == std::string_view::npos) end = formBody.size();
        const std::string_view pair = formBody.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        // Without "=" the name is the whole pair, so a bare "a" still reaches the check below and
        // is refused.
        const std::string_view name = pair.substr(0, eq);
        if (name == "a") {
            if (value || eq == std::string_view::npos) return Fail(SignedRequestStatus::NotEncoded);
            value = FormDecode(pair.substr(eq + 1));
            if (!value) return Fail(SignedRequestStatus::NotEncoded);
        }
        start = end + 1;
    }
    if (!value) return Fail(SignedRequestStatus::NotEncoded);
    return DecodeSignedParameter(encryption, *value);
}

SignedRequest DecodeSignedParameter(const RequestEncryption& encryption, std::string_view encoded) {
    const std::string paramSrc = encryption.customBase64Decode(encoded);
    if (paramSrc.empty()) return Fail(SignedRequestStatus::NotEncoded);

    // The values are percent-encoded, so "&" and "=" only ever separate.
    FieldMap encodedFields;
    std::size_t start = 0;
    // A trailing "&" is refused in this loop, since its empty pair has no "="; "k=" passes with an
    // empty value.
    while (start <= paramSrc.size()) {
        std::size_t end = paramSrc.find('&', start);
        if (end == std::string::npos) end = paramSrc.size();
        const std::string_view pair = std::string_view(paramSrc).substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0) return Fail(SignedRequestStatus::Malformed);
        std::string key(pair.substr(0, eq));
        // emplace keeps the first entry and answers false for a repeated key, so neither value
        // silently wins.
        if (!encodedFields.emplace(std::move(key), std::string(pair.substr(eq + 1))).second) {
            return Fail(SignedRequestStatus::Malformed);
        }
        start = end + 1;
    }

    const auto sig = encodedFields.find("ssig");
    const auto ts = encodedFields.find("timestamp");
    const auto app = encodedFields.find("w-appId");
    if (sig == encodedFields.end() || ts == encodedFields.end() || app == encodedFields.end()) {
        return Fail(SignedRequestStatus::MissingSignature);
    }
    // Compared while still encoded, which works because percent-encoding leaves digits unchanged;
    // the same holds for the timestamp below.
    if (app->second != encryption.wAppId()) return Fail(SignedRequestStatus::WrongAppId);
    if (!IsDecimal(ts->second)) return Fail(SignedRequestStatus::BadTimestamp);

    SignedRequest result;
    // Copied before the erase destroys it. The entry has to go because the sender signed without
    // it; the map then rebuilds the string in key order, whatever order the entries came in.
    result.signature = sig->second;
    encodedFields.erase(sig);
    const std::string expected =
        encryption.getSign(RequestEncryption::getParamSrc(encodedFields), ts->second);
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    if (result.signature.size() != expected.size() ||
        CRYPTO_memcmp(result.signature.data(), expected.data(), expected.size()) != 0) {
        return Fail(SignedRequestStatus::WrongSignature);
    }

    // Decoding waits until the signature matches, because decoding and encoding again need not
    // restore the signed bytes: "%2f" would return as "%2F".
    for (auto& [key, value] : encodedFields) {
        auto decoded = PercentDecode(value);
        if (!decoded) return Fail(SignedRequestStatus::Malformed);
        result.fields.emplace(key, std::move(*decoded));
    }
    const std::string& tsText = result.fields["timestamp"];
    // IsDecimal has already proved the text to be digits only, so the result of the conversion is
    // not examined.
    std::from_chars(tsText.data(), tsText.data() + tsText.size(), result.timestampMs);
    result.status = SignedRequestStatus::Ok;
    return result;
}

std::string EncodeReply(const RequestEncryption& encryption, std::string_view json) {
    return encryption.customBase64Encode(json);
}

}  // namespace orvella
