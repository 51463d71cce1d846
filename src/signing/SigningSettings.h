// The constants of the request-signing scheme, shared by the app and orvella-server.
//
// The app and the server must hold the same four values, or every request is refused. They are
// configuration (orvella.json on the app side, the server's configuration file), never constants
// inside the code; the defaults below are the demo configuration's values so that a fresh
// checkout's app and server talk to each other out of the box. A real deployment sets its own
// values in both places.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace orvella {

struct SigningSettings {
    // The app's identifier at the server: 16 decimal digits, sent as "w-appId".
    std::string wAppId = "4829175036218457";
    // The signing secret: 16 printable ASCII characters, never sent and never logged.
    std::string salt = "q7#Lm2!vZp9@Xe4K";
    // Eight positions (0..31) into a 32-digit MD5 hex digest; a position may repeat.
    std::array<int, 8> pickTable = {3, 14, 1, 27, 9, 14, 22, 31};
    // Characters moved from the front of the encoded text to its end.
    int rotation = 3;
};

// Whether the values have the scheme's shapes (digits, printable ASCII, positions in range,
// 0 <= rotation <= 16). Returns an empty text when valid, else what is wrong (never the salt).
std::string ValidateSigningSettings(const SigningSettings& settings);

// Reads {"wAppId", "salt", "pickTable", "rotation"} from a JSON object; missing keys keep the
// defaults. Nothing when a present value has the wrong type or the result fails validation;
// `error` then says why (never echoing the salt).
std::optional<SigningSettings> SigningSettingsFromJson(const nlohmann::json& object,
                                                       std::string* error = nullptr);

}  // namespace orvella
