/*
 * Drives the app from start-up to quitting: it applies the channel profile in a fixed order, then
 * moves between the menu, model and AR screens. The screens sit on the main panel's low layer and
 * the loading screen on its high layer. Each one is held by a reference that is tested before use.
 * Course and AR details are looked up once, kept as the current entry and used to form content
 * paths. Voice results and the rest timer enter the same object from outside, and delayed
 * callbacks hold a checked reference to it instead of a bare pointer.
 */
#include "src/app/GameManager.h"

#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/sdk/CrashReporter.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/MainPanel.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/VoiceCommand.h"
#include "src/app/Window.h"
#include "src/app/WindowManager.h"
#include "src/config/AppConfig.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AnalysisManager.h"
#include "src/platform/AppChannel.h"
#include "src/platform/InitAndroidSDK.h"
#include "src/settings/ParentsPanel.h"

namespace orvella {
namespace {

// Creates a full screen from its template on the low layer, named `name`; nullptr (logged) when
// the template or its T is missing.
template <typename T>
T* AttachFullScreen(MainPanel* main, const char* path, const char* name) {
    // Each step passes a null on to the next, so a missing main panel, layer, template or
    // component all end in the one error branch below.
    engine::SceneObject* low = main != nullptr ? main->GetLowPanel() : nullptr;
    engine::SceneObject* object = low != nullptr ? engine::ui::AddChild(path, low) : nullptr;
    T* panel = object != nullptr ? object->GetComponent<T>() : nullptr;
    if (panel == nullptr) {
        engine::Log::Error("APP: cannot open {} from {}", name, path);
        // The template can load and still lack the component; the half-usable object is removed so
        // it does not stay on the layer.
        if (object != nullptr) {
            object->Destroy();
        }
        return nullptr;
    }
    object->SetName(name);
    return panel;
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

UserInfoManager* User() { return UserInfoManager::Instance(); }

}  // namespace

// Installs the channel reader and the three handlers that the host reaches by method name. The
// reader fetches Signal at each call, so it also sees the value StartUp sets later.
void GameManager::Awake() {
    // The host-call and analytics layer below reads the channel through this reader.
    AppChannel::SetReader([] { return GameManager::Instance().Signal; });
    RegisterMethod("InitMessage", [this](std::string_view t) { InitMessage(std::string(t)); });
    RegisterMethod("OnASRResult", [this](std::string_view t) { OnASRResult(std::string(t)); });
    RegisterMethod("OnNLUResult", [this](std::string_view t) { OnNLUResult(std::string(t)); });
}

void GameManager::StartUp(const ChannelProfile& profile) {
    if (_bStarted) {
        return;
    }
    // Set before the steps run, so a second call, even one made from within them, returns at once
    // and cannot start the reporter or the rest timer twice.
    _bStarted = true;
    // The scene's build settings, unless the configuration turns them on.
    WatchMode = WatchMode || profile.watchMode;
    DebugMode = DebugMode || profile.debugMode;

    // 1. The bundle loader reads from the streaming-assets folder in debug mode, and only then
    // does the debug log run: its lines (requests, replies, paths) are for developers.
    ResourceManager::Instance().DebugMode = DebugMode;
    engine::Log::SetDebugEnabled(DebugMode);

    // 2. Endpoints are formed from the test server's base URL from here on.
    TestServer = TestServer || profile.testServer;
    // Runs before the steps that may use the network, so that they already see the test addresses.
    if (TestServer) {
        Constant::Init(AppConfig::Current(), true, Constant::RES_LOCAL_ADDRESS);
    }

    // 3. The channel profile of this build.
    RemoteControl = profile.remoteControl;
    // Unlike the switches combined with || above, this and RemoteControl take the profile's value
    // outright, so a scene value of true can become false here.
    UserSystem = profile.userSystem;
    if (UserInfoManager* user = User()) {
        // Signal is read back from the user manager instead of copied from the profile, so both
        // hold the same channel. Later steps depend on it: the log line and the rest reminder read
        // Signal.
        user->SetSigName(profile.signal);
        Signal = user->GetSigType();
    } else {
        Signal = profile.signal;
    }

    // 4. Watch layout.
    if (WatchMode) {
        if (MainPanel* main = GetMainPanel()) {
            if (engine::CanvasScaler* scaler = main->CanvasScaler()) {
                scaler->SetReferenceResolution({640.0f, 360.0f});
            }
        }
    }

    // 5. The host bridge.
    if (engine::Application::PlatformName() == "Android") {
        InitAndroidSDK::Instance().InitSDK();
    }

    // 6.
    engine::Log::Info("渠道来源:{}遥控器版本:{}", SignalTypeName(Signal), TrueFalse(RemoteControl));

    // 7. Crash reports, not while debugging.
    if (!DebugMode) {
        // A set StartCrashReporter replaces the built-in start completely, including the check for
        // an app id.
        if (StartCrashReporter) {
            StartCrashReporter();
        } else {
            const SdkSettings& sdk = AppConfig::Current().sdk;
            // Desktop builds use the Android id: there is no iOS build.
            const std::string& appId = sdk.crashReporterAndroidAppId;
            if (appId.empty()) {
                engine::Log::Info("CRASH: no crash-reporter app id configured; reporter off");
            } else if (engine::CrashReporter::Start(
                           appId,
                           std::filesystem::path(engine::Application::PersistentDataPath()) /
                               "crashes",
                           engine::Application::VersionText())) {
                // Reached only when the reporter has started; a failed start leaves the exception
                // handler alone.
                engine::CrashReporter::EnableExceptionHandler(true);
            }
        }
    }

    // 8.
    AnalysisManager::Instance().InAnalysisManager();
    // 9.
    GoMenuPanel();
    // 10.
    waitToTakeARest();
}

MainPanel* GameManager::GetMainPanel() {
    // Looks again whenever the kept reference is empty, so a main panel that appears late or is
    // replaced is still found. Callers must handle null.
    if (!_mainPanel) {
        _mainPanel = MainPanel::Find();
    }
    return _mainPanel.Get();
}

// ---- Screens ------------------------------------------------------------------------------

void GameManager::GoMenuPanel() {
    // Comes before the checks, so the music starts whether the menu is reused, newly built or
    // cannot be built.
    AudioManager::Instance().PlayBgSound(MAIN_BG_SOUND);
    // A menu that was only hidden, as after a voice command, is shown again; one removed by a
    // model or AR screen is built anew below.
    if (_menuPanel) {
        if (MainPanel* main = GetMainPanel()) {
            main->ShowMenuPanel(true);
        }
        return;
    }
    MainPanel* main = GetMainPanel();
    engine::SceneObject* low = main != nullptr ? main->GetLowPanel() : nullptr;
    if (low == nullptr) {
        engine::Log::Error("APP: no low layer for the menu");
        return;
    }
    engine::SceneObject* menu = engine::ui::AddChild(MENU_PANEL_PATH, low);
    if (menu == nullptr) {
        engine::Log::Error("APP: menu template {} is missing", MENU_PANEL_PATH);
        return;
    }
    menu->SetName("MenuPanel");
    // The other screens go only once the new menu exists, so a missing layer or template leaves
    // the current screen up. The cache is cleared last, after those screens have been told to go.
    _menuPanel = menu;
    destroyModelPanel();
    destroyARModelPanel();
    engine::Resources::ClearCache();
}

void GameManager::GoModelPanel(const std::string& courseId, const std::string& modelId,
                               std::function<void()> callback) {
    // The course must be current before the panel opens, because GetCurCoursePath() builds its
    // result from it.
    if (!CurCourseInfo || CurCourseInfo->Id != courseId) {
        LoadCourseData(courseId, {});
    }
    destroyModelPanel();
    auto* panel = AttachFullScreen<ModelPanelBase>(GetMainPanel(), MODEL_PANEL_PATH, "ModelPanel");
    if (panel == nullptr) {
        return;
    }
    // Stored before Init, because the ready callback compares this reference with the opened
    // panel; if Init called back at once, an unset reference would make it give up.
    _modelPanel = panel;
    engine::Ref<GameManager> self(this);
    engine::Ref<ModelPanelBase> opened(panel);
    panel->Init(modelId, [self, opened, callback = std::move(callback)] {
        GameManager* game = self.Get();
        // A model screen replaced before it became ready leaves the other screens alone.
        if (game == nullptr || !opened || game->_modelPanel.Get() != opened.Get()) {
            return;
        }
        // The menu and AR screen stay until the model screen reports that it is ready, so the old
        // screen covers the loading time.
        game->destroyMenu();
        game->destroyARModelPanel();
        if (callback) {
            callback();
        }
    });
}

void GameManager::GoARModelPanel(const std::string& arId, std::function<void()> callback) {
    destroyARModelPanel();
    engine::Ref<GameManager> self(this);
    // The panel is created inside the callback, so it opens only after the AR entry's data step
    // calls back. An unknown id ends in a warning with no callback, and the menu or model screen
    // then stays as it is.
    LoadARData(arId, [self, arId, callback = std::move(callback)] {
        GameManager* game = self.Get();
        if (game == nullptr) {
            return;
        }
        auto* panel = AttachFullScreen<ARModelPanelBase>(game->GetMainPanel(), AR_MODEL_PANEL_PATH,
                                                         "ARModelPanel");
        if (panel == nullptr) {
            return;
        }
        game->_arModelPanel = panel;
        panel->Init(arId);
        // Unlike the model screen, the AR screen does not wait for a ready signal: the other
        // screens go right after Init returns.
        game->destroyMenu();
        game->destroyModelPanel();
        if (callback) {
            callback();
        }
    });
}

void GameManager::GoLoadingPanel(bool show) {
    if (!show) {
        if (engine::SceneObject* panel = _loadingPanel.Get()) {
            panel->Destroy();
        }
        // Emptied along with the destroy, so a later show builds a new panel instead of returning
        // early on the old one.
        _loadingPanel.Reset();
        return;
    }
    // Repeated shows share one panel and are not counted, so a single hide removes it however many
    // shows came before.
    if (_loadingPanel) {
        return;
    }
    MainPanel* main = GetMainPanel();
    engine::SceneObject* high = main != nullptr ? main->GetHighPanel() : nullptr;
    if (high == nullptr) {
        return;
    }
    _loadingPanel = engine::ui::AddChild(LOADING_PANEL_PATH, high);
}

void GameManager::destroyMenu() {
    if (engine::SceneObject* menu = _menuPanel.Get()) {
        menu->Destroy();
    }
    // Leaves the reference empty, which makes the next GoMenuPanel() build a new menu instead of
    // showing this one.
    _menuPanel.Reset();
}

void GameManager::destroyModelPanel() {
    if (ModelPanelBase* panel = _modelPanel.Get()) {
        panel->GetSceneObject().Destroy();
    }
    _modelPanel.Reset();
}

void GameManager::destroyARModelPanel() {
    if (ARModelPanelBase* panel = _arModelPanel.Get()) {
        panel->GetSceneObject().Destroy();
    }
    _arModelPanel.Reset();
}

void GameManager::hideMenu() {
    // Only hides the menu; the object and its reference stay, so GoMenuPanel() can bring it back
    // without loading the template.
    if (MainPanel* main = GetMainPanel()) {
        main->ShowMenuPanel(false);
    }
}

void GameManager::LoadCourseData(const std::string& courseId, std::function<void(bool)> callback) {
    if (CurCourseInfo && CurCourseInfo->Id == courseId) {
        if (callback) {
            callback(true);
        }
        return;
    }
    // Replaces the current course even when the id is unknown, so after a failed lookup there is
    // no current course and GetCurCoursePath() is empty.
    CurCourseInfo = ConfigManager::Instance().GetCourseInfoById(courseId);
    if (!CurCourseInfo) {
        engine::Log::Warn("APP: course {} is not in the course table", courseId);
        if (callback) {
            callback(false);
        }
        return;
    }
    // The callback is handed on to the content layer, which receives the stored CurCourseInfo
    // entry itself, not a local copy made here.
    ConfigManager::Instance().InitSingleCourseData(*CurCourseInfo, std::move(callback));
}

void GameManager::LoadARData(const std::string& arId, std::function<void()> callback) {
    if (CurARInfo && CurARInfo->ID == arId) {
        if (callback) {
            callback();
        }
        return;
    }
    CurARInfo = ConfigManager::Instance().GetARInfoById(arId);
    if (!CurARInfo) {
        engine::Log::Warn("APP: AR entry {} is not in the AR table", arId);
        return;
    }
    ConfigManager::Instance().InitSingleARData(*CurARInfo, std::move(callback));
}

std::string GameManager::GetCurCoursePath() const {
    // Ends in a slash so a file name can be added directly: a course named "abc" gives
    // "course/abc/". Without a current course the result is empty, not "course//".
    return CurCourseInfo ? "course/" + CurCourseInfo->Name + "/" : std::string();
}

std::string GameManager::GetCurARPath() const {
    return CurARInfo ? "ar/" + CurARInfo->Name + "/" : std::string();
}

void GameManager::openWindowThen(std::string_view className, std::function<void(Window*)> shown) {
    WindowManager::Instance().ShowByName(className, std::move(shown));
}

// ---- Voice --------------------------------------------------------------------------------

void GameManager::OnASRResult(const std::string& text) {
    engine::Log::Info("OnASRResult:{}", text);
}

void GameManager::OnNLUResult(const std::string& msg) {
    engine::Log::Info("OnNLUResult:{}", msg);
    const VoiceCommand command = ParseVoiceCommand(msg);
    // Exit is handled first because it opens no window; the two commands left after the None check
    // differ only in the window name.
    if (command == VoiceCommand::Exit) {
        QuitApp();
        return;
    }
    if (command == VoiceCommand::None) {
        return;
    }
    engine::Ref<GameManager> self(this);
    openWindowThen(command == VoiceCommand::OpenCourses ? "CoursePanel" : "CourseTestPanel",
                   [self](Window*) {
                       if (GameManager* game = self.Get()) {
                           // Runs from the window's shown callback, so the menu stays visible
                           // until the requested window is there.
                           game->hideMenu();
                       }
                   });
}

// ---- Eye-rest reminder --------------------------------------------------------------------

void GameManager::waitToTakeARest() {
    // The reminder is for touch use on two channels only. RemoteControl and Signal must be set by
    // then, which is why StartUp calls this as its last step.
    if (RemoteControl) {
        return;
    }
    if (Signal != SignalType::apple && Signal != SignalType::tarv) {
        return;
    }
    engine::Ref<GameManager> self(this);
    Timing::Instance().AddTimingEvent(REST_TIMER, REST_SECONDS, [self] {
        if (GameManager* game = self.Get()) {
            game->onRestTime();
        }
    });
}

void GameManager::onRestTime() {
    engine::Ref<GameManager> self(this);
    WindowManager::Instance().Show<ParentsPanel>([self](ParentsPanel* panel) {
        panel->SetRestTip(REST_TIP);
        GameManager* game = self.Get();
        if (game == nullptr) {
            return;
        }
        // A model screen may not be open when the timer fires, for example while the menu is up;
        // the reminder still appears and only this step is skipped.
        if (ModelPanelBase* model = game->GetModelPanel()) {
            model->CloseAllFunctions();
        }
        AudioManager::Instance().PlaySound(REST_SOUND);
        // The next wait begins from the panel's callback, not when the reminder opens, so the time
        // spent on the panel does not count towards it.
        panel->SetParentsCallback([self] {
            if (GameManager* g = self.Get()) {
                g->waitToTakeARest();
            }
        });
    });
}

void GameManager::QuitApp() { engine::Application::Quit(); }

}  // namespace orvella
