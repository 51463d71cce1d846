#pragma once
// NetServices: the network, account and package services of the app, made once at start-up and
// kept for the whole run:
// - the settings store and the secret storage in the persistent data folder;
// - the HTTP client with the pinned server key of orvella.json ("tls");
// - request signing with the configured constants ("signing");
// - WebRequest (the token read from the user record at call time), UserInfoManager, UnZip,
//   ResUpdate and PackageSizes (server sizes of packages not on the device).
// The constructor also forms the endpoints (Constant::Init) after the test-server flag and
// publishes the single instances (NetServices::Instance(), UserInfoManager::Instance()); the
// destructor withdraws them.
//
// The app hands in what belongs to other layers: the user prompts (dialogs, toasts, sounds,
// quitting), the host device (free space and folder size: HostUpdateBridge) and the content
// tables (ConfigCatalog). AttachDrivers puts the per-frame drivers on an object kept
// for the whole run; the services must outlive that object.
//
// At the end of the app the frame loop no longer drives requests: the destructor gives requests
// still in flight (the end-of-app statistics upload) up to END_OF_APP_BUDGET to reach the server,
// then drops what is left. From then on no toast or dialog reaches the app: a request failing
// while the app ends is dropped as if its retry dialog had been cancelled.
//
// Main thread only.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "src/config/AppConfig.h"
#include "src/net/ContentCatalog.h"
#include "src/net/SignalType.h"

namespace engine {
class SceneObject;
class SecretStore;
class SettingsStore;
}  // namespace engine

namespace orvella {

class HttpClient;
class PackageSizes;
class RequestEncryption;
class ResUpdate;
class UnZip;
class UpdateHost;
class UserInfoManager;
class UserPrompts;
class WebRequest;

class NetServices {
public:
    struct Options {
        const AppConfig* config = nullptr;  // none: the defaults
        bool testServer = false;
        // The persistent data folder; empty: engine::Application::PersistentDataPath().
        std::filesystem::path dataFolder;
        SignalType signal = SignalType::tarv;
        UserPrompts* prompts = nullptr;  // required
        UpdateHost* host = nullptr;      // the app's HostUpdateBridge; none skips the space check
        const ContentCatalog* catalog = nullptr;
    };

    static constexpr std::chrono::milliseconds END_OF_APP_BUDGET{2000};

    explicit NetServices(const Options& options);
    ~NetServices();
    NetServices(const NetServices&) = delete;
    NetServices& operator=(const NetServices&) = delete;

    static NetServices* Instance() { return _instance; }

    engine::SettingsStore& Settings() { return *_settings; }
    engine::SecretStore* Secrets() { return _secrets.get(); }
    HttpClient& Client() { return *_client; }
    RequestEncryption& Encryption() { return *_encryption; }
    WebRequest& Web() { return *_web; }
    UserInfoManager& User() { return *_user; }
    UnZip& Unzipper() { return *_unzip; }
    ResUpdate& Res() { return *_res; }
    PackageSizes& Sizes() { return *_sizes; }

    // Adds the drivers of WebRequest, UnZip and ResUpdate to the object.
    void AttachDrivers(engine::SceneObject& object);

    // The end-of-app upload of the analytics counts (AnalysisManager::SetEndOfAppUpload): sent on
    // the channel that keeps counts, with the token current at the time.
    std::function<void(const std::map<std::string, int>&)> StatisticsUploader();

    // Drives requests in flight until none is left or the budget is spent.
    void FinishRequests(std::chrono::milliseconds budget);

private:
    class EndingPrompts;
    static inline NetServices* _instance = nullptr;

    std::unique_ptr<EndingPrompts> _prompts;
    std::unique_ptr<engine::SettingsStore> _settings;
    std::unique_ptr<engine::SecretStore> _secrets;
    std::unique_ptr<HttpClient> _client;
    std::unique_ptr<RequestEncryption> _encryption;
    std::unique_ptr<WebRequest> _web;
    std::unique_ptr<UserInfoManager> _user;
    std::unique_ptr<UnZip> _unzip;
    std::unique_ptr<ResUpdate> _res;
    std::unique_ptr<PackageSizes> _sizes;
};

}  // namespace orvella
