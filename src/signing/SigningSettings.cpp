/*
 * Reads the signing values from JSON and checks their shapes. SigningSettingsFromJson starts from
 * the defaults, overwrites the values whose keys are present and ends with
 * ValidateSigningSettings, so given and default values are checked as one set. A refusal returns
 * nothing, so no half-read settings reach the caller.
 */
#include "src/signing/SigningSettings.h"

#include <nlohmann/json.hpp>

namespace orvella {

std::string ValidateSigningSettings(const SigningSettings& settings) {
    if (settings.wAppId.size() != 16) return "wAppId must be 16 decimal digits";
    for (char c : settings.wAppId) {
        if (c < '0' || c > '9') return "wAppId must be 16 decimal digits";
    }
    if (settings.salt.size() != 16) return "salt must be 16 printable ASCII characters";
    for (char c : settings.salt) {
        // The range leaves out the space and control characters. Where char is signed, bytes from
        // 0x80 up are negative and fail the lower bound.
        if (c < 0x21 || c > 0x7e) return "salt must be 16 printable ASCII characters";
    }
    for (int position : settings.pickTable) {
        if (position < 0 || position > 31) return "pickTable positions must be 0..31";
    }
    if (settings.rotation < 0 || settings.rotation > 16) return "rotation must be 0..16";
    return {};
}

std::optional<SigningSettings> SigningSettingsFromJson(const nlohmann::json& object,
                                                       std::string* error) {
    // The reason is dropped when `error` is null; on success the caller's text is left untouched.
    auto fail = [&](std::string why) -> std::optional<SigningSettings> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!object.is_object()) return fail("signing settings must be a JSON object");
    SigningSettings settings;
    if (auto it = object.find("wAppId"); it != object.end()) {
        if (!it->is_string()) return fail("wAppId must be a string");
        settings.wAppId = it->get<std::string>();
    }
    if (auto it = object.find("salt"); it != object.end()) {
        if (!it->is_string()) return fail("salt must be a string");
        settings.salt = it->get<std::string>();
    }
    if (auto it = object.find("pickTable"); it != object.end()) {
        if (!it->is_array() || it->size() != settings.pickTable.size()) {
            return fail("pickTable must be an array of 8 integers");
        }
        for (std::size_t i = 0; i < settings.pickTable.size(); ++i) {
            const auto& v = (*it)[i];
            if (!v.is_number_integer()) return fail("pickTable must be an array of 8 integers");
            // The range is tested on the 64-bit number before narrowing; 4294967299 could
            // otherwise turn into 3 and pass.
            const auto n = v.get<std::int64_t>();
            if (n < 0 || n > 31) return fail("pickTable positions must be 0..31");
            settings.pickTable[i] = static_cast<int>(n);
        }
    }
    if (auto it = object.find("rotation"); it != object.end()) {
        if (!it->is_number_integer()) return fail("rotation must be an integer");
        const auto n = it->get<std::int64_t>();
        if (n < 0 || n > 16) return fail("rotation must be 0..16");
        settings.rotation = static_cast<int>(n);
    }
    // The length and characters of wAppId and salt are checked only here; the steps above look
    // just at their JSON type.
    if (auto why = ValidateSigningSettings(settings); !why.empty()) return fail(why);
    return settings;
}

}  // namespace orvella
