// GameManager: the application controller. It fixes the channel and the mode flags every other
// part reads, runs the start-up steps (platform bridge, crash reporter, analytics, main menu,
// eye-rest reminder), owns the three full screens of the low layer (menu, model screen, AR model
// screen) and the loading overlay and is the one place that switches between them. It remembers
// the current course and AR entry, carries out a direct launch (a start straight into a course,
// model, test or settings screen named by a host message, the menu banner or a notice), and
// routes the voice assistant's results.
//
// Host entry points, delivered as host messages to the object "GameManager": "InitMessage",
// "OnASRResult", "OnNLUResult".
//
// Screens of other modules are opened by their class name through the window stack
// (WindowManager::ShowByName); the calls the controller makes on them beyond the base window go
// through their named methods ("InitData" on "TestPanel", "OnClickCourse" on "CoursePanel").
// The model screens derive from ModelPanelBase / ARModelPanelBase (GameManagerScreens.h).
//
// Ordering: the operations that wait (table loads, package checks, window openings) complete on
// later frames through callbacks on the main thread, so the steps of a direct launch are strictly
// sequential.
//
// The direct launch lives in GameManagerDirectLaunch.cpp, as the voice command parser lives in
// VoiceCommand.cpp.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "src/app/GameManagerScreens.h"
#include "src/app/PersistentSingleton.h"
#include "src/content/ContentRecords.h"
#include "src/net/SignalType.h"

namespace orvella {

struct ChannelProfile;
class MainPanel;
class WebRequest;
class Window;

class GameManager : public PersistentSingleton<GameManager> {
    ORVELLA_COMPONENT(GameManager)

public:
    static constexpr const char* OBJECT_NAME = "GameManager";
    static constexpr const char* LOADING_PANEL_PATH = "prefabs/LoadingPanel";
    static constexpr const char* MENU_PANEL_PATH = "prefabs/MenuPanel";
    static constexpr const char* MODEL_PANEL_PATH = "prefabs/ModelPanel";
    static constexpr const char* AR_MODEL_PANEL_PATH = "prefabs/ARModelPanel";
    static constexpr const char* MAIN_BG_SOUND = "sounds/main_bg";
    static constexpr const char* REST_SOUND = "sounds/other/rest";
    static constexpr const char* REST_TIMER = "waitToTakeARest";
    static constexpr float REST_SECONDS = 1200.0f;
    static constexpr const char* REST_TIP =
        "小朋友，您已经使用了20分钟啰，要注意眼睛健康哦！请输入数字解锁。";
    static constexpr const char* TOAST_COURSE_MISSING = "资源错误或者未找到，请重新下载!";

    // TV mode: the interface is driven by the arrow, OK and back keys; on-screen back buttons
    // are hidden.
    bool RemoteControl = false;
    bool WatchMode = false;
    bool DebugMode = false;
    bool UserSystem = true;
    SignalType Signal = SignalType::tarv;
    static inline bool TestServer = false;

    // Course whose content tables are loaded, and AR entry whose model table is loaded.
    std::shared_ptr<CourseInfo> CurCourseInfo;
    std::shared_ptr<ARInfo> CurARInfo;

    std::string StrInitedMsg;
    // In a direct launch, the window that counts as the launched screen.
    std::string DirectlyName;
    std::string DirectlyModelId;
    std::string DirectlyTestId;

    // Package presence and updates as the direct launch asks for them. Unset members use the
    // app's resource update (NetServices); tests put doubles here.
    struct PackageChecks {
        // answer(true) when the package folder ("course/<name>", "test/<name>") must be
        // downloaded or updated.
        std::function<void(const std::string& dirPath, std::function<void(bool)> answer)>
            CheckUpdate;
        std::function<bool(const std::string& courseId)> IsExistCourseFile;
    };
    void SetPackageChecks(PackageChecks checks) { _packageChecks = std::move(checks); }

    // The app's gateway to the network (made at start-up by the services); none in tests that
    // do not need it.
    void SetWebRequest(WebRequest* web) { _web = web; }
    WebRequest* GetWebRequest() const { return _web; }

    // What runs in the crash reporter's place when it starts (tests); unset: the engine's
    // CrashReporter with the configured app id, reports in "<data folder>/crashes".
    std::function<void()> StartCrashReporter;

    // ---- Start-up -------------------------------------------------------------------------
    // The start-up steps, in order: debug mode to the bundle loader and the debug log (on only
    // in DebugMode, whatever the build), the test server's base URL,
    // the channel profile, the watch layout, the Android bridge, the channel log line, the
    // crash reporter (unless DebugMode), analytics, the main menu, the rest reminder. Run once
    // when the scene is loaded, before any other component of it starts.
    void StartUp(const ChannelProfile& profile);
    bool IsStarted() const { return _bStarted; }

    // ---- Screens --------------------------------------------------------------------------
    void GoMenuPanel();
    // callback (may be empty) runs once the model screen reports its scenes ready.
    void GoModelPanel(const std::string& courseId, const std::string& modelId,
                      std::function<void()> callback);
    void GoARModelPanel(const std::string& arId, std::function<void()> callback);
    // The loading overlay: true attaches "prefabs/LoadingPanel" to the high layer (once), false
    // destroys it.
    void GoLoadingPanel(bool show);

    void LoadCourseData(const std::string& courseId, std::function<void(bool)> callback);
    void LoadARData(const std::string& arId, std::function<void()> callback);
    // "course/" + CurCourseInfo.Name + "/" and "ar/" + CurARInfo.Name + "/" (empty when none).
    std::string GetCurCoursePath() const;
    std::string GetCurARPath() const;

    // The root screen (found once by its object name, then cached).
    MainPanel* GetMainPanel();
    engine::SceneObject* GetMenuPanelObject() const { return _menuPanel.Get(); }
    // The menu registers itself here when the controller creates it.
    void SetMenuPanelObject(engine::SceneObject* menu) { _menuPanel = menu; }
    ModelPanelBase* GetModelPanel() const { return _modelPanel.Get(); }
    ARModelPanelBase* GetARModelPanel() const { return _arModelPanel.Get(); }
    engine::SceneObject* GetLoadingPanelObject() const { return _loadingPanel.Get(); }

    // ---- Direct launch and voice ----------------------------------------------------------
    void InitMessage(const std::string& msg);
    // Carries out a direct launch; an empty message uses StrInitedMsg.
    void GoDirectPanel(const std::string& initMsg);
    void OnASRResult(const std::string& text);
    void OnNLUResult(const std::string& msg);

    // Arms the eye-rest reminder (touch builds on the channels apple and tarv).
    void waitToTakeARest();

    // Ends the app after the current frame.
    static void QuitApp();

protected:
    void Awake() override;

private:
    void openWindowThen(std::string_view className, std::function<void(Window*)> shown);
    void hideMenu();
    void destroyMenu();
    void destroyModelPanel();
    void destroyARModelPanel();
    void directCourse(const std::vector<std::string>& parts);
    void directTest(const std::vector<std::string>& parts);
    void openCourse(const std::string& screen, const std::string& courseId,
                    const std::string& modelId);
    void openTest(const std::string& courseId);
    void checkUpdate(const std::string& dirPath, std::function<void(bool)> answer);
    bool isExistCourseFile(const std::string& courseId);
    void onRestTime();

    bool _bStarted = false;
    WebRequest* _web = nullptr;
    PackageChecks _packageChecks;
    engine::Ref<MainPanel> _mainPanel;
    engine::Ref<engine::SceneObject> _menuPanel;
    engine::Ref<ModelPanelBase> _modelPanel;
    engine::Ref<ARModelPanelBase> _arModelPanel;
    engine::Ref<engine::SceneObject> _loadingPanel;
};

}  // namespace orvella
