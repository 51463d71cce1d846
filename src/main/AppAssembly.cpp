/*
 * Builds the running app in two steps: the constructor sets the resource roots and creates the
 * network services, then Start registers the loadable types, loads the root scene and connects the
 * services to the controller and the platform singletons. The wiring hands out plain pointers and
 * callbacks into the services object, so the order of building and tearing down matters
 * throughout.
 */
#include "src/main/AppAssembly.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsRegistration.h"
#include "src/app/GameManager.h"
#include "src/app/GameShare.h"
#include "src/app/RootScene.h"
#include "src/ar/ArComponents.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/ModelComponents.h"
#include "src/planet/PlanetComponents.h"
#include "src/platform/AnalysisManager.h"
#include "src/platform/AndroidManager.h"
#include "src/settings/SettingPanel.h"
#include "src/update/ResUpdate.h"
#include "src/update/UpdatePanel.h"
#if ORVELLA_HAVE_LOGIN
#include "src/net/LoginAppHost.h"
#endif

namespace orvella {
namespace {

// Reads through options.config at once, so it must not be null; the pointers are passed on
// unowned.
NetServices::Options NetOptions(const AppAssembly::Options& options, UserPrompts* prompts,
                                const ContentCatalog* catalog, UpdateHost* host) {
    NetServices::Options net;
    net.host = host;
    net.config = options.config;
    net.testServer = options.config->channel.testServer;
    net.dataFolder = options.dataFolder;
    net.signal = options.config->channel.signal;
    net.prompts = prompts;
    net.catalog = catalog;
    return net;
}

void WireServices(NetServices& services, const AppConfig& config, engine::SceneObject& holder) {
    services.AttachDrivers(holder);
    AnalysisManager::Instance().AppKey = config.sdk.analyticsAppKey;
    AnalysisManager::SetEndOfAppUpload(services.StatisticsUploader());
    AndroidManager::Instance().m_StrDuzodBotId = config.sdk.voiceSkillId;
    GameManager::Instance().SetWebRequest(&services.Web());
    ResUpdate* res = &services.Res();
    // Both checks capture res, a plain pointer into services, so they may run only while the
    // services live. The first delivers its result through answer, the second returns it directly.
    GameManager::Instance().SetPackageChecks(
        {[res](const std::string& dir, std::function<void(bool)> answer) {
             res->CheckUpdate(dir, std::move(answer));
         },
         [res](const std::string& courseId) { return res->IsExistCourseFile(courseId); }});
    // The settings window's "share the app" goes through the platform's sharing service, as the
    // quiz's pictures do.
    SettingPanel::SetShareApp(
        [](const std::string& url) { GameShare::Instance()->ShareAppUrl(url); });
}

}  // namespace

// The three members whose addresses go to NetOptions are declared before _services, so they
// already exist here and outlive it at destruction; reordering the fields would break that.
// _config is a reference, so the caller's config must outlive this object.
AppAssembly::AppAssembly(engine::Engine& engine, const Options& options)
    : _engine(engine),
      _config(*options.config),
      _catalog(ConfigManager::Instance()),
      _services(NetOptions(options, &_prompts, &_catalog, &_updateHost)) {
    ResourceManager& resources = ResourceManager::Instance();
    resources.SetLocalRoot(options.dataFolder.string() + "/");
    resources.SetStreamingAssetsRoot(engine::Application::StreamingAssetsPath());
    resources.AttachTo(engine);
    if (options.offline) {
        engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    }
}

AppAssembly::~AppAssembly() {
    // This body runs before the members are destroyed, so _services is still alive while the
    // scene's objects go.
    _engine.GetScene().Clear();
    ResourceManager::Instance().UnloadAll();
}

bool AppAssembly::Start() {
    // Bundle assets decode into the engine's types, and templates carry the screens of every
    // module built in; both must be known before the first bundle or template loads.
    RegisterContentDecoders();
    engine::RegisterPhysicsComponentsOnce();
    RegisterUpdateComponents(engine::ComponentRegistry::Default());
    RegisterModelComponents(engine::ComponentRegistry::Default());
    RegisterPlanetComponents(engine::ComponentRegistry::Default());
    RegisterArComponents(engine::ComponentRegistry::Default());
    if (!LoadRootScene(_engine.GetScene())) {
        return false;
    }
    GameManager& game = GameManager::Instance();
    // Reached only with the root scene loaded, so a failed load leaves the controller unwired and
    // not started.
    WireServices(_services, _config, game.GetSceneObject());
#if ORVELLA_HAVE_LOGIN
    // The login component starts with the scene's first frame, after the controller's start-up.
    AttachLogin(game.GetSceneObject());
#else
    engine::Log::Warn("APP: built without the login flow; the app stays signed out");
#endif
    // Comes last, so the start-up already finds the web services and package checks set.
    game.StartUp(_config.channel);
    return true;
}

}  // namespace orvella
