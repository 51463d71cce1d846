/*
 * Runs the app once from its arguments and answers the exit status. The command line is parsed in
 * full first, and a malformed option or an unreadable tour ends the run with 2 before any window
 * exists. Then the process-wide host bridge and share service are set, and an inner block builds
 * the engine, the platform and the app, queues the host messages, and runs either the simulated or
 * the ordinary frame loop. A tour adds a capture pass and a runner, whose failure replaces the
 * platform's exit code. The order of declarations matters, since it decides what is still alive
 * while the rest is torn down.
 */
#include "src/main/OrvellaApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/ar/CameraChoice.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopHostBridge.h"
#include "engine/platform/DesktopOptions.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/DesktopShareService.h"
#include "engine/render3d/Scene3dPass.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiDraw.h"
#include "src/app/GameManager.h"
#include "src/app/GameShare.h"
#include "src/app/MenuPanel.h"
#include "src/config/AppConfig.h"
#include "src/content/ConfigManager.h"
#include "src/main/AppAssembly.h"
#include "src/main/DesktopArCamera.h"
#include "src/main/LaunchOptions.h"
#include "src/main/TourScript.h"
#include "src/main/TourScriptCapture.h"
#include "src/main/TourScriptRunner.h"
#include "src/platform/HostMessageInput.h"

namespace orvella {
namespace {

// A memory figure of this process in MB from /proc/self/status ("VmRSS:" resident now,
// "VmHWM:" its peak), or -1.
double StatusMegabytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // Matches at the start of the line only, so the field name must include its colon.
        if (line.rfind(field, 0) == 0) {
            // strtod skips the blanks after the name and stops at the unit. The kernel gives kB,
            // so "VmRSS:   204800 kB" yields 200.0.
            return std::strtod(line.c_str() + field.size(), nullptr) / 1024.0;
        }
    }
    // Reached when the file cannot be opened, as on a system without /proc, or when it has no such
    // field.
    return -1.0;
}

// The tour in `file`, or nullopt with the reason on stderr.
std::optional<TourScript> ReadTour(const std::string& file) {
    // Binary mode hands the bytes over unchanged; a carriage return at a line's end is treated as
    // a blank by the tour parser.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orvella: cannot read the tour %s\n", file.c_str());
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto script = ParseTourScript(text, &error);
    if (!script) {
        std::fprintf(stderr, "orvella: %s: %s\n", file.c_str(), error.c_str());
    }
    return script;
}

// Kept apart from the 1 and 2 that RunOrvella returns for set-up and usage errors, so a calling
// script can tell a failed tour from a run that never began.
constexpr int TOUR_FAILED_STATUS = 3;

// The menu is usable once it exists, its tables are loading or loaded (its tiles are wired when
// it starts) and the course table holds rows.
bool MenuUsable() {
    // Asked at the end of every frame from the first one on, so a menu object or component that
    // does not exist yet must simply count as not ready.
    engine::SceneObject* menuObject = GameManager::Instance().GetMenuPanelObject();
    auto* menu = menuObject != nullptr ? menuObject->GetComponent<MenuPanel>() : nullptr;
    return menu != nullptr && menu->IsInited() && menu->TilesWired() &&
           ConfigManager::Instance().GetCourseCount() > 0;
}

constexpr const char* USAGE =
    "usage: orvella [--config FILE] [--size WxH] [--fullscreen] [--offscreen] [--no-audio]\n"
    "               [--screenshot FILE [--after SECONDS]] [--simulated SECONDS]\n"
    "               [--launch MSG] [--host-message OBJECT.METHOD=TEXT] [--no-control-socket]\n"
    "               [--offline] [--exit-when-ready] [--tour FILE [--tour-shots DIR]]\n"
    "               [--camera auto|webcam[:N]|virtual|FOLDER]\n";

}  // namespace

int RunOrvella(int argc, const char* const* argv) {
    // Taken before any parsing, so the --exit-when-ready figure includes the whole set-up below.
    const auto processStart = std::chrono::steady_clock::now();
    // Skips the program name; with argc 0 both ends are argv and the list is empty. The views
    // point into argv and copy nothing.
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
    engine::ar::CameraChoice camera;
    // The result is not tested because ParseLaunchOptions has already refused a bad --camera
    // choice.
    engine::ar::ParseCameraChoice(launch->camera, camera);
    engine::ar::SetPreferredCamera(camera);
    UseDesktopArCamera();
    std::error_code cameraError;
    // Only a warning: the run goes on. The error_code overload makes a path that cannot be
    // examined count as no folder instead of throwing.
    if (camera.kind == engine::ar::CameraChoice::Kind::Recorded &&
        !std::filesystem::is_directory(camera.path, cameraError)) {
        // The app carries no video decoders (they are a hundred libraries at every start);
        // the AR screens will report that this camera does not open.
        engine::Log::Warn(
            "--camera {}: not a folder of pictures; video files play in orvella-track",
            camera.path);
    }
    auto desktop = engine::ParseDesktopOptions(args, &error);
    if (!desktop) {
        std::fprintf(stderr, "orvella: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    std::vector<engine::HostMessage> hostMessages = ParseHostMessageArgs(args, &error);
    // The returned list has no failure value of its own, so a non-empty text is the only sign of
    // one. This relies on the earlier parsers leaving the text empty when they succeed.
    if (!error.empty()) {
        std::fprintf(stderr, "orvella: %s\n", error.c_str());
        return 2;
    }

    // Parsed before the window and the services are made, so a mistake in the tour is reported
    // without a start-up.
    std::optional<TourScript> tour;
    if (!launch->tourFile.empty()) {
        tour = ReadTour(launch->tourFile);
        if (!tour) {
            return 2;
        }
    }

    const AppConfig& config = AppConfig::LoadAtStartUp(argc, argv);
    const std::filesystem::path dataFolder = engine::Application::PersistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    // Tests the error code and not the return value, which is false also when the folder already
    // exists.
    if (ec) {
        engine::Log::Error("APP: cannot make the data folder {}: {}", dataFolder.string(),
                           ec.message());
        return 1;
    }

    // The bridge and the share service live outside the inner block, because the static pointers
    // to them are used by the engine and the app inside it. Each return after this point must
    // clear both pointers first, or they would refer to dead locals.
    engine::DesktopHostBridge host;
    engine::HostBridge::SetCurrent(&host);
    // Pictures to the user's pictures folder, links to the clipboard.
    engine::DesktopShareService share;
    GameShare::SetService(&share);

    int status = 0;
    {
        // Everything in this block is destroyed in reverse order: the app goes before the
        // platform, and the platform before the engine it was created with.
        engine::Engine engine;
        auto platform = engine::DesktopPlatform::Create(engine, *desktop);
        if (platform == nullptr) {
            GameShare::SetService(nullptr);
            engine::HostBridge::SetCurrent(nullptr);
            return 1;
        }
        engine::Scene3dPass scene3d(platform->GetRenderer());
        engine::DrawList uiList;
        // One list is refilled on each call and lent out by pointer, so its contents hold only
        // until the next call.
        platform->SetUiDrawListSource([&engine, &uiList] {
            uiList.Clear();
            engine::BuildUiDrawList(engine.GetScene(), uiList, engine::Screen::Width(),
                                    engine::Screen::Height());
            return &uiList;
        });
        AppAssembly app(engine, {&config, dataFolder, launch->offline});
        if (!app.Start()) {
            GameShare::SetService(nullptr);
            engine::HostBridge::SetCurrent(nullptr);
            return 1;
        }

        HostControlSocket control;
        if (launch->controlSocket) {
            control.Start(dataFolder / "control.sock", engine.GetHostMessages());
        }
        // Appended after the --host-message entries, so the launch messages are posted behind
        // them.
        for (const std::string& msg : launch->launchMessages) {
            hostMessages.push_back({GameManager::OBJECT_NAME, "InitMessage", msg});
        }
        // Posted after app.Start() and before the loop, so they are already queued when the first
        // frame runs.
        for (engine::HostMessage& m : hostMessages) {
            engine.GetHostMessages().Post(std::move(m));
        }

        if (launch->exitWhenReady) {
            engine.AddPhaseHook(engine::FramePhase::EndOfFrame, [&engine, processStart] {
                // The quit test keeps the line from being printed twice if another frame ends
                // after the request.
                if (!engine.IsQuitRequested() && MenuUsable()) {
                    const std::chrono::duration<double> s =
                        std::chrono::steady_clock::now() - processStart;
                    std::printf(
                        "orvella: menu usable after %.3f s, resident memory %.1f MB, peak %.1f "
                        "MB\n",
                        s.count(), StatusMegabytes("VmRSS:"), StatusMegabytes("VmHWM:"));
                    // Output to a pipe is buffered in blocks; flushing lets a waiting benchmark
                    // script read the line at once.
                    std::fflush(stdout);
                    engine.RequestQuit();
                }
            });
        }
        // The tour steps through the frames of the simulated clock; its capture pass draws last.
        std::optional<TourScriptCapture> capture;
        // Declared after the capture so that it is destroyed first: its screenshot hook refers to
        // the capture.
        std::optional<TourScriptRunner> runner;
        if (tour) {
            capture.emplace(launch->tourShots);
            TourHooks hooks;
            hooks.screenshot = [&capture](const std::string& path, std::function<void(bool)> done) {
                capture->Request(path, std::move(done));
            };
            runner.emplace(engine, std::move(*tour), std::move(hooks));
            runner->Start();
        }
        // A tour forces the simulated clock even without --simulated. The option parser accepts
        // positive limits only, so 0.0 is passed just for a tour without a limit, which ends by
        // the runner's own quit request.
        if (launch->simulatedSeconds || runner) {
            platform->RunSimulated(1.0 / 60.0, launch->simulatedSeconds.value_or(0.0));
        } else {
            platform->Run();
        }
        // Stopped while the engine still exists, since the socket was given the engine's message
        // queue.
        control.Stop();
        status = platform->ExitCode();
        if (runner) {
            // Must come before Failed(), because it turns a tour cut short into a failed one. If
            // no quit was requested under a limit, the limit is what ended the loop.
            runner->ReportUnfinished(launch->simulatedSeconds && !engine.IsQuitRequested()
                                         ? "the run's time limit came first"
                                         : "the app quit before the tour ended");
            if (runner->Failed()) {
                status = TOUR_FAILED_STATUS;
            }
        }
    }
    // Cleared only once the block has torn down the app, so its destructors still find both
    // services.
    GameShare::SetService(nullptr);
    engine::HostBridge::SetCurrent(nullptr);
    return status;
}

}  // namespace orvella
