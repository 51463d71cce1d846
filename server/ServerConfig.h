// orvella-server's configuration: one JSON file (see docs/server.md for every key). Relative paths
// in the file are taken from the file's own folder, so a deployment folder can be moved whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ClientAddress.h"
#include "src/signing/SigningSettings.h"

namespace orvella {

struct StorageConfig {
    std::string backend = "sqlite";    // "sqlite" or "postgresql"
    std::filesystem::path sqliteFile;  // default: dataDir / "orvella.db"
    // "full" makes every acknowledged write survive a power cut, not only a killed process.
    std::string sqliteSynchronous = "full";
    std::string postgresql;  // libpq connection string (postgresql backend)
    int connections = 8;
};

struct SmsConfig {
    std::filesystem::path outbox;  // default: dataDir / "sms-outbox.txt"
    int codeLifetimeSeconds = 300;
    int resendIntervalSeconds = 60;
    int maxPerNumberPerDay = 10;
    int maxPerDevicePerHour = 20;
    int maxAttempts = 5;  // wrong codes before a code is void
};

struct RegisterPromptConfig {
    // A tourist is asked to register ("1038") once it has used the app this long or saved this
    // many grades, and then at most once per interval.
    int afterDays = 7;
    int afterGrades = 3;
    int intervalDays = 7;
};

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    int port = 8443;
    // Plain HTTP is for loopback tests only; the server refuses it on any other address.
    bool plainHttp = false;
    std::filesystem::path certificate;
    std::filesystem::path privateKey;

    std::filesystem::path dataDir = "data";
    std::filesystem::path resourceDir = "resources";
    std::filesystem::path pagesDir;  // optional: <pg>.html files behind "/page?pg=<pg>"
    // Public base URL of this server as devices reach it, ending in "/" (QR links, resUrl).
    std::string publicBaseUrl;
    // Proxies (load balancers) whose X-Forwarded-For header names the client; none by default.
    std::vector<AddressRange> trustedProxies;

    SigningSettings signing;
    StorageConfig storage;
    SmsConfig sms;
    RegisterPromptConfig registerPrompt;

    std::int64_t tokenLifetimeSeconds = 7 * 24 * 3600;
    std::int64_t secretLifetimeDays = 180;
    std::int64_t timestampWindowSeconds = 300;
    std::int64_t qrLifetimeSeconds = 300;
    std::int64_t webSessionLifetimeDays = 30;

    std::size_t maxBodyBytes = 64 * 1024;
    // A kept-alive connection holds a worker until it has been idle keepAliveSeconds, so the
    // workers bound the connections served at once; the rest wait for a free worker.
    int workerThreads = 256;
    int keepAliveSeconds = 5;
    int avatarCount = 12;
    int maxAge = 18;

    // A demonstration server: only then may it serve with the demo signing values or the demo
    // certificate (DemoGuard.h). Set by "demo": true or the --demo flag.
    bool demo = false;

    // "content/module" reply fields (resUrl defaults to publicBaseUrl + "res/").
    nlohmann::json module = nlohmann::json::object();
    // Course ids of a new user's course list, in order.
    std::vector<std::string> appList = {"1", "2", "3", "4", "5"};
    // "notice/get": {"imgUrl", "jumpPanel", optional "start"/"end" in seconds since 1970}.
    nlohmann::json activity;

    std::filesystem::path SqliteFile() const;
    std::filesystem::path SmsOutbox() const;
    std::string ResUrl() const;
};

// Reads and checks a configuration file. Nothing when it cannot be read or a value is wrong;
// `error` then names the key. Never echoes secret values.
std::optional<ServerConfig> LoadServerConfig(const std::filesystem::path& file, std::string* error);
std::optional<ServerConfig> ServerConfigFromJson(const nlohmann::json& json,
                                                 const std::filesystem::path& baseDir,
                                                 std::string* error);

bool IsLoopbackAddress(const std::string& address);

}  // namespace orvella
