/*
 * Runs the model screen from opening to closing: Init looks up the model record, wires the child
 * objects and starts the scene load, and Update keeps the idle clock for the camera turn.
 * NextModels replaces the model within the same screen: it closes functions, releases the old
 * model's bundles, picks the following table entry and starts its load. The release goes by stored
 * path strings, so these must still name the old model when releaseCurModelRes runs. OnDestroy
 * uses the same release and then drops the scene, its music and the timers.
 */
#include "src/model/ModelPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouch.h"
#include "src/model/ModelPanelSupport.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

using namespace model_panel;

// A copy is a screen not yet opened.
ModelPanel::ModelPanel(const ModelPanel& other) : ModelPanelBase(other) {}

engine::SceneObject* ModelPanel::find(const char* path) const {
    return GetSceneObject().Find(path);
}

// Expects the screen's child objects to exist already, though most lookups tolerate an absent one.
// The model record comes first because the camera set-up and the analytics entry read it. An
// unknown id is logged and leaves the record empty, and the remaining set-up still runs.
void ModelPanel::Init(const std::string& modelId, std::function<void()> scenesFinished) {
    ConfigManager& config = ConfigManager::Instance();
    if (auto info = config.GetModelInfoById(modelId)) {
        _curModelInfo = *info;
    } else {
        engine::Log::Error("MODEL: model {} is not in the course's model table", modelId);
        _curModelInfo.reset();
    }
    _trBtmPanel = find("BottomPanel");
    _trRightPanel = find("RightPanel");
    _trCenterPanel = find("CenterPanel");
    _trButtons = find("RightPanel/functionBts/buttons");
    if (engine::SceneObject* fb = find("RightPanel/functionBts")) {
        _trFunctionsBts = engine::AsRectTransform(fb->GetTransform());
    }
    if (engine::SceneObject* intro = find("RightPanel/functionBts/buttons/intro_bt")) {
        _imgIntroBt = intro->GetComponent<engine::Image>();
    }
    if (engine::SceneObject* touch = find("touchBt")) {
        _dragTouch = touch->GetComponent<DragTouch>();
        if (!_dragTouch) _dragTouch = touch->AddComponent<DragTouch>();
        // DragTouch reports to this screen through a raw pointer, set whether the component was
        // found or has just been added.
        _dragTouch->screen = this;
    }
    if (engine::SceneObject* name = find("NamePanel/Text")) {
        _teName = name->GetComponent<engine::Text>();
    }

    GameManager& game = GameManager::Instance();
    if (MainPanel* main = game.GetMainPanel()) {
        // One factor from the main panel scales the right column and the next button alike on all
        // three axes.
        const float r = main->GetScreenAutoSizeRate();
        if (auto* right = _trRightPanel.Get()) right->GetTransform().SetLocalScale(glm::vec3(r));
        if (auto* next = find("CenterPanel/nextAnim"))
            next->GetTransform().SetLocalScale(glm::vec3(r));
    }

    if (engine::Camera* main = engine::Camera::Main()) {
        _cameraController = main->GetComponent<CameraController>();
        if (!_cameraController)
            _cameraController = main->GetSceneObject().AddComponent<CameraController>();
    }
    if (_cameraController && _curModelInfo) {
        _cameraController->InitCamera(*_curModelInfo, nullptr);
    }

    // The action is moved into the loading chain, so scenesFinished must not be used below this
    // point.
    initScenes(std::move(scenesFinished));
    initUI();

    engine::SceneObject* back = find("back");
    // The two input styles exclude each other here: the remote gets column focus and its
    // coroutine, while touch gets the back button, the name position and, in watch mode, the watch
    // layout.
    if (game.RemoteControl) {
        if (game.Signal == SignalType::vovozazez) setActive(find("CenterPanel/nextAnim"), false);
        keepFocusInColumn();
        StartCoroutine(setRemoteControl());
    } else {
        if (game.WatchMode) setWatchFitter();
        if (back != nullptr) {
            back->SetActive(true);
            // The listener holds a Ref rather than this, so a click that comes after the screen
            // has gone does nothing.
            engine::Ref<ModelPanel> self(this);
            MyUtils::AddButtonListener(*back, [self] {
                if (ModelPanel* p = self.Get()) p->Back();
            });
        }
        if (engine::SceneObject* namePanel = find("NamePanel")) {
            if (auto* rt = engine::AsRectTransform(namePanel->GetTransform())) {
                rt->SetAnchoredPosition(game.Signal == SignalType::didaduvari
                                            ? glm::vec2(0, -115)
                                            : glm::vec2(100, -115));
            }
        }
    }
    record(AnalyticsEventID::CLICK_MODEL, _curModelInfo ? _curModelInfo->Chinese : "");
    AnalysisManager::Instance().RecordPage("ModelPanel", true);
}

void ModelPanel::onNextClicked() {
    // Even a press refused by the cool-down counts as action; setting 0 also turns the idle turn
    // back on if the timer was negative.
    NoOperaTimer = 0.0f;
    GameManager& game = GameManager::Instance();
    if (_bIsNextAnimCD && !game.DebugMode) {
        Toast::Show("哎呀，你按得的太快啦，让我喘口气吧~");
        AudioManager::Instance().PlayOtherSound("sounds/game/tooQuick");
        return;
    }
    NextModels();
    // Further presses are refused until the timer clears this flag 0.5 s later. Debug mode ignores
    // the flag but still sets it.
    _bIsNextAnimCD = true;
    engine::Ref<ModelPanel> self(this);
    Timing::Instance().AddTimingEvent(
        NEXT_TIMER, NEXT_COOL_DOWN,
        [self] {
            if (ModelPanel* p = self.Get()) p->_bIsNextAnimCD = false;
        },
        TIMER_OWNER);
}

void ModelPanel::NextModels() {
    // Functions are closed while the old model and its record are still in place; the record is
    // replaced only after the release.
    CloseAllFunctions();
    releaseCurModelRes();
    AudioManager::Instance().RemoveAudioTimeListener();
    if (_isPlayIntro) PlayIntro(true);
    const auto& table = ConfigManager::Instance().GetCurCourseModelDc();
    if (table.Empty()) {
        engine::Log::Error("MODEL: 遍历下一个模型错误!");
        return;
    }
    const auto& entries = table.Entries();
    // The default 0 serves a current model that is absent from the table. Otherwise the step
    // wraps: with 5 entries, index 4 gives (4 + 1) % 5 = 0, and a table of one entry loads the
    // same model again.
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (_curModelInfo && entries[i].first == _curModelInfo->Id) {
            next = (i + 1) % entries.size();
            break;
        }
    }
    _curModelInfo = *entries[next].second;
    initModel();
    // A model without a planet record passes "0" as its camera size.
    if (_planetCamManager) {
        auto planet = ConfigManager::Instance().GetPlanetInfoById(_curModelInfo->Id);
        callPanel(_planetCamManager.Get(), "Init", planet ? planet->CamIdleSize : "0");
    }
    record(AnalyticsEventID::CLICK_PLAY_NEXT);
}

void ModelPanel::releaseCurModelRes() {
    engine::SceneObject* model = _goModel.Get();
    // The model object stands for its whole set of bundles, so a repeated call, such as closing
    // after a release, unloads nothing twice.
    if (model == nullptr) {
        return;
    }
    callPanel(_modelFoodPanel.Get(), "DestroyCurFood");
    model->Destroy();
    ResourceManager& res = ResourceManager::Instance();
    res.Unload(_strAbModelPath);
    res.Unload(_strAbNamePath);
    res.Unload(_strAbIntroPath);
    // Their clips went with the bundles.
    _acName.reset();
    _acIntro.reset();
    if (CameraController* cc = _cameraController.Get()) cc->StopFollow();
    // The path is set only once PlayModelOtherAudio has asked for the sound. The clip must be
    // reset too, because that method replays whatever clip it finds and would give the next model
    // the old sound.
    if (!_strAbOtherSound.empty()) {
        res.Unload(_strAbOtherSound);
        _strAbOtherSound.clear();
        _acOther.reset();
    }
    _goModel = nullptr;
    _anim = nullptr;
}

void ModelPanel::Update() {
    // A negative timer skips the whole update, including the animation check at the end.
    if (NoOperaTimer < 0.0f) return;
    if (IsInFunctions()) {
        NoOperaTimer = 0.0f;
    } else {
        NoOperaTimer += static_cast<float>(GetTime().DeltaTime());
        // The turn starts only above the limit and is applied per frame, so its speed follows the
        // frame rate: 0.3 degrees at 60 frames a second makes 18 degrees a second.
        if (NoOperaTimer > _timeLimit) {
            if (CameraController* cc = _cameraController.Get())
                cc->RotateAround(WORLD_UP, IDLE_TURN_DEGREES);
        }
    }
    // A running animation holds the clock at 0, so the 20 s count from its end. Once idle, this
    // ends the camera following that PlayAnim switched on.
    if (_goModel && _anim) {
        if (IsAnimIdle()) {
            if (CameraController* cc = _cameraController.Get()) cc->Follow(false);
        } else {
            NoOperaTimer = 0.0f;
        }
    }
}

void ModelPanel::Back() {
    WindowManager::Instance().ShowByName("ModelSelectPanel");
    // Bundles, sounds and timers are left to OnDestroy, so closing by another route releases them
    // as well.
    GetSceneObject().Destroy();
}

void ModelPanel::OnDestroy() {
    if (GameManager::Instance().RemoteControl && RemoteController::HasInstance()) {
        RemoteController::Instance().RemoveAllListener();
    }
    releaseCurModelRes();
    // The scene object goes before the bundle it came from is unloaded.
    if (engine::SceneObject* scene = _goScene.Get()) scene->Destroy();
    ResourceManager& res = ResourceManager::Instance();
    if (!_strAbScenePath.empty()) res.Unload(_strAbScenePath);
    if (!_strAbBgSoundPath.empty()) res.Unload(_strAbBgSoundPath);
    callPanel(_knowPointPanel.Get(), "Release");
    AudioManager::Instance().StopAllSound();
    // Removal by owner also drops a next-button cool-down that is still running.
    if (Timing::HasInstance()) Timing::Instance().RemoveTimingEventsByBelong(TIMER_OWNER);
    AnalysisManager::Instance().RecordPage("ModelPanel", false);
}

}  // namespace orvella
