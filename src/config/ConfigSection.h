// Typed reading of one JSON object of orvella.json.
//
// Every getter takes the value to use when the key is missing (or null); a present value of the
// wrong type or outside its range is reported — file, dotted key, what was expected — and the
// fallback is used, so a broken setting never stops the app. Unknown keys are ignored, which
// lets an older build read a newer file.
//
// A section only points into the document it came from: keep the AppConfig alive while using it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvella {

struct ConfigError {
    std::string file;     // the configuration file ("" when read from text)
    std::string key;      // dotted key ("signing.rotation"); empty for the file as a whole
    std::string message;  // what is wrong, and what was expected

    // "orvella.json: signing.rotation: expected an integer from 0 to 16, got "3""
    std::string ToString() const;
};

class ConfigSection {
public:
    // `object` may be null or a non-object (then every key reads as missing). `errors` may be
    // null: errors are logged in any case.
    ConfigSection(const nlohmann::json* object, std::string file, std::string path,
                  std::vector<ConfigError>* errors);

    bool Has(std::string_view key) const;

    // A nested object; a missing key gives an empty section, a non-object value is an error.
    ConfigSection Section(std::string_view key) const;

    std::string String(std::string_view key, std::string fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    int64_t Integer(std::string_view key, int64_t fallback, int64_t min = INT64_MIN,
                    int64_t max = INT64_MAX) const;
    double Number(std::string_view key, double fallback) const;
    std::vector<std::string> StringList(std::string_view key,
                                        std::vector<std::string> fallback) const;

    // An http:// or https:// address; with `directory` set, a missing final "/" is added so that
    // paths can be appended.
    std::string Url(std::string_view key, std::string fallback, bool directory = false) const;

    // The raw value of a key, or null when missing.
    const nlohmann::json& Value(std::string_view key) const;

    // Reports a problem with a key found by the caller's own checks.
    void Error(std::string_view key, std::string message) const;

    // "section.key" as shown in errors.
    std::string KeyPath(std::string_view key) const;

    const std::string& File() const { return _file; }

private:
    const nlohmann::json* _object;
    std::string _file;
    std::string _path;
    std::vector<ConfigError>* _errors;
};

}  // namespace orvella
