// AppConfig: the settings of orvella.json, read once at start-up.
//
// The file is one JSON object with a section (object) per subject:
//   "server"   API base URLs of the content server (main and test)
//   "pages"    web pages opened in the browser (terms of use, privacy policy)
//   "signing"  request-signing constants shared with the server
//   "tls"      the server's pinned public key, plain http for loopback test set-ups
//   "sdk"      crash reporter app ids, analytics key, voice skill id
//   "channel"  the channel profile: channel (SignalType by name) and the mode flags
//   "paths"    optional overrides of the data and streaming-assets folders
// docs/orvella.example.json shows every key with its default. Later modules add their own
// sections and read them with Section(name) and the typed getters of ConfigSection.
//
// Reading never fails hard: a missing file gives the defaults, a file that is not JSON gives the
// defaults and one error, a key with a wrong value keeps that key's default and adds an error.
// Errors name the file, the key and what was expected; they are logged and kept in Errors().
//
// Secrets (the signing salt) are never written to the log or into error texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/config/ConfigSection.h"
#include "src/config/SignalType.h"
#include "src/signing/SigningSettings.h"

namespace orvella {

struct ServerSettings {
    // Endpoint URLs are this base followed by a path ("login/tourist"); always ends with "/".
    std::string apiBaseUrl = "https://127.0.0.1:8443/api/";
    // Used instead of apiBaseUrl when the TestServer flag is set.
    std::string testApiBaseUrl = "https://127.0.0.1:8444/api/";

    const std::string& ActiveApiBaseUrl(bool testServer) const {
        return testServer ? testApiBaseUrl : apiBaseUrl;
    }
};

struct PageSettings {
    std::string termsOfUseUrl = "https://127.0.0.1:8443/page?pg=termsOfUse";
    std::string privacyPolicyUrl = "https://127.0.0.1:8443/page?pg=termsOfPrivacyPolicy";
};

struct TlsSettings {
    // The content server's RSA public key as upper-case hex of its DER encoding (540 characters
    // for a 2048-bit key). Empty: no pinning, standard certificate validation only.
    std::string pinnedServerKey;
    // Plain http:// to a loopback address (127.x.x.x, ::1, localhost), for a test set-up against
    // a server with listen.plainHttp. Off: every address and redirect must be https.
    bool allowLoopbackHttp = false;
};

struct SdkSettings {
    // Crash reporter app ids, 10 lower-case hex characters each; empty leaves it off.
    std::string crashReporterAndroidAppId;
    std::string crashReporterIosAppId;
    // Analytics service app key; empty leaves analytics off.
    std::string analyticsAppKey;
    // Voice assistant skill id handed to the host.
    std::string voiceSkillId;
};

// The channel profile and mode flags the app starts with.
struct ChannelProfile {
    SignalType signal = SignalType::tarv;
    bool remoteControl = false;  // TV: driven by the remote's arrows, OK and back
    bool watchMode = false;      // watch-sized layout
    bool debugMode = false;      // content from the streaming-assets folder, no updates
    bool userSystem = true;      // account features
    bool testServer = false;     // use ServerSettings::testApiBaseUrl
};

struct PathSettings {
    // Empty: the platform's default folder.
    std::string persistentDataPath;
    std::string streamingAssetsPath;
};

class AppConfig {
public:
    ServerSettings server;
    PageSettings pages;
    SigningSettings signing;
    TlsSettings tls;
    SdkSettings sdk;
    ChannelProfile channel;
    PathSettings paths;

    // Every setting at its default.
    AppConfig() = default;

    // Reads a JSON document; `fileName` is only used in error texts.
    static AppConfig FromText(std::string_view text, std::string fileName = {});

    // Reads a file. A missing file is an error only when `mustExist` is set (the user named it).
    static AppConfig FromFile(const std::string& path, bool mustExist);

    // The section `name` of the document, for modules that keep their own settings. Reading a
    // wrong value there adds to Errors() as well.
    ConfigSection Section(std::string_view name) const;

    const std::vector<ConfigError>& Errors() const { return _errors; }
    bool HasErrors() const { return !_errors.empty(); }
    // The file read, empty when none was.
    const std::string& SourceFile() const { return _file; }

    // The configuration the app runs with; the defaults until SetCurrent is called at start-up.
    static const AppConfig& Current();
    static void SetCurrent(AppConfig config);

    // Start-up in one call: finds the file (see ConfigPath.h; the default location uses the
    // platform's data folder), reads it, hands the "paths" overrides to engine::Application and
    // makes the result Current(). `envValue` is ORVELLA_CONFIG's value; the overload without it
    // reads the environment.
    static const AppConfig& LoadAtStartUp(int argc, const char* const* argv, const char* envValue);
    static const AppConfig& LoadAtStartUp(int argc, const char* const* argv);

private:
    void ReadSections();

    nlohmann::json _document = nlohmann::json::object();
    std::string _file;
    // Sections hand out pointers to this list: errors found by later readers land here too.
    mutable std::vector<ConfigError> _errors;
};

}  // namespace orvella
