// The app's native library on Android (built by the NDK only): NativeActivity's entry, and the
// app run on the activity — the APK's built-in resources mirrored into the app's storage, the
// configuration of the build's channel, the engine on the EGL surface, the host bridge, the
// keystore's secret store, the share sheet and the AR screens' camera. The lifecycle, input,
// surface handling and frame loop are the engine's portable AndroidPlatform.
#include <android/native_activity.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TextInput.h"
#include "engine/platform/HostShareService.h"
#include "engine/platform/android/AndroidPlatform.h"
#include "engine/platform/android/AssetMirror.h"
#include "engine/platform/android/EglSurface.h"
#include "engine/platform/android/NativeActivityGlue.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/UiRenderer.h"
#include "engine/render3d/Scene3dPass.h"
#include "engine/storage/SecretStore.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiDraw.h"
#include "src/android/AndroidArCamera.h"
#include "src/android/AndroidBridge.h"
#include "src/app/GameShare.h"
#include "src/config/AppConfig.h"
#include "src/main/AppAssembly.h"
#include "src/platform/AndroidHostMethods.h"

namespace orvella {
namespace {

// Written by the Gradle build beside the packed resources: one packed file a line.
constexpr const char* ASSET_INDEX = "orvella-assets.txt";

void RunOnActivity(engine::android::NativeActivityContext& activity) {
    namespace fs = std::filesystem;
    const fs::path data = activity.internalDataPath;
    engine::Application::SetPersistentDataPath(data.string());
    engine::Application::SetTemporaryCachePath((data / "cache").string());

    engine::Engine engine;
    engine::AudioSystem::Get().UseDevice();  // AAudio; silent on the simulated clock without it
    engine::android::EglSurface surface;
    if (!surface.MakeContext()) {
        activity.finish();
        return;
    }
    auto renderer = engine::GlRenderer::Create(&engine::android::EglSurface::GetProcAddress);
    if (renderer == nullptr) {
        activity.finish();
        return;
    }
    engine::android::AndroidPlatform::Hooks hooks;
    hooks.drawFrame = [&renderer](int width, int height) {
        engine::RenderPipeline::RenderFrame(*renderer, width, height);
    };
    hooks.pumpInput = activity.pumpInput;
    hooks.attachInput = activity.attachInput;
    hooks.detachInput = activity.detachInput;
    hooks.onPause = [](bool paused) { engine::AudioSystem::Get().SetPaused(paused); };
    hooks.onContextLost = [&activity] {
        // Every texture and mesh went with the context: start again from a fresh activity.
        activity.finish();
    };
    engine::android::AndroidPlatform platform(engine, *activity.events, surface, hooks);

    // The first start of a build copies the resources for a while: the activity is heard
    // between files (its window may go), and leaving stops the copy.
    const fs::path builtin = data / "builtin";
    const auto mirrored = engine::android::MirrorAssets(*activity.assets, ASSET_INDEX,
                                                        activity.buildStamp, builtin, [&platform] {
                                                            platform.HandleActivityEvents();
                                                            return !platform.ShouldQuit();
                                                        });
    if (!mirrored.ok) {
        engine::Log::Error("APP: the built-in resources cannot be unpacked: {}", mirrored.error);
        if (!platform.ShouldQuit()) activity.finish();
        return;
    }
    engine::Resources::SetRoots({builtin.string()});
    const std::string configFile = (builtin / "orvella.json").string();
    const char* argv[] = {"orvella", "--config", configFile.c_str()};
    const AppConfig& config = AppConfig::LoadAtStartUp(3, argv, nullptr);

    engine::UiRenderer ui(*renderer);
    engine::Scene3dPass scene3d(*renderer);
    engine::DrawList uiList;
    const auto uiPass = engine::RenderPipeline::AddPass(
        engine::RenderPipeline::UI_ORDER, [&engine, &ui, &uiList](engine::Renderer&) {
            uiList.Clear();
            engine::BuildUiDrawList(engine.GetScene(), uiList, engine::Screen::Width(),
                                    engine::Screen::Height());
            ui.Draw(uiList);
        });

    AndroidBridge bridge(activity.vm, engine.GetHostMessages(), activity.classLoader);
    engine::SetPlatformSecretStore([&bridge] { return bridge.MakeSecretStore(); });
    engine::HostShareService share(ORVELLA_HOST_CLASS);
    GameShare::SetService(&share);
    UseAndroidArCamera(bridge.Bridge());
    engine::Application::SetOpenUrlHandler([&bridge](const std::string& url) {
        const engine::HostValue opened =
            bridge.Bridge().CallStatic({ORVELLA_HOST_CLASS, "openUrl", {url}});
        return std::holds_alternative<bool>(opened) && std::get<bool>(opened);
    });
    engine::Application::SetSleepTimeoutHandler([&activity](int seconds) {
        activity.keepScreenOn(seconds == engine::SLEEP_TIMEOUT_NEVER);
    });
    engine::TextInput::SetHandler(
        [&activity](bool active, const auto&) { activity.showSoftKeyboard(active); });
    {
        AppAssembly app(engine, {&config, data, false});
        if (app.Start()) {
            platform.Run();
        }
    }
    if (!platform.Lifecycle().Destroyed()) {
        activity.finish();  // the app quit by itself
    }
    GameShare::SetService(nullptr);
    StopAndroidArCamera();
    engine::SetPlatformSecretStore(nullptr);
    engine::TextInput::SetHandler(nullptr);
    engine::Application::SetSleepTimeoutHandler(nullptr);
    engine::Application::SetOpenUrlHandler(nullptr);
    engine::RenderPipeline::RemovePass(uiPass);
}

}  // namespace
}  // namespace orvella

extern "C" JNIEXPORT void ANativeActivity_onCreate(ANativeActivity* activity, void*, size_t) {
    engine::android::StartNativeActivity(activity, orvella::RunOnActivity);
}
