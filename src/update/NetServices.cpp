#include "src/update/NetServices.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/SecretStore.h"
#include "engine/storage/SettingsStore.h"
#include "src/net/Constant.h"
#include "src/net/HttpClient.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/net/WebRequestDriver.h"
#include "src/signing/RequestEncryption.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"
#include "src/update/UpdateDriver.h"

namespace orvella {

NetServices::NetServices(const Options& options) {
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
    _client->SetTls({config.tls.pinnedServerKey, ""});
    _encryption = std::make_unique<RequestEncryption>(config.signing);
    _web = std::make_unique<WebRequest>(*_client, *_encryption, *options.prompts);
    _user = std::make_unique<UserInfoManager>(UserInfoManager::Services{
        _settings.get(), _secrets.get(), _web.get(), options.catalog, options.prompts});
    _user->SetSigName(options.signal);
    _web->SetTokenSource([user = _user.get()] { return user->GetToken(); });
    _unzip = std::make_unique<UnZip>();
    _res = std::make_unique<ResUpdate>(ResUpdate::Services{
        _web.get(), _unzip.get(), options.prompts, options.host, options.catalog, _user.get()});
    _instance = this;
    UserInfoManager::SetInstance(_user.get());
}

NetServices::~NetServices() {
    if (_instance == this) _instance = nullptr;
    if (UserInfoManager::Instance() == _user.get()) UserInfoManager::SetInstance(nullptr);
    // Transfers and the unpacking worker end before the stores they write to.
    _res.reset();
    _unzip.reset();
    _web.reset();
}

void NetServices::AttachDrivers(engine::SceneObject& object) {
    object.AddComponent<WebRequestDriver>(_web.get());
    object.AddComponent<UpdateDriver>(_unzip.get(), _res.get());
}

}  // namespace orvella
