/*
 * Reads typed values out of one JSON object and falls back to the caller's default when a value is
 * absent or unfit. The getters fetch through Value, which answers a shared null for an absent key,
 * so each has one test for "missing" before its type check. A failed check goes to Error, which
 * builds the dotted key, logs the problem and appends it to the list the section was given. Nested
 * sections receive that same list pointer, so problems found at any depth end up in one place.
 */
#include "src/config/ConfigSection.h"

#include <cmath>
#include <utility>

#include "engine/core/Log.h"

namespace orvella {
namespace {

// Value returns a reference, so the null it answers for a missing key has to outlive the call; a
// static object does.
const nlohmann::json& Null() {
    static const nlohmann::json null;
    return null;
}

// A short rendering of a bad value for the error text; long values are cut so that a wrong
// type in a big object does not flood the log.
std::string Shown(const nlohmann::json& value) {
    // Strings are dumped with their quotes, so the text "3" and the number 3 look different in an
    // error. The limit counts bytes of this dump, and a cut text is 63 bytes long with its dots.
    std::string text = value.dump();
    constexpr size_t LIMIT = 60;
    if (text.size() > LIMIT) {
        text = text.substr(0, LIMIT) + "...";
    }
    return text;
}

bool IsWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view prefix) {
        return url.size() > prefix.size() && url.substr(0, prefix.size()) == prefix;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

// An empty file becomes "configuration" and an empty key is left out, giving for example
// "configuration: tls: expected an object, got 5".
std::string ConfigError::ToString() const {
    std::string text = file.empty() ? std::string("configuration") : file;
    if (!key.empty()) {
        text += ": " + key;
    }
    return text + ": " + message;
}

// A non-object is stored as null here, so Value has a single case to test and never calls find on
// an array or a number.
ConfigSection::ConfigSection(const nlohmann::json* object, std::string file, std::string path,
                             std::vector<ConfigError>* errors)
    : _object(object != nullptr && object->is_object() ? object : nullptr),
      _file(std::move(file)),
      _path(std::move(path)),
      _errors(errors) {}

// The reference points into the document, or to the shared null. A key written as null in the file
// and a key that is absent look the same to callers, which is why Has answers false for both.
const nlohmann::json& ConfigSection::Value(std::string_view key) const {
    if (_object == nullptr) {
        return Null();
    }
    const auto it = _object->find(key);
    return it == _object->end() ? Null() : *it;
}

bool ConfigSection::Has(std::string_view key) const { return !Value(key).is_null(); }

// In section "signing" the key "rotation" gives "signing.rotation"; in the unnamed top section it
// stays "rotation". An empty key names the section itself.
std::string ConfigSection::KeyPath(std::string_view key) const {
    if (key.empty()) {
        return _path;
    }
    return _path.empty() ? std::string(key) : _path + "." + std::string(key);
}

void ConfigSection::Error(std::string_view key, std::string message) const {
    ConfigError error{_file, KeyPath(key), std::move(message)};
    // Logging comes before the push because the error is moved into the list.
    engine::Log::Error("CONFIG: {}", error.ToString());
    if (_errors != nullptr) {
        _errors->push_back(std::move(error));
    }
}

ConfigSection ConfigSection::Section(std::string_view key) const {
    const nlohmann::json& value = Value(key);
    if (!value.is_null() && !value.is_object()) {
        Error(key, "expected an object, got " + Shown(value));
        // The empty section keeps its dotted path and the error list, so its getters return their
        // fallbacks without further errors while a caller's own Error calls still name the right
        // key.
        return ConfigSection(nullptr, _file, KeyPath(key), _errors);
    }
    // A missing key passes the address of the shared null, which the constructor turns into an
    // empty section.
    return ConfigSection(&value, _file, KeyPath(key), _errors);
}

std::string ConfigSection::String(std::string_view key, std::string fallback) const {
    const nlohmann::json& value = Value(key);
    if (value.is_null()) {
        return fallback;
    }
    if (!value.is_string()) {
        Error(key, "expected a text, got " + Shown(value));
        return fallback;
    }
    return value.get<std::string>();
}

bool ConfigSection::Bool(std::string_view key, bool fallback) const {
    const nlohmann::json& value = Value(key);
    if (value.is_null()) {
        return fallback;
    }
    if (!value.is_boolean()) {
        Error(key, "expected true or false, got " + Shown(value));
        return fallback;
    }
    return value.get<bool>();
}

int64_t ConfigSection::Integer(std::string_view key, int64_t fallback, int64_t min,
                               int64_t max) const {
    const nlohmann::json& value = Value(key);
    if (value.is_null()) {
        return fallback;
    }
    const std::string expected =
        "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
    bool inRange = false;
    int64_t result = 0;
    // The unsigned test has to come first, because the library's is_number_integer is also true
    // for unsigned values. Reading 9223372036854775808 directly as int64_t would wrap to a
    // negative number; here it exceeds INT64_MAX and is refused before min and max are compared.
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        inRange = u <= static_cast<uint64_t>(INT64_MAX) && static_cast<int64_t>(u) >= min &&
                  static_cast<int64_t>(u) <= max;
        result = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
        result = value.get<int64_t>();
        inRange = result >= min && result <= max;
    }
    // Fractional numbers, 3.0 included, and non-numbers matched neither branch above, so inRange
    // is still false and they are reported like a value outside the limits.
    if (!inRange) {
        Error(key, expected + ", got " + Shown(value));
        return fallback;
    }
    return result;
}

double ConfigSection::Number(std::string_view key, double fallback) const {
    const nlohmann::json& value = Value(key);
    if (value.is_null()) {
        return fallback;
    }
    // Integers are accepted too: 3 reads as 3.0.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        Error(key, "expected a number, got " + Shown(value));
        return fallback;
    }
    return value.get<double>();
}

// The list is taken whole or not at all: ["a", 1] gives the fallback, not ["a"]. An empty array is
// valid and gives an empty list instead of the fallback.
std::vector<std::string> ConfigSection::StringList(std::string_view key,
                                                   std::vector<std::string> fallback) const {
    const nlohmann::json& value = Value(key);
    if (value.is_null()) {
        return fallback;
    }
    std::vector<std::string> result;
    bool valid = value.is_array();
    if (valid) {
        for (const auto& item : value) {
            if (!item.is_string()) {
                valid = false;
                break;
            }
            result.push_back(item.get<std::string>());
        }
    }
    if (!valid) {
        Error(key, "expected a list of texts, got " + Shown(value));
        return fallback;
    }
    return result;
}

std::string ConfigSection::Url(std::string_view key, std::string fallback, bool directory) const {
    const nlohmann::json& value = Value(key);
    if (value.is_null()) {
        return fallback;
    }
    if (!value.is_string() || !IsWebAddress(value.get<std::string>())) {
        Error(key, "expected an http:// or https:// address, got " + Shown(value));
        return fallback;
    }
    std::string url = value.get<std::string>();
    // back() needs a non-empty string, which the address check above has ensured. A value ending
    // in "/api" becomes "/api/"; the fallback is returned as passed, without this step.
    if (directory && url.back() != '/') {
        url += '/';
    }
    return url;
}

}  // namespace orvella
