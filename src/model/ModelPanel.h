// ModelPanel: the model screen — one animated model of the current course in its background
// scene, the model's name (with a pinyin line for names written as pinyin keys), the narrated
// name and introduction, a column of function buttons the course switches on, a button that
// moves on to the next model, and touch and camera control (DragTouch on "touchBt",
// CameraController on the main camera).
//
// Loading chains (main thread, bundle callbacks): scene bundle → its music, and scene → model →
// name clip → intro clip → narration. A missing scene bundle shows "资源不存在！" and nothing else
// of the screen loads; the ready action of Init runs once the scene is in place.
//
// The function column is one table (Functions(): code, button, panel, set-up, flag, close call,
// analytics id). Function panels are attached by their type names ("ModelFoodPanel",
// "ModelSizePanel", …) from the component registry and driven by their method names, so a panel
// of another module (the planet views) joins the screen once that module registers it; until
// then an error names the missing type and its button still opens and closes the function's
// state.
//
// Idle: after 20 s without action (and no function open) the camera turns 0.3 degrees a frame
// about the model until the next action; NoOperaTimer below 0 switches the turn off.
//
// Remote control: when a model arrives the first active column button takes the focus (later
// focus moves speak the button's name unless the narration runs). The column answers only up
// and down; Down past its last button reaches "nextAnim". Held left/right turn the camera 3
// degrees a frame; OK, Back and the arrows drive the open function (addRemoteListener).
//
// Timers: "nextAnim", owned by "ModelPanel".
//
// The definitions are split by concern: ModelPanel.cpp (opening, next model, idle turn,
// closing), ModelPanelLoading.cpp (the bundle chain), ModelPanelFunctions.cpp (the column),
// ModelPanelNarration.cpp, ModelPanelAnimation.cpp, ModelPanelRemote.cpp and
// ModelPanelWatchLayout.cpp.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "src/app/GameManagerScreens.h"
#include "src/content/ContentRecords.h"
#include "src/model/DragTouchScreen.h"
#include "src/platform/AnalyticsEventID.h"

namespace engine {
class Animator;
class AssetBundle;
class Image;
class RectTransform;
class SceneObject;
class Text;
class Transform;
}  // namespace engine

namespace orvella {

class CameraController;
class DragTouch;

class ModelPanel : public ModelPanelBase, public DragTouchScreen {
    ORVELLA_COMPONENT(ModelPanel)

public:
    static constexpr const char* TIMER_OWNER = "ModelPanel";
    static constexpr const char* NEXT_TIMER = "nextAnim";
    static constexpr float NEXT_COOL_DOWN = 0.5f;
    static constexpr float IDLE_TURN_DEGREES = 0.3f;
    static constexpr float REMOTE_TURN_DEGREES = 3.0f;

    ModelPanel() = default;
    ModelPanel(const ModelPanel& other);

    // Seconds without action; below 0 the idle turn is off until an action sets 0.
    float NoOperaTimer = 0.0f;

    void Init(const std::string& modelId, std::function<void()> scenesFinished) override;
    void NextModels();
    void releaseCurModelRes();
    void Back();

    // ---- Playback and functions ----
    void PlayIntro(bool mute);
    void PlayAnim() override;
    void PlayEatAnim(bool eat);
    void PlayModelOtherAudio();
    bool IsAnimIdle() const;
    bool IsInFunctions() const;
    void CloseAllFunctions() override;
    void ShowTip(bool show);
    void ShowRightUI(bool show);
    void addRotateListener(int code);
    void addRemoteListener(int code);

    void ResetNoOperaTimer() override { NoOperaTimer = 0.0f; }

    // ---- Read by the function panels and scene behaviours ----
    engine::SceneObject* GetCurModel() const { return _goModel.Get(); }
    engine::SceneObject* GetScenes() const { return _goScene.Get(); }
    const ModelInfo* GetCurModelInfo() const { return _curModelInfo ? &*_curModelInfo : nullptr; }
    CameraController* GetCurCamController() const { return _cameraController.Get(); }
    DragTouch* GetDragTouchMgr() const { return _dragTouch.Get(); }
    bool IsPlayingIntro() const { return _isPlayIntro; }
    int CurAnimIndex() const { return _curAnimIndex; }
    bool IsNextCoolingDown() const { return _bIsNextAnimCD; }
    // The open-state of a function by its code ("1" … "8"), "know" for the knowledge points.
    bool IsFunctionOpen(const std::string& code) const;

    // One function of the column: its code in the course's list, its button, the panel it
    // drives (attached by registered type name on the object at `panelHost`, "" = the screen)
    // with the method run once attached, its open-flag, how the button opens and closes it, and
    // the analytics event of an opening. The table is ModelPanelFunctions.cpp's FUNCTIONS, in the
    // order CloseAllFunctions closes them.
    struct Function {
        const char* code;
        const char* button;
        const char* panelType;  // none: the function has no panel
        const char* panelHost;
        const char* setUp;  // none: no set-up call
        engine::Ref<engine::Component> ModelPanel::*panel;
        bool ModelPanel::*flag;  // none: no open state (the animation button)
        void (ModelPanel::*onClick)(const Function&);
        const char* closeMethod;  // with its argument below; none: nothing to close
        const char* closeArgument;
        std::optional<AnalyticsEventID> event;
    };
    static std::span<const Function> Functions();
    static const Function* FindFunction(std::string_view code);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    engine::SceneObject* find(const char* path) const;
    void initScenes(std::function<void()> scenesFinished);
    void initUI();
    void initModel();
    void initCamera();
    void initKnowPoint();
    void onModelLoaded(std::shared_ptr<engine::AssetBundle> bundle, const std::string& modelId);
    void onNextClicked();
    void focusFirstButton();
    void setIntroImage(bool playing);
    void setUpPlanetCamera();

    void addFunction(const Function& f);
    void openPanelFunction(const Function& f);
    void toggleSizeFunction(const Function& f);
    void playAnimFunction(const Function& f);
    void openKnowledgeFunction(const Function& f);
    void toggleRelationFunction(const Function& f);
    void openPlanetFunction(const Function& f);
    bool isPlanetShowRunning() const;
    // Attaches a function panel by its registered type name; none, and an error naming the type,
    // when no module registered it (the button then opens and closes only the function's state).
    engine::Component* attachPanel(const char* typeName, engine::SceneObject* host);
    // Runs a panel's method by name; a missing panel or method is logged (once per panel and
    // method) so a button never fails silently.
    bool callPanel(engine::Component* panel, std::string_view method,
                   std::string_view argument = {});
    float activityValue() const { return _planetCamManager ? -1.0f : 0.0f; }
    void keepFocusInColumn();
    engine::Coroutine setRemoteControl();
    void setWatchFitter();

    std::string _strAbScenePath;
    std::string _strAbModelPath;
    std::string _strAbIntroPath;
    std::string _strAbNamePath;
    std::string _strAbBgSoundPath;
    std::string _strAbOtherSound;

    engine::Ref<engine::Component> _knowPointPanel;
    engine::Ref<engine::Component> _modelFoodPanel, _modelSizePanel, _modelChangePanel, _storyPanel,
        _relativePanel, _planetPanel, _structurePanel, _planetCamManager;
    engine::Ref<CameraController> _cameraController;
    engine::Ref<DragTouch> _dragTouch;

    std::optional<ModelInfo> _curModelInfo;
    engine::Ref<engine::SceneObject> _goScene;
    engine::Ref<engine::SceneObject> _goModel;
    engine::Ref<engine::Animator> _anim;
    engine::Ref<engine::SceneObject> _trButtons;
    engine::Ref<engine::Text> _teName;
    engine::Ref<engine::Text> _tePinyin;
    engine::Ref<engine::Text> _teName2;
    engine::Ref<engine::SceneObject> _trBtmPanel, _trRightPanel, _trCenterPanel, _trTipPanel;
    engine::Ref<engine::RectTransform> _trFunctionsBts;
    engine::AudioClipPtr _acName, _acIntro, _acOther;
    engine::Ref<engine::Image> _imgIntroBt;

    bool _isPlayIntro = false;
    bool _bIsFcFood = false, _bIsChange = false, _bIsKnowPoint = false, _bIsThanTheSize = false,
         _bIsPlayStory = false, _bIsPlanetInter = false, _bIsPlanetSize = false,
         _bIsStructure = false;
    bool _bIsNextAnimCD = false;
    bool _bIsShowRightUI = false;
    bool _bFocusCallbackSeen = false;
    int _curAnimIndex = 1;
    float _timeLimit = 20.0f;
    // Clips belong to their bundles: a clip counts as present only while its bundle is open.
    std::string _nameClipBundle, _introClipBundle;
    std::vector<std::string> _reportedMissing;  // "type.method" already logged by callPanel
};

}  // namespace orvella
