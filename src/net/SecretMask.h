// What the network layer's debug lines may show of a request or a reply. Every value that is a
// credential (token, login secret, SMS token, SMS code, scan link) or that identifies a person or
// a device (phone number, device id) is shown as "***"; the rest stays readable, so that a log
// still tells which request went out and what came back. Requests and replies go through the
// same key rule, so a key masked on one side is masked on the other.
#pragma once

#include <string>
#include <string_view>

#include "src/signing/RequestEncryption.h"

namespace orvella {

// What stands in for a masked value.
inline constexpr const char* MASKED_VALUE = "***";

// Whether a request field or reply key carries a secret. Keys are compared without regard to
// case; every key ending in "token" or "secret" counts. "code" is the SMS code in a request but
// the reply's status in a reply, so it is masked on the request side only.
enum class MessageSide { Request, Reply };
bool IsSecretKey(std::string_view key, MessageSide side);

// "SendData: key=value …" for a request's fields, secrets masked.
std::string MaskedRequestLine(const FieldMap& fields);

// "Reply: {…}" for a decoded reply: its JSON with every secret value masked at any depth, and a
// "data" that is a bare string (the SMS token of "code/sms") masked as well. Text that is not
// JSON is not shown at all, only its length: it may be a secret-bearing reply cut short.
std::string MaskedReplyLine(std::string_view text);

}  // namespace orvella
