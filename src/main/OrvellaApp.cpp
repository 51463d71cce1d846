#include "src/main/OrvellaApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/platform/DesktopHostBridge.h"
#include "engine/platform/DesktopOptions.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/render3d/Scene3dPass.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiDraw.h"
#include "src/app/AppUserPrompts.h"
#include "src/app/GameManager.h"
#include "src/app/MenuPanel.h"
#include "src/app/RootScene.h"
#include "src/config/AppConfig.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/main/LaunchOptions.h"
#include "src/model/ModelComponents.h"
#include "src/platform/AnalysisManager.h"
#include "src/platform/AndroidManager.h"
#include "src/platform/HostMessageInput.h"
#include "src/update/HostUpdateBridge.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"
#include "src/update/UpdatePanel.h"
#if ORVELLA_HAVE_LOGIN
#include "src/net/LoginAppHost.h"
#endif

namespace orvella {
namespace {

// Resident memory of this process in MB (VmRSS), or -1.
double ResidentMegabytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return -1.0;
}

// The menu is usable once it exists, its tables are loading or loaded (its tiles are wired when
// it starts) and the course table holds rows.
bool MenuUsable() {
    engine::SceneObject* menuObject = GameManager::Instance().GetMenuPanelObject();
    auto* menu = menuObject != nullptr ? menuObject->GetComponent<MenuPanel>() : nullptr;
    return menu != nullptr && menu->IsInited() && menu->TilesWired() &&
           ConfigManager::Instance().GetCourseCount() > 0;
}

constexpr const char* USAGE =
    "usage: orvella [--config FILE] [--size WxH] [--fullscreen] [--offscreen] [--no-audio]\n"
    "               [--screenshot FILE [--after SECONDS]] [--simulated SECONDS]\n"
    "               [--launch MSG] [--host-message OBJECT.METHOD=TEXT] [--no-control-socket]\n"
    "               [--offline] [--exit-when-ready]\n";

void WireServices(NetServices& services, const AppConfig& config, engine::SceneObject& holder) {
    services.AttachDrivers(holder);
    AnalysisManager::Instance().AppKey = config.sdk.analyticsAppKey;
    AnalysisManager::SetEndOfAppUpload(services.StatisticsUploader());
    AndroidManager::Instance().m_StrDuzodBotId = config.sdk.voiceSkillId;
    GameManager::Instance().SetWebRequest(&services.Web());
    ResUpdate* res = &services.Res();
    GameManager::Instance().SetPackageChecks(
        {[res](const std::string& dir, std::function<void(bool)> answer) {
             res->CheckUpdate(dir, std::move(answer));
         },
         [res](const std::string& courseId) { return res->IsExistCourseFile(courseId); }});
}

}  // namespace

int RunOrvella(int argc, const char* const* argv) {
    const auto processStart = std::chrono::steady_clock::now();
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    const auto launch = ParseLaunchOptions(args, &error);
    if (!launch) {
        std::fprintf(stderr, "orvella: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    if (launch->help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (launch->version) {
        std::printf("orvella %s\n", engine::Application::VersionText().c_str());
        return 0;
    }
    auto desktop = engine::ParseDesktopOptions(args, &error);
    if (!desktop) {
        std::fprintf(stderr, "orvella: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    std::vector<engine::HostMessage> hostMessages = ParseHostMessageArgs(args, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "orvella: %s\n", error.c_str());
        return 2;
    }

    const AppConfig& config = AppConfig::LoadAtStartUp(argc, argv);
    const std::filesystem::path dataFolder = engine::Application::PersistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    if (ec) {
        engine::Log::Error("APP: cannot make the data folder {}: {}", dataFolder.string(),
                           ec.message());
        return 1;
    }

    engine::DesktopHostBridge host;
    engine::HostBridge::SetCurrent(&host);

    ResourceManager& resources = ResourceManager::Instance();
    resources.SetLocalRoot(dataFolder.string() + "/");
    resources.SetStreamingAssetsRoot(engine::Application::StreamingAssetsPath());

    AppUserPrompts prompts;
    ConfigCatalog catalog(ConfigManager::Instance());
    HostUpdateBridge updateHost;
    NetServices::Options netOptions;
    netOptions.host = &updateHost;
    netOptions.config = &config;
    netOptions.testServer = config.channel.testServer;
    netOptions.dataFolder = dataFolder;
    netOptions.signal = config.channel.signal;
    netOptions.prompts = &prompts;
    netOptions.catalog = &catalog;
    NetServices services(netOptions);

    int status = 0;
    {
        engine::Engine engine;
        auto platform = engine::DesktopPlatform::Create(engine, *desktop);
        if (platform == nullptr) {
            engine::HostBridge::SetCurrent(nullptr);
            return 1;
        }
        engine::Scene3dPass scene3d(platform->GetRenderer());
        engine::DrawList uiList;
        platform->SetUiDrawListSource([&engine, &uiList] {
            uiList.Clear();
            engine::BuildUiDrawList(engine.GetScene(), uiList, engine::Screen::Width(),
                                    engine::Screen::Height());
            return &uiList;
        });
        resources.AttachTo(engine);
        if (launch->offline) {
            engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
        }

        // Bundle assets decode into the engine's types, and templates carry the screens of
        // every module built in; both must be known before the first bundle or template loads.
        RegisterContentDecoders();
        engine::RegisterPhysicsComponentsOnce();
        RegisterUpdateComponents(engine::ComponentRegistry::Default());
        RegisterModelComponents(engine::ComponentRegistry::Default());
        if (!LoadRootScene(engine.GetScene())) {
            engine::HostBridge::SetCurrent(nullptr);
            return 1;
        }
        GameManager& game = GameManager::Instance();
        WireServices(services, config, game.GetSceneObject());
#if ORVELLA_HAVE_LOGIN
        // The login component starts with the scene's first frame, after the controller's
        // start-up below.
        AttachLogin(game.GetSceneObject());
#else
        engine::Log::Warn("APP: built without the login flow; the app stays signed out");
#endif
        game.StartUp(config.channel);

        HostControlSocket control;
        if (launch->controlSocket) {
            control.Start(dataFolder / "control.sock", engine.GetHostMessages());
        }
        for (const std::string& msg : launch->launchMessages) {
            hostMessages.push_back({GameManager::OBJECT_NAME, "InitMessage", msg});
        }
        for (engine::HostMessage& m : hostMessages) {
            engine.GetHostMessages().Post(std::move(m));
        }

        if (launch->exitWhenReady) {
            engine.AddPhaseHook(engine::FramePhase::EndOfFrame, [&engine, processStart] {
                if (!engine.IsQuitRequested() && MenuUsable()) {
                    const std::chrono::duration<double> s =
                        std::chrono::steady_clock::now() - processStart;
                    std::printf("orvella: menu usable after %.3f s, resident memory %.1f MB\n",
                                s.count(), ResidentMegabytes());
                    std::fflush(stdout);
                    engine.RequestQuit();
                }
            });
        }
        if (launch->simulatedSeconds) {
            platform->RunSimulated(1.0 / 60.0, *launch->simulatedSeconds);
        } else {
            platform->Run();
        }
        control.Stop();
        status = platform->ExitCode();
        engine.GetScene().Clear();
    }
    resources.UnloadAll();
    engine::HostBridge::SetCurrent(nullptr);
    return status;
}

}  // namespace orvella
