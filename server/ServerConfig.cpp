/*
 * Turns a JSON configuration into a checked ServerConfig, or into one error message and no
 * configuration. LoadServerConfig parses the file and passes the result, with the file's folder,
 * to ServerConfigFromJson. That function starts from the struct's defaults and lets a Reader
 * overwrite just the keys that are present, so a missing key keeps its default and an unknown key
 * is ignored. The Reader remembers the first failure and turns later reads into no-ops, which lets
 * the long list of reads run without a check after each. Rules that span several keys come last,
 * once the single values are known to be good.
 */
#include "server/ServerConfig.h"

#include <fstream>
#include <sstream>

namespace orvella {
namespace {

// Keeps a reference to the JSON, so the document must outlive the reader and the references Object
// hands out. A failed read leaves its target untouched.
class Reader {
public:
    Reader(const nlohmann::json& json, std::string* error) : _json(json), _error(error) {}

    bool Ok() const { return _ok; }

    template <typename T>
    void Number(const char* key, T& out, long long min, long long max) {
        return Number(_json, key, out, min, max);
    }
    // Reads an integer within min and max, both inclusive. A fraction such as 5.0 is refused
    // because JSON stores it as a float. The range is checked on the long long before the cast, so
    // each caller's limits must fit T or the cast could change the value.
    template <typename T>
    void Number(const nlohmann::json& obj, const char* key, T& out, long long min, long long max) {
        auto it = obj.find(key);
        if (!_ok || it == obj.end()) return;
        if (!it->is_number_integer()) return Fail(std::string(key) + " must be an integer");
        const auto v = it->get<long long>();
        if (v < min || v > max) {
            return Fail(std::string(key) + " must be between " + std::to_string(min) + " and " +
                        std::to_string(max));
        }
        out = static_cast<T>(v);
    }
    void Text(const nlohmann::json& obj, const char* key, std::string& out) {
        auto it = obj.find(key);
        if (!_ok || it == obj.end()) return;
        if (!it->is_string()) return Fail(std::string(key) + " must be a string");
        out = it->get<std::string>();
    }
    void Flag(const nlohmann::json& obj, const char* key, bool& out) {
        auto it = obj.find(key);
        if (!_ok || it == obj.end()) return;
        if (!it->is_boolean()) return Fail(std::string(key) + " must be true or false");
        out = it->get<bool>();
    }
    // An absent or empty text leaves `out` as it was, so "" also selects the default. Joining with
    // base / text keeps an absolute path whole: base "/srv/app" with "data" gives "/srv/app/data",
    // but with "/var/data" gives "/var/data".
    void Path(const nlohmann::json& obj, const char* key, std::filesystem::path& out,
              const std::filesystem::path& base) {
        std::string text;
        Text(obj, key, text);
        if (_ok && !text.empty()) out = base / text;
    }
    // An absent section yields an empty object, so the reads on it find nothing and keep the
    // defaults. That object is static because the result is a reference that callers hold on to.
    const nlohmann::json& Object(const char* key) {
        static const nlohmann::json EMPTY = nlohmann::json::object();
        auto it = _json.find(key);
        if (!_ok || it == _json.end()) return EMPTY;
        if (!it->is_object()) {
            Fail(std::string(key) + " must be an object");
            return EMPTY;
        }
        return *it;
    }
    // Only the first message is stored; a later one would hide the key that really stopped the
    // load. `_error` may be null, and the failure still counts.
    void Fail(std::string why) {
        if (_ok && _error) *_error = std::move(why);
        _ok = false;
    }

private:
    const nlohmann::json& _json;
    std::string* _error;
    bool _ok = true;
};

}  // namespace

// Worked out on each call rather than stored, so the default follows whatever dataDir was
// configured.
std::filesystem::path ServerConfig::SqliteFile() const {
    return storage.sqliteFile.empty() ? dataDir / "orvella.db" : storage.sqliteFile;
}

std::filesystem::path ServerConfig::SmsOutbox() const {
    return sms.outbox.empty() ? dataDir / "sms-outbox.txt" : sms.outbox;
}

std::string ServerConfig::ResUrl() const {
    if (auto it = module.find("resUrl"); it != module.end() && it->is_string()) {
        return it->get<std::string>();
    }
    return publicBaseUrl + "res/";
}

bool IsLoopbackAddress(const std::string& address) {
    return address == "::1" || address == "localhost" || address.rfind("127.", 0) == 0;
}

std::optional<ServerConfig> ServerConfigFromJson(const nlohmann::json& json,
                                                 const std::filesystem::path& baseDir,
                                                 std::string* error) {
    if (!json.is_object()) {
        if (error) *error = "configuration must be a JSON object";
        return std::nullopt;
    }
    ServerConfig config;
    // Set before any key is read, so these defaults are anchored to baseDir like configured
    // relative paths instead of depending on the working directory.
    config.dataDir = baseDir / "data";
    config.resourceDir = baseDir / "resources";
    Reader r(json, error);

    const auto& listen = r.Object("listen");
    r.Text(listen, "address", config.listenAddress);
    r.Number(listen, "port", config.port, 0, 65535);
    r.Flag(listen, "plainHttp", config.plainHttp);
    const auto& tls = r.Object("tls");
    r.Path(tls, "certificate", config.certificate, baseDir);
    r.Path(tls, "key", config.privateKey, baseDir);

    r.Path(json, "dataDir", config.dataDir, baseDir);
    r.Path(json, "resourceDir", config.resourceDir, baseDir);
    r.Path(json, "pagesDir", config.pagesDir, baseDir);
    r.Text(json, "publicBaseUrl", config.publicBaseUrl);
    r.Flag(json, "demo", config.demo);
    if (auto it = json.find("trustedProxies"); r.Ok() && it != json.end()) {
        const char* why =
            "trustedProxies must be an array of addresses or networks (\"10.0.0.0/8\")";
        if (!it->is_array()) r.Fail(why);
        // After a failed array check the loop still starts, but it breaks on its first pass. One
        // bad entry rejects the whole configuration rather than being skipped.
        for (const auto& entry : *it) {
            if (!r.Ok()) break;
            const auto range =
                entry.is_string() ? ParseAddressRange(entry.get<std::string>()) : std::nullopt;
            if (range)
                config.trustedProxies.push_back(*range);
            else
                r.Fail(why);
        }
    }

    if (auto it = json.find("signing"); r.Ok() && it != json.end()) {
        std::string why;
        auto signing = SigningSettingsFromJson(*it, &why);
        if (!signing)
            r.Fail("signing: " + why);
        else
            config.signing = *signing;
    }

    const auto& storage = r.Object("storage");
    r.Text(storage, "backend", config.storage.backend);
    r.Path(storage, "sqliteFile", config.storage.sqliteFile, baseDir);
    r.Text(storage, "sqliteSynchronous", config.storage.sqliteSynchronous);
    r.Text(storage, "postgresql", config.storage.postgresql);
    r.Number(storage, "connections", config.storage.connections, 1, 256);
    // These checks see defaults as well as configured values, and sqliteSynchronous must be valid
    // even when the backend is postgresql.
    if (r.Ok() && config.storage.backend != "sqlite" && config.storage.backend != "postgresql") {
        r.Fail("storage.backend must be \"sqlite\" or \"postgresql\"");
    }
    if (r.Ok() && config.storage.sqliteSynchronous != "full" &&
        config.storage.sqliteSynchronous != "normal") {
        r.Fail("storage.sqliteSynchronous must be \"full\" or \"normal\"");
    }
    if (r.Ok() && config.storage.backend == "postgresql" && config.storage.postgresql.empty()) {
        r.Fail("storage.postgresql (connection string) is required for the postgresql backend");
    }

    const auto& sms = r.Object("sms");
    r.Path(sms, "outbox", config.sms.outbox, baseDir);
    r.Number(sms, "codeLifetimeSeconds", config.sms.codeLifetimeSeconds, 30, 3600);
    r.Number(sms, "resendIntervalSeconds", config.sms.resendIntervalSeconds, 0, 3600);
    r.Number(sms, "maxPerNumberPerDay", config.sms.maxPerNumberPerDay, 1, 1000);
    r.Number(sms, "maxPerDevicePerHour", config.sms.maxPerDevicePerHour, 1, 10000);
    r.Number(sms, "maxAttempts", config.sms.maxAttempts, 1, 20);

    const auto& prompt = r.Object("registerPrompt");
    r.Number(prompt, "afterDays", config.registerPrompt.afterDays, 0, 3650);
    r.Number(prompt, "afterGrades", config.registerPrompt.afterGrades, 0, 100000);
    r.Number(prompt, "intervalDays", config.registerPrompt.intervalDays, 0, 3650);

    r.Number("tokenLifetimeSeconds", config.tokenLifetimeSeconds, 60, 365LL * 24 * 3600);
    r.Number("secretLifetimeDays", config.secretLifetimeDays, 1, 3650);
    r.Number("timestampWindowSeconds", config.timestampWindowSeconds, 10, 3600);
    r.Number("qrLifetimeSeconds", config.qrLifetimeSeconds, 30, 3600);
    r.Number("webSessionLifetimeDays", config.webSessionLifetimeDays, 1, 365);
    r.Number("maxBodyBytes", config.maxBodyBytes, 1024, 16 * 1024 * 1024);
    r.Number("workerThreads", config.workerThreads, 1, 4096);
    r.Number("keepAliveSeconds", config.keepAliveSeconds, 1, 300);
    r.Number("avatarCount", config.avatarCount, 1, 1000);
    r.Number("maxAge", config.maxAge, 1, 150);

    if (auto it = json.find("module"); r.Ok() && it != json.end()) {
        if (!it->is_object())
            r.Fail("module must be an object");
        else
            config.module = *it;
    }
    if (auto it = json.find("appList"); r.Ok() && it != json.end()) {
        if (!it->is_array()) r.Fail("appList must be an array of course ids");
        // A configured list replaces the default ids instead of extending them, so an empty array
        // means no courses. Integer ids become text: [7, "8"] gives "7" and "8".
        config.appList.clear();
        for (const auto& id : *it) {
            if (!r.Ok()) break;
            if (id.is_string())
                config.appList.push_back(id.get<std::string>());
            else if (id.is_number_integer())
                config.appList.push_back(std::to_string(id.get<long long>()));
            else
                r.Fail("appList must be an array of course ids");
        }
    }
    // An explicit null counts as absent here and leaves activity null, whereas a null module is an
    // error.
    if (auto it = json.find("activity"); r.Ok() && it != json.end() && !it->is_null()) {
        if (!it->is_object() || !it->contains("imgUrl")) {
            r.Fail("activity must be an object with imgUrl");
        } else {
            config.activity = *it;
        }
    }
    // Stops before the steps below, which combine several keys and would otherwise work on
    // half-read values.
    if (!r.Ok()) return std::nullopt;

    if (config.publicBaseUrl.empty()) {
        const bool v6 = config.listenAddress.find(':') != std::string::npos;
        const std::string host = v6 ? "[" + config.listenAddress + "]" : config.listenAddress;
        config.publicBaseUrl = std::string(config.plainHttp ? "http" : "https") + "://" + host +
                               ":" + std::to_string(config.port) + "/";
    }
    // back() needs a non-empty string, which the block above guarantees.
    if (config.publicBaseUrl.back() != '/') config.publicBaseUrl.push_back('/');
    if (config.plainHttp && !IsLoopbackAddress(config.listenAddress)) {
        if (error) *error = "listen.plainHttp is only allowed on a loopback address";
        return std::nullopt;
    }
    // Both TLS files must be named unless plain HTTP is on; whether they exist or can be read is
    // not tested here.
    if (!config.plainHttp && (config.certificate.empty() || config.privateKey.empty())) {
        if (error)
            *error = "tls.certificate and tls.key are required (or listen.plainHttp on loopback)";
        return std::nullopt;
    }
    return config;
}

std::optional<ServerConfig> LoadServerConfig(const std::filesystem::path& file,
                                             std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, a syntax error comes back as a discarded value, and so does an
    // empty file.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = file.string() + " is not valid JSON";
        return std::nullopt;
    }
    // Made absolute first because a bare "server.json" has an empty parent path, which would leave
    // the configured paths relative to the working directory.
    return ServerConfigFromJson(json, std::filesystem::absolute(file).parent_path(), error);
}

}  // namespace orvella
