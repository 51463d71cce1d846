/*
 * Turns a JSON settings file into typed settings, falling back to defaults and collecting messages
 * instead of failing. Start-up finds the file, reads and parses it, fills the sections, applies
 * the path overrides and then makes the result current. Section readers point into the
 * configuration's own document and error list, so a configuration must stay in place while they
 * are in use. For that reason each one made current is kept on the heap until exit, and the newest
 * is the one handed out.
 */
#include "src/config/AppConfig.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/InstallLayout.h"
#include "engine/core/Log.h"
#include "src/config/ConfigPath.h"

namespace orvella {
namespace {

// An empty text passes, so a caller for whom empty has its own meaning must test that first.
bool IsHex(std::string_view text) {
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// An absent or empty id is returned as empty without an error. Anything else must match exactly:
// "0123abcdef" passes, while "0123ABCDEF" is reported and becomes empty.
std::string ReadCrashAppId(const ConfigSection& sdk, std::string_view key) {
    std::string id = sdk.String(key, {});
    if (id.empty()) {
        return id;
    }
    if (id.size() != 10 || id.find_first_not_of("0123456789abcdef") != std::string::npos) {
        sdk.Error(key, "expected 10 lower-case hexadecimal characters");
        return {};
    }
    return id;
}

// Every configuration ever made current stays alive until exit: sections handed out earlier may
// still point into it. Start-up sets one; tests a few.
std::vector<std::unique_ptr<AppConfig>>& CurrentSlots() {
    // Holding pointers keeps each configuration at a fixed address when the vector grows; stored
    // by value, they would move and leave earlier references dangling.
    static std::vector<std::unique_ptr<AppConfig>> slots;
    return slots;
}

}  // namespace

// Does not throw on bad JSON: the result then holds the default settings and one error saying why.
AppConfig AppConfig::FromText(std::string_view text, std::string fileName) {
    AppConfig config;
    config._file = std::move(fileName);
    // Parsed with exceptions for the error's position in the message; syntax errors and numbers
    // beyond a double (out_of_range) are both caught here and never leave the reader.
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        ConfigSection(nullptr, config._file, {}, &config._errors)
            .Error({}, "not valid JSON (" + std::string(e.what()) + ")");
        return config;
    }
    // Valid JSON such as [1, 2] or 5 parses but has no named sections, so it is turned away here.
    if (!document.is_object()) {
        ConfigSection(nullptr, config._file, {}, &config._errors)
            .Error({}, "expected a JSON object at the top level");
        return config;
    }
    // Stored before the sections are read, because ReadSections looks everything up in _document.
    config._document = std::move(document);
    config.ReadSections();
    return config;
}

AppConfig AppConfig::FromFile(const std::string& path, bool mustExist) {
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be queried counts as missing.
    if (!std::filesystem::exists(path, ec)) {
        AppConfig config;
        config._file = path;
        if (mustExist) {
            ConfigSection(nullptr, path, {}, &config._errors)
                .Error({}, "file not found; using the default settings");
        } else {
            engine::Log::Info("CONFIG: no {}, using the default settings", path);
            // A file nobody asked for by name may be absent without an error, and the cleared name
            // shows that the settings came from no file.
            config._file.clear();
        }
        return config;
    }
    // A folder at this path exists too, so it needs its own message.
    if (!std::filesystem::is_regular_file(path, ec)) {
        AppConfig config;
        config._file = path;
        ConfigSection(nullptr, path, {}, &config._errors)
            .Error({}, "is not a file; using the default settings");
        return config;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open sets the fail bit without end of file and ends here. An empty file gets
    // through and is then reported by the parser as invalid JSON.
    if (!in.good() && !in.eof()) {
        AppConfig config;
        config._file = path;
        ConfigSection(nullptr, path, {}, &config._errors)
            .Error({}, "could not be read; using the default settings");
        return config;
    }
    AppConfig config = FromText(text.str(), path);
    engine::Log::Info("CONFIG: read {} ({} error(s))", path, config._errors.size());
    return config;
}

// The returned section refers to this object's document and error list: it must not outlive the
// configuration or be used after the configuration is moved.
ConfigSection AppConfig::Section(std::string_view name) const {
    return ConfigSection(&_document, _file, {}, &_errors).Section(name);
}

// Mostly passes a setting's present value as the fallback, so a key left out keeps its default.
// Needs _document to be an object already.
void AppConfig::ReadSections() {
    const ConfigSection serverSection = Section("server");
    server.apiBaseUrl = serverSection.Url("apiBaseUrl", server.apiBaseUrl, true);
    server.testApiBaseUrl = serverSection.Url("testApiBaseUrl", server.testApiBaseUrl, true);

    const ConfigSection pageSection = Section("pages");
    pages.termsOfUseUrl = pageSection.Url("termsOfUse", pages.termsOfUseUrl);
    pages.privacyPolicyUrl = pageSection.Url("privacyPolicy", pages.privacyPolicyUrl);

    const ConfigSection signingSection = Section("signing");
    // The conditional yields a temporary copy, not a reference into the document; binding it to a
    // const reference keeps it alive to the end of the if statement.
    if (const nlohmann::json& raw =
            _document.contains("signing") ? _document["signing"] : nlohmann::json();
        raw.is_object()) {
        std::string why;
        if (auto parsed = SigningSettingsFromJson(raw, &why)) {
            signing = *parsed;
        } else {
            // The reason never quotes the salt, so it is safe to log.
            signingSection.Error({}, why + "; using the default signing constants");
        }
    }

    const ConfigSection tlsSection = Section("tls");
    std::string key = tlsSection.String("pinnedServerKey", {});
    // Two digits make one byte, so "abc" is refused for its odd length although each character is
    // hexadecimal. An empty key is no error.
    if (!key.empty() && (!IsHex(key) || key.size() % 2 != 0)) {
        tlsSection.Error("pinnedServerKey",
                         "expected the key's DER encoding as hexadecimal (540 characters for "
                         "a 2048-bit RSA key); pinning is off");
        key.clear();
    }
    // One letter case is stored, so the spelling used in the file makes no difference to later
    // comparisons.
    tls.pinnedServerKey = Upper(std::move(key));
    tls.allowLoopbackHttp = tlsSection.Bool("allowLoopbackHttp", tls.allowLoopbackHttp);

    const ConfigSection sdkSection = Section("sdk");
    sdk.crashReporterAndroidAppId = ReadCrashAppId(sdkSection, "crashReporterAndroidAppId");
    sdk.crashReporterIosAppId = ReadCrashAppId(sdkSection, "crashReporterIosAppId");
    sdk.analyticsAppKey = sdkSection.String("analyticsAppKey", sdk.analyticsAppKey);
    sdk.voiceSkillId = sdkSection.String("voiceSkillId", sdk.voiceSkillId);

    const ConfigSection channelSection = Section("channel");
    const nlohmann::json& signal = channelSection.Value("signal");
    // A missing or null signal keeps the default silently. A number or an unknown name leaves
    // parsed empty and is reported with its JSON text, so 5 shows as 5 and a string appears in
    // quotes.
    if (!signal.is_null()) {
        std::optional<SignalType> parsed;
        if (signal.is_string()) {
            parsed = SignalTypeFromName(signal.get<std::string>());
        }
        if (parsed) {
            channel.signal = *parsed;
        } else {
            channelSection.Error("signal",
                                 "expected a channel name such as \"tarv\" or "
                                 "\"apple\", got " +
                                     signal.dump());
        }
    }
    channel.remoteControl = channelSection.Bool("remoteControl", channel.remoteControl);
    channel.watchMode = channelSection.Bool("watchMode", channel.watchMode);
    channel.debugMode = channelSection.Bool("debugMode", channel.debugMode);
    channel.userSystem = channelSection.Bool("userSystem", channel.userSystem);
    channel.testServer = channelSection.Bool("testServer", channel.testServer);

    const ConfigSection pathSection = Section("paths");
    paths.persistentDataPath = pathSection.String("persistentData", paths.persistentDataPath);
    paths.streamingAssetsPath = pathSection.String("streamingAssets", paths.streamingAssetsPath);
}

// Before anything is made current this gives built-in defaults, so callers need no null check. A
// reference taken earlier stays valid after a later SetCurrent but keeps showing the older
// settings.
const AppConfig& AppConfig::Current() {
    static const AppConfig defaults;
    const auto& slots = CurrentSlots();
    return slots.empty() ? defaults : *slots.back();
}

// The search uses the data path in force before the file is read, so a persistentData override
// cannot change where the file itself is looked for.
const AppConfig& AppConfig::LoadAtStartUp(int argc, const char* const* argv, const char* envValue) {
    std::vector<std::string> xdgFiles = XdgConfigFiles(
        std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), std::getenv("XDG_CONFIG_DIRS"));
    // Last, the default configuration an installed package ships.
    if (const auto installed = engine::InstalledDataFolder()) {
        xdgFiles.push_back((*installed / CONFIG_FILE_NAME).string());
    }
    const ConfigLocation location =
        FindConfigFile(argc, argv, envValue, engine::Application::PersistentDataPath(), xdgFiles);
    // A location marked as named must exist, so its absence becomes an error; otherwise the
    // defaults apply quietly.
    AppConfig config = FromFile(location.path, location.named);
    // Added after the read because FromFile returns a fresh configuration with its own error list.
    if (!location.error.empty()) {
        ConfigSection(nullptr, {}, {}, &config._errors).Error({}, location.error);
    }
    // Both overrides are applied before the configuration becomes current, and an empty value
    // leaves the platform's path alone.
    if (!config.paths.persistentDataPath.empty()) {
        engine::Application::SetPersistentDataPath(config.paths.persistentDataPath);
    }
    if (!config.paths.streamingAssetsPath.empty()) {
        engine::Application::SetStreamingAssetsPath(config.paths.streamingAssetsPath);
    }
    SetCurrent(std::move(config));
    // The local object has been moved from, so the reference must come from the stored copy.
    return Current();
}

const AppConfig& AppConfig::LoadAtStartUp(int argc, const char* const* argv) {
    // getenv gives null when the variable is unset, and that null is passed on as it is.
    return LoadAtStartUp(argc, argv, std::getenv(CONFIG_ENV));
}

void AppConfig::SetCurrent(AppConfig config) {
    CurrentSlots().push_back(std::make_unique<AppConfig>(std::move(config)));
}

}  // namespace orvella
