/*
 * Builds the app's network and package services, wires them together and takes them down in a
 * fixed order. The constructor forms the endpoints, opens the stores, sets up the HTTP client and
 * then makes the services, which hold plain pointers or references to one another. During the run
 * the attached drivers carry the work on; at the end FinishRequests drives requests in a loop with
 * a deadline. Prompts pass through a wrapper that the destructor switches off first.
 */
#include "src/update/NetServices.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/SecretStore.h"
#include "engine/storage/SettingsStore.h"
#include "src/net/Constant.h"
#include "src/net/HttpClient.h"
#include "src/net/StatisticsUpload.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/net/WebRequestDriver.h"
#include "src/signing/RequestEncryption.h"
#include "src/update/PackageSizes.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"
#include "src/update/UpdateDriver.h"

namespace orvella {

// Passes prompts on to the app until the services end; then toasts and sounds are dropped and
// dialogs answer "cancel" at once.
class NetServices::EndingPrompts : public UserPrompts {
public:
    explicit EndingPrompts(UserPrompts& app) : _app(app) {}
    void End() { _bEnded = true; }

    void Toast(const std::string& text) override {
        if (!_bEnded) _app.Toast(text);
    }
    void Confirm(const std::string& text, std::function<void(bool)> callback,
                 const std::string& confirmText) override {
        if (!_bEnded) {
            _app.Confirm(text, std::move(callback), confirmText);
        } else if (callback) {
            // The answer comes before Confirm returns, so callers must cope with their callback
            // running inside the call.
            callback(false);
        }
    }
    void PlaySound(const std::string& path) override {
        if (!_bEnded) _app.PlaySound(path);
    }
    void QuitApp() override {
        if (!_bEnded) _app.QuitApp();
    }

private:
    // Not owned, and not touched once _bEnded is set: it has to live until the destructor has
    // called End.
    UserPrompts& _app;
    bool _bEnded = false;
};

NetServices::NetServices(const Options& options)
    : _prompts(std::make_unique<EndingPrompts>(*options.prompts)) {
    static const AppConfig DEFAULTS;
    const AppConfig& config = options.config != nullptr ? *options.config : DEFAULTS;
    std::filesystem::path data =
        options.dataFolder.empty()
            ? std::filesystem::path(engine::Application::PersistentDataPath())
            : options.dataFolder;
    Constant::Init(config, options.testServer, data.string());

    _settings = std::make_unique<engine::SettingsStore>(data);
    _secrets = engine::OpenSecretStore(data);
    if (!_secrets) {
        engine::Log::Warn("NET: no protected storage; a phone login is not remembered");
    }
    _client = std::make_unique<HttpClient>();
    // The pinned key is the content server's, main and test alike: on their hosts it is the
    // only key accepted.
    HttpTlsSettings tls;
    tls.pinnedKeyHex = config.tls.pinnedServerKey;
    for (const std::string& base : {config.server.apiBaseUrl, config.server.testApiBaseUrl}) {
        // A base address without a host adds nothing to the pinned list.
        if (std::string host = HttpClient::HostOf(base); !host.empty()) {
            tls.pinnedHosts.push_back(std::move(host));
        }
    }
    tls.bAllowLoopbackHttp = config.tls.allowLoopbackHttp;
    _client->SetTls(std::move(tls));
    _encryption = std::make_unique<RequestEncryption>(config.signing);
    _web = std::make_unique<WebRequest>(*_client, *_encryption, *_prompts);
    _user = std::make_unique<UserInfoManager>(UserInfoManager::Services{
        _settings.get(), _secrets.get(), _web.get(), options.catalog, _prompts.get()});
    _user->SetSigName(options.signal);
    // The user service needs _web and _web needs the user's token, so this half of the link is set
    // once both exist. The lambda holds a plain pointer to the user service.
    _web->SetTokenSource([user = _user.get()] { return user->GetToken(); });
    _unzip = std::make_unique<UnZip>();
    _res = std::make_unique<ResUpdate>(ResUpdate::Services{
        _web.get(), _unzip.get(), _prompts.get(), options.host, options.catalog, _user.get()});
    _sizes = std::make_unique<PackageSizes>(*_web);
    // Published last, so Instance() does not hand out an object whose services are still being
    // made.
    _instance = this;
    UserInfoManager::SetInstance(_user.get());
}

NetServices::~NetServices() {
    _prompts->End();
    // Needs the services alive, and prompts already ended, so that a request failing here gets
    // "cancel" instead of opening a dialog.
    FinishRequests(END_OF_APP_BUDGET);
    // Withdrawn only while it is still this object; a later NetServices that took the place stays
    // published.
    if (_instance == this) _instance = nullptr;
    if (UserInfoManager::Instance() == _user.get()) UserInfoManager::SetInstance(nullptr);
    // Transfers and the unpacking worker end before the stores they write to.
    _res.reset();
    _sizes.reset();
    _unzip.reset();
    _web.reset();
    // Goes after _web, whose token source points to it. The client, the encryption and the stores
    // follow as members, in reverse order of declaration.
    _user.reset();
}

void NetServices::FinishRequests(std::chrono::milliseconds budget) {
    auto deadline = std::chrono::steady_clock::now() + budget;
    while (_web->PendingRequests() > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A zero or negative budget ends here before any request is driven.
        if (left.count() <= 0) break;
        _web->Update();
        // What is left waits on a dialog or a relogin, not on the network.
        if (_client->ActiveCount() == 0) break;
        // Waits at most 50 ms, or less near the deadline: with 20 ms left it polls for 20 ms, so
        // the budget is not overrun by a full slice.
        _client->Poll(std::min(left, std::chrono::milliseconds(50)));
    }
}

std::function<void(const std::map<std::string, int>&)> NetServices::StatisticsUploader() {
    // Captures this, so the function must not be called after the services are gone.
    return [this](const std::map<std::string, int>& counts) {
        UploadStatistics(*_web, _user->GetSigType(), counts, _user->GetToken());
    };
}

void NetServices::AttachDrivers(engine::SceneObject& object) {
    object.AddComponent<WebRequestDriver>(_web.get());
    object.AddComponent<UpdateDriver>(_unzip.get(), _res.get());
}

}  // namespace orvella
