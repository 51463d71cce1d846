// The reply codes of the content API. "1000" is success; the client gives "1003", "1038",
// "1039", "1041" and "8000" meanings of their own; every other refusal carries a `desc` that the
// app shows as it is. docs/server.md lists each code with the rule that produces it.
#pragma once

namespace orvella::reply {

inline constexpr const char* SUCCESS = "1000";
inline constexpr const char* BAD_REQUEST = "1001";      // not the signed form, or undecodable
inline constexpr const char* BAD_SIGNATURE = "1002";    // wrong app id or signature
inline constexpr const char* TOKEN_INVALID = "1003";    // missing, unknown or expired token
inline constexpr const char* STALE_TIMESTAMP = "1004";  // outside the acceptance window
inline constexpr const char* REPLAYED = "1005";         // the same signed request again
inline constexpr const char* MISSING_FIELD = "1006";
inline constexpr const char* INVALID_FIELD = "1007";
inline constexpr const char* BODY_TOO_LARGE = "1008";
inline constexpr const char* RATE_LIMITED = "1009";
inline constexpr const char* REGISTER_SUGGESTED = "1038";  // tourist login accepted
inline constexpr const char* SECRET_UNKNOWN = "1039";      // stored secret not (or no longer) known
inline constexpr const char* SMS_CODE_WRONG = "1040";
inline constexpr const char* SECRET_EXPIRED = "1041";  // stored secret unused for too long
inline constexpr const char* SMS_CODE_EXPIRED = "1042";
inline constexpr const char* SMS_CODE_EXHAUSTED = "1043";
inline constexpr const char* SCAN_PENDING = "1044";
inline constexpr const char* SCAN_EXPIRED = "1045";
inline constexpr const char* NO_ACTIVITY = "1046";
inline constexpr const char* SECRET_MALFORMED = "8000";  // the sent secret cannot be one of ours
inline constexpr const char* SERVER_ERROR = "9999";

}  // namespace orvella::reply
