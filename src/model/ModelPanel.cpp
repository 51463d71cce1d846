/*
 * Runs the screen for one model at a time: background scene, model, name, spoken intro and the
 * function buttons the course lists. Init finds the template's objects and starts a chain in which
 * initScenes leads to initModel and that to onModelLoaded, since the model is attached to the
 * loaded scene. NextModels releases the current model and re-enters the chain at initModel.
 * Function panels are called by method name through callPanel, while flags here record which are
 * open. NoOperaTimer is the shared idle clock that input resets and Update advances.
 */
#include "src/model/ModelPanel.h"

#include "engine/anim/Animator.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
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
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouch.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

namespace {

const glm::vec3 WORLD_UP(0.0f, 1.0f, 0.0f);

void record(AnalyticsEventID id, const std::string& label = {}) {
    AnalysisManager::Instance().RecordEvent(id, label);
}

engine::SpritePtr builtinSprite(std::string_view path) {
    return engine::Resources::Load<engine::Sprite>(path);
}

// The clip of a bundle that is open now; none when the bundle is not open.
engine::AudioClipPtr clipOf(const std::shared_ptr<engine::AssetBundle>& bundle,
                            const std::string& name) {
    // A bundle that is not open and a clip that is missing both come out as null, so callers have
    // one case to test.
    if (!bundle) return nullptr;
    auto c = bundle->LoadAsset<const engine::AudioClip>(name);
    return c ? c.Lock() : nullptr;
}

void setActive(engine::SceneObject* o, bool active) {
    if (o != nullptr) o->SetActive(active);
}

}  // namespace

// A copy is a screen not yet opened.
ModelPanel::ModelPanel(const ModelPanel& other) : ModelPanelBase(other) {}

engine::SceneObject* ModelPanel::find(const char* path) const {
    return GetSceneObject().Find(path);
}

// The codes are those of addFunction. "4" is not listed because playing an animation sets no flag
// here, so it reports false just like an unknown code.
bool ModelPanel::IsFunctionOpen(const std::string& code) const {
    if (code == "1") return _bIsFcFood;
    if (code == "2") return _bIsThanTheSize;
    if (code == "3") return _bIsChange;
    if (code == "5") return _bIsPlayStory;
    if (code == "6") return _bIsPlanetInter;
    if (code == "7") return _bIsPlanetSize;
    if (code == "8") return _bIsStructure;
    if (code == "know") return _bIsKnowPoint;
    return false;
}

// Starts the screen for one model. An id missing from the table is logged and the screen still
// opens: the scene loads, but initModel returns at once and no model appears.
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
        // The handler keeps this raw pointer for taps, drags and idle resets, so the touch area
        // must not outlive the screen.
        _dragTouch->screen = this;
    }
    if (engine::SceneObject* name = find("NamePanel/Text")) {
        _teName = name->GetComponent<engine::Text>();
    }

    GameManager& game = GameManager::Instance();
    if (MainPanel* main = game.GetMainPanel()) {
        const float r = main->GetScreenAutoSizeRate();
        if (auto* right = _trRightPanel.Get()) right->GetTransform().SetLocalScale(glm::vec3(r));
        if (auto* next = find("CenterPanel/nextAnim"))
            next->GetTransform().SetLocalScale(glm::vec3(r));
    }

    if (engine::Camera* main = engine::Camera::Main()) {
        _cameraController = main->GetComponent<CameraController>();
        // The controller lives on the main camera and not on this screen, so one that is already
        // there is reused and only a camera without one gets a new one.
        if (!_cameraController)
            _cameraController = main->GetSceneObject().AddComponent<CameraController>();
    }
    if (_cameraController && _curModelInfo) {
        // There is no model to aim at yet, hence the null target; initCamera repeats the call with
        // the model's transform once it is loaded.
        _cameraController->InitCamera(*_curModelInfo, nullptr);
    }

    initScenes(std::move(scenesFinished));
    initUI();

    engine::SceneObject* back = find("back");
    if (game.RemoteControl) {
        // Has to come before keepFocusInColumn, which links the focus to the next-model button
        // only while that button is active.
        if (game.Signal == SignalType::vovozazez) setActive(find("CenterPanel/nextAnim"), false);
        // Needs initUI to have run: the function buttons are switched on there, and inactive
        // buttons are left out of the focus links.
        keepFocusInColumn();
        StartCoroutine(setRemoteControl());
    } else {
        if (game.WatchMode) setWatchFitter();
        if (back != nullptr) {
            back->SetActive(true);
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

// Loads the background scene and goes on from its callback. The finished callback runs only when
// the scene's objects could be made; otherwise a toast is shown and neither the music nor the
// model is requested.
void ModelPanel::initScenes(std::function<void()> scenesFinished) {
    const std::string path = GameManager::Instance().GetCurCoursePath();
    _strAbScenePath = path + "scenes/bgscenes";
    _strAbBgSoundPath = path + "sounds/bg/bgSound";
    engine::Ref<ModelPanel> self(this);
    ResourceManager::Instance().Load(
        _strAbScenePath,
        [self, done = std::move(scenesFinished)](std::shared_ptr<engine::AssetBundle> bundle) {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            // The scene is a template or, as 3D tools export it, a model.
            std::unique_ptr<engine::SceneObject> objects;
            // A template is tried first, and the model route is taken when the bundle has no
            // template of that name. Whatever fails on the way leaves objects null and ends in the
            // toast below.
            if (bundle) {
                if (auto t = bundle->LoadAsset<engine::Template>("BgScenes")) {
                    if (auto tpl = t.Lock()) objects = tpl->Instantiate();
                } else {
                    objects = InstantiateModel(*bundle, "BgScenes");
                }
            }
            if (!objects) {
                Toast::Show("资源不存在！");
                return;
            }
            engine::Scene* scene = p->GetScene();
            // The scene graph takes ownership here and this screen keeps just a reference. As a
            // root of its own the background is not a child of the screen, so OnDestroy has to
            // destroy it explicitly.
            engine::SceneObject& root = scene->AddRoot(std::move(objects));
            root.SetName("BgScenes");
            root.GetTransform().ResetLocal();
            root.SetActive(true);
            p->_goScene = &root;
            ResourceManager::Instance().Load(p->_strAbBgSoundPath,
                                             [](std::shared_ptr<engine::AssetBundle> music) {
                                                 if (auto clip = clipOf(music, "bgSound")) {
                                                     AudioManager::Instance().PlayBgSound(clip);
                                                 }
                                             });
            // Comes after _goScene is set, because onModelLoaded attaches the model to that object
            // and reports an error without it.
            p->initModel();
            if (done) done();
        });
}

// Requests the current model and fills in its name. It runs from the scene callback for the first
// model and from NextModels for later ones, which must have released the old model before the
// paths below are overwritten.
void ModelPanel::initModel() {
    if (!_curModelInfo) {
        return;
    }
    const ModelInfo& info = *_curModelInfo;
    const std::string path = GameManager::Instance().GetCurCoursePath();
    _strAbModelPath = path + "models/" + info.Id;
    _strAbNamePath = path + "sounds/name/name_" + info.Id;
    _strAbIntroPath = path + "sounds/intro/intro_" + info.Id;
    engine::Ref<ModelPanel> self(this);
    // A copy of the id goes with the request, since _curModelInfo may name another model by the
    // time the bundle arrives.
    const std::string id = info.Id;
    ResourceManager::Instance().Load(_strAbModelPath,
                                     [self, id](std::shared_ptr<engine::AssetBundle> b) {
                                         if (ModelPanel* p = self.Get())
                                             p->onModelLoaded(std::move(b), id);
                                     });

    // Names written as a pinyin key ("xiong2|mao1") show the pinyin line over the Chinese name.
    engine::SceneObject* pinyinParent = find("NamePanel/pinyin");
    // Both branches set the visibility of both name areas, because consecutive models may use
    // different forms and the area of the previous one would otherwise stay on screen. A plain
    // name is written as two lines, English above Chinese.
    if (info.English.find('|') != std::string::npos) {
        if (auto* t = _teName.Get()) t->GetSceneObject().SetActive(false);
        // The two labels are looked up for the first pinyin name and kept for later models.
        if (!_tePinyin) {
            if (auto* o = find("NamePanel/pinyin/pinyin"))
                _tePinyin = o->GetComponent<engine::Text>();
            if (auto* o = find("NamePanel/pinyin/Text")) _teName2 = o->GetComponent<engine::Text>();
        }
        if (pinyinParent != nullptr) {
            pinyinParent->GetTransform().SetLocalPosition(glm::vec3(-50, 50, 0));
            pinyinParent->SetActive(true);
        }
        if (auto* t = _tePinyin.Get()) {
            t->SetText(ConfigManager::Instance().GetChineseSpellString(info.English));
        }
        if (auto* t = _teName2.Get()) t->SetText(info.Chinese);
    } else {
        if (auto* t = _teName.Get()) {
            t->SetText(info.English + "\n" + info.Chinese);
            t->GetSceneObject().SetActive(true);
        }
        setActive(pinyinParent, false);
    }
    // Called for each model; the panel itself compares ids and skips the rebuild when its pages
    // already belong to this one.
    initKnowPoint();
    ShowTip(GameManager::Instance().RemoteControl);
    // Each model begins with its animation "a1", whatever number the previous model had reached.
    _curAnimIndex = 1;
    record(AnalyticsEventID::PLAY_MODEL, info.Chinese);
}

void ModelPanel::onModelLoaded(std::shared_ptr<engine::AssetBundle> bundle,
                               const std::string& modelId) {
    // A model that arrives after the child moved on is not shown.
    if (!_curModelInfo || _curModelInfo->Id != modelId || _goModel) {
        return;
    }
    engine::SceneObject* scene = _goScene.Get();
    // A bundle that did not load, a missing scene and a missing asset all lead to a null model,
    // which is logged; the sounds are then not requested.
    std::unique_ptr<engine::SceneObject> model =
        bundle && scene != nullptr ? InstantiateModel(*bundle, modelId) : nullptr;
    if (!model) {
        engine::Log::Error("MODEL: model {} is missing from {}", modelId, _strAbModelPath);
        return;
    }
    const ModelInfo& info = *_curModelInfo;
    engine::SceneObject& go = scene->AddChild(std::move(model));
    // The transform is reset before the table's position, rotation and scale are applied, so
    // nothing the asset brought along adds to them.
    go.GetTransform().ResetLocal();
    go.GetTransform().SetLocalPosition(info.Pos);
    go.GetTransform().SetLocalEulerAngles(info.Ro);
    go.GetTransform().SetLocalScale(glm::vec3(info.Scale));
    _goModel = &go;
    _anim = go.GetComponentInChildren<engine::Animator>(true);

    engine::Ref<ModelPanel> self(this);
    // The two sounds load one after the other, and the intro starts from the inner callback
    // because PlayIntro needs both clips. Each callback compares the id again, as the child may
    // press next between the two loads; a late clip must not be stored for the new model.
    ResourceManager::Instance().Load(
        _strAbNamePath, [self, modelId](std::shared_ptr<engine::AssetBundle> n) {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo || p->_curModelInfo->Id != modelId) return;
            p->_acName = clipOf(n, "name_" + modelId);
            ResourceManager::Instance().Load(
                p->_strAbIntroPath, [self, modelId](std::shared_ptr<engine::AssetBundle> i) {
                    ModelPanel* q = self.Get();
                    if (q == nullptr || !q->_curModelInfo || q->_curModelInfo->Id != modelId)
                        return;
                    q->_acIntro = clipOf(i, "intro_" + modelId);
                    q->PlayIntro(false);
                });
        });
    // Second camera setup for this model, now with a target to look at.
    initCamera();
    focusFirstButton();
    // The manager exists only when the course lists function "6", so other courses skip this whole
    // block.
    if (GameManager::Instance().Signal == SignalType::vovozazez && _planetCamManager) {
        // This channel's planets look better slightly metallic; per-renderer instances, so the
        // bundle's shared materials stay as they are.
        for (auto* r : go.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            for (const auto& m : r->GetMaterials()) {
                if (m && m->Shader() == engine::SHADER_STANDARD) m->SetFloat("_Metallic", 0.4f);
            }
        }
        if (modelId == "3") {
            for (const char* part : {"MoveObj/Atmosphere", "MoveObj/Globe", "MoveObj/Crown"}) {
                setActive(go.Find(part), false);
            }
            setActive(go.Find("MoveObj/Globe2"), true);
        }
    }
}

// Does nothing until a model is on show. Besides the first setup it also brings the camera back
// when the relative-planet function is switched off.
void ModelPanel::initCamera() {
    if (CameraController* cc = _cameraController.Get();
        cc != nullptr && _curModelInfo && _goModel) {
        cc->InitCamera(*_curModelInfo, &_goModel->GetTransform());
    }
}

void ModelPanel::initKnowPoint() {
    if (!_knowPointPanel) {
        if (engine::SceneObject* o = find("CenterPanel/KnowPointPanel")) {
            _knowPointPanel = o->GetComponentByTypeName("KnowPointPanel");
        }
    }
    callPanel(_knowPointPanel.Get(), "InitKnowPoint");
}

// Puts the remote's focus on the first shown button, or on the very first child when none is
// shown. Without a remote or without buttons it does nothing.
void ModelPanel::focusFirstButton() {
    engine::SceneObject* buttons = _trButtons.Get();
    if (buttons == nullptr || buttons->ChildCount() == 0 ||
        !GameManager::Instance().RemoteControl) {
        return;
    }
    engine::SceneObject* first = buttons->Child(0);
    for (engine::SceneObject* c : buttons->Children()) {
        if (c->ActiveSelf()) {
            first = c;
            break;
        }
    }
    // Reset on each call, because setting the focus below may report back once by itself. The
    // callback swallows its first report and speaks the button names from the second one on.
    _bFocusCallbackSeen = false;
    engine::Ref<ModelPanel> self(this);
    RemoteController::Instance().ChangeSelectedTarget(first, true, [self](engine::SceneObject* go) {
        ModelPanel* p = self.Get();
        if (p == nullptr || go == nullptr) return;
        if (!p->_bFocusCallbackSeen) {
            p->_bFocusCallbackSeen = true;  // the initial focus is not spoken
            return;
        }
        // The object's name doubles as the sound's name, so renaming a button in the template also
        // changes which sound is requested. Names stay unspoken while the intro is on.
        if (!p->_isPlayIntro) AudioManager::Instance().PlaySound("sounds/game/" + go->Name());
    });
}

// Uses the panel already on the host, else creates one through the registry by name. A missing
// host or an unregistered type gives null, which callPanel accepts, so a course can list a
// function whose panel is absent without stopping the screen.
engine::Component* ModelPanel::attachPanel(const char* typeName, engine::SceneObject* host) {
    if (host == nullptr) return nullptr;
    if (engine::Component* existing = host->GetComponentByTypeName(typeName)) return existing;
    const engine::ComponentTypeInfo* type = engine::ComponentRegistry::Default().Find(typeName);
    return type != nullptr ? type->create(*host) : nullptr;
}

bool ModelPanel::callPanel(engine::Component* panel, std::string_view method,
                           std::string_view argument) {
    return panel != nullptr && panel->InvokeMethod(method, argument);
}

void ModelPanel::initUI() {
    // Without a course the list is empty: no function button is added, but next, intro and know
    // are still wired.
    const auto& course = GameManager::Instance().CurCourseInfo;
    const std::vector<std::string> functions =
        course ? course->Functions : std::vector<std::string>{};
    for (const std::string& code : functions) addFunction(code);

    engine::Ref<ModelPanel> self(this);
    if (engine::SceneObject* next = find("CenterPanel/nextAnim")) {
        MyUtils::AddButtonListener(*next, [self] {
            if (ModelPanel* p = self.Get()) p->onNextClicked();
        });
    }
    if (engine::SceneObject* intro = find("RightPanel/functionBts/buttons/intro_bt")) {
        MyUtils::AddButtonListener(*intro, [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = p->activityValue();
            p->PlayIntro(false);
        });
    }
    if (engine::SceneObject* know = find("RightPanel/functionBts/buttons/know_bt")) {
        MyUtils::AddButtonListener(*know, [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = p->activityValue();
            if (p->_bIsKnowPoint) return;
            // Comes first because it clears _bIsKnowPoint and ends by showing the tip; the flag
            // and the hidden tip set further down would be undone by a later call.
            p->CloseAllFunctions();
            // The intro is stopped before the panel opens. In the other order its StopSound could
            // cut off the clip that the panel starts for page 1.
            p->PlayIntro(true);
            callPanel(p->_knowPointPanel.Get(), "ShowKnowPanel", "true");
            p->ShowTip(false);
            p->_bIsKnowPoint = true;
            record(AnalyticsEventID::CLICK_PLAY_KNOW);
        });
    }
    if (!GameManager::Instance().RemoteControl) {
        if (engine::SceneObject* next = find("CenterPanel/nextAnim"))
            MyUtils::RemoveButtonHighPress(*next);
        if (engine::SceneObject* buttons = _trButtons.Get()) {
            for (engine::SceneObject* c : buttons->Children()) MyUtils::RemoveButtonHighPress(*c);
        }
    }
    if (engine::SceneObject* bg = find("RightPanel/functionBts/bg")) {
        if (auto* rt = engine::AsRectTransform(bg->GetTransform())) {
            // Height of the column's background: 100 for each listed code, known or not, plus a
            // fixed 240. Three codes give 540.
            rt->SetSizeDelta(
                glm::vec2(106.0f, 100.0f * static_cast<float>(functions.size()) + 240.0f));
        }
    }
    // A watch starts with the column tucked away; the drag button set up in setWatchFitter brings
    // it out.
    ShowRightUI(!GameManager::Instance().WatchMode);
}

// Wires one function the course lists: finds its button, attaches its panel, sets the handler and
// shows the button. Most handlers follow one pattern: leave if the screen is gone, reset the idle
// clock, stop the intro, set the flag that CloseAllFunctions later reads, then call the panel.
void ModelPanel::addFunction(const std::string& code) {
    struct Entry {
        const char* code;
        const char* button;
    };
    static constexpr Entry BUTTONS[] = {
        {"1", "food_bt"},  {"2", "size_bt"},     {"3", "change_bt"}, {"4", "anim_bt"},
        {"5", "story_bt"}, {"6", "relative_bt"}, {"7", "planet_bt"}, {"8", "structure_bt"}};
    const char* buttonName = nullptr;
    for (const Entry& e : BUTTONS) {
        if (code == e.code) buttonName = e.button;
    }
    engine::SceneObject* buttons = _trButtons.Get();
    engine::SceneObject* button =
        buttonName != nullptr && buttons != nullptr ? buttons->Find(buttonName) : nullptr;
    if (buttonName == nullptr) return;  // unknown codes are skipped
    // The check comes before any panel is attached, so a function without a button also gets no
    // panel.
    if (button == nullptr) {
        engine::Log::Warn("MODEL: the template has no button {}", buttonName);
        return;
    }
    const std::string id = _curModelInfo ? _curModelInfo->Id : std::string();
    engine::Ref<ModelPanel> self(this);
    std::function<void()> handler;
    if (code == "1") {
        _modelFoodPanel = attachPanel("ModelFoodPanel", find("BottomPanel/ModelFoodPanel"));
        callPanel(_modelFoodPanel.Get(), "InitFood");
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            // A second press while the food panel is open changes nothing; it is closed elsewhere,
            // through CloseAllFunctions or the watch's drag button.
            if (p->_bIsFcFood) return;
            if (p->_isPlayIntro) p->PlayIntro(true);
            // On a watch the column moves away while the food is shown. The drag button closes the
            // food and brings the column back.
            if (GameManager::Instance().WatchMode) p->ShowRightUI(false);
            p->_bIsFcFood = true;
            callPanel(p->_modelFoodPanel.Get(), "ShowFoodPanel", "true");
            p->ShowTip(false);
            record(AnalyticsEventID::CLICK_FEED_ANIMAL);
        };
    } else if (code == "2") {
        _modelSizePanel = attachPanel("ModelSizePanel", &GetSceneObject());
        callPanel(_modelSizePanel.Get(), "InitSize");
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            // The panel has one method for both opening and closing, so this flag must flip
            // exactly once per call or the two drift apart. CloseAllFunctions keeps the same
            // bargain by calling it only while the flag is set.
            p->_bIsThanTheSize = !p->_bIsThanTheSize;
            if (p->_bIsThanTheSize) p->PlayIntro(true);
            callPanel(p->_modelSizePanel.Get(), "ThanTheSize");
            if (p->_bIsThanTheSize) record(AnalyticsEventID::CLICK_PLAY_SIZE);
        };
    } else if (code == "3") {
        _modelChangePanel = attachPanel("ModelChangePanel", find("CenterPanel/ModelChangePanel"));
        callPanel(_modelChangePanel.Get(), "InitChange");
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            if (p->_bIsChange) return;
            if (p->_isPlayIntro) p->PlayIntro(true);
            p->_bIsChange = true;
            callPanel(p->_modelChangePanel.Get(), "ShowChangePanel", "true");
            p->ShowTip(false);
            record(AnalyticsEventID::CLICK_PLAY_CHANGE);
        };
    } else if (code == "4") {
        // No panel and no flag: the button takes the same route as a tap on the model's body.
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            p->PlayAnim();
        };
    } else if (code == "5") {
        _storyPanel = attachPanel("StoryPanel", find("RightPanel/StoryPanel"));
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            p->NoOperaTimer = 0.0f;
            if (p->_isPlayIntro) p->PlayIntro(true);
            p->_bIsPlayStory = true;
            callPanel(p->_storyPanel.Get(), "PlayStory", p->_curModelInfo->Id);
            record(AnalyticsEventID::PLAY_STROY);
        };
    } else if (code == "6") {
        _planetCamManager = attachPanel("PlanetCamManager", &GetSceneObject());
        if (_curModelInfo) {
            auto planet = ConfigManager::Instance().GetPlanetInfoById(_curModelInfo->Id);
            // The idle size is handed on as text, with "0" for a model that has no planet record.
            // NextModels repeats this call for each new model.
            callPanel(_planetCamManager.Get(), "Init", planet ? planet->CamIdleSize : "0");
        }
        _relativePanel = attachPanel("RelativePanel", find("CenterPanel/PlanetRelativePanel"));
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            // This button is a switch: the second press stops the game and initCamera restores the
            // normal view.
            if (p->_bIsPlanetInter) {
                callPanel(p->_relativePanel.Get(), "StopGame");
                p->_bIsPlanetInter = false;
                p->initCamera();
            } else {
                // The two planet games share the camera, so the other one is stopped first. A
                // course without function "7" has no such panel and callPanel ignores the null.
                callPanel(p->_planetPanel.Get(), "StopGame");
                p->_bIsPlanetInter = true;
                callPanel(p->_planetCamManager.Get(), "SetCanTargetView", "false");
                callPanel(p->_relativePanel.Get(), "PlayGame", p->_curModelInfo->Id);
            }
        };
    } else if (code == "7") {
        _planetPanel = attachPanel("PlanetPanel", &GetSceneObject());
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            p->_bIsPlanetInter = false;
            // The counterpart of the branch above: starting this game ends the relative-planet
            // one, and its flag was cleared just before.
            callPanel(p->_relativePanel.Get(), "StopGame");
            p->_bIsPlanetSize = true;
            callPanel(p->_planetCamManager.Get(), "SetCanTargetView", "false");
            callPanel(p->_planetPanel.Get(), "PlayGame", p->_curModelInfo->Id);
        };
    } else if (code == "8") {
        _structurePanel = attachPanel("StructurePanel", find("CenterPanel/StructurePanel"));
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            p->NoOperaTimer = 0.0f;
            if (p->_isPlayIntro) p->PlayIntro(true);
            p->_bIsStructure = true;
            callPanel(p->_structurePanel.Get(), "ShowStructure", p->_curModelInfo->Id);
            record(AnalyticsEventID::SHOW_STRUCTURE);
        };
    }
    // Shown last, when the panel and handler are ready. Buttons of functions the course does not
    // list keep the state they have in the template.
    button->SetActive(true);
    MyUtils::AddButtonListener(*button, std::move(handler));
}

void ModelPanel::onNextClicked() {
    NoOperaTimer = 0.0f;
    GameManager& game = GameManager::Instance();
    // During the cool-down a press gets a toast and a sound instead of a new model, which keeps
    // quick presses from piling up loads. Debug mode skips the wait.
    if (_bIsNextAnimCD && !game.DebugMode) {
        Toast::Show("哎呀，你按得的太快啦，让我喘口气吧~");
        AudioManager::Instance().PlayOtherSound("sounds/game/tooQuick");
        return;
    }
    NextModels();
    _bIsNextAnimCD = true;
    engine::Ref<ModelPanel> self(this);
    // The timer belongs to TIMER_OWNER, by which OnDestroy removes it when the screen closes
    // during the cool-down.
    Timing::Instance().AddTimingEvent(
        NEXT_TIMER, NEXT_COOL_DOWN,
        [self] {
            if (ModelPanel* p = self.Get()) p->_bIsNextAnimCD = false;
        },
        TIMER_OWNER);
}

// Moves on to the next model of the course. The order matters: functions close while the old model
// still exists, its resources go while the path members still name them, and only then does
// initModel store the new paths.
void ModelPanel::NextModels() {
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
    std::size_t next = 0;
    // The search wraps round: in a table of 3 the model at index 2 is followed by (2 + 1) % 3 = 0.
    // If the current model is not found, or there is none, the first entry is taken.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (_curModelInfo && entries[i].first == _curModelInfo->Id) {
            next = (i + 1) % entries.size();
            break;
        }
    }
    _curModelInfo = *entries[next].second;
    initModel();
    // The camera manager was set up for the previous planet, so it has to be given the new one's
    // idle size.
    if (_planetCamManager) {
        auto planet = ConfigManager::Instance().GetPlanetInfoById(_curModelInfo->Id);
        callPanel(_planetCamManager.Get(), "Init", planet ? planet->CamIdleSize : "0");
    }
    record(AnalyticsEventID::CLICK_PLAY_NEXT);
}

// Takes down the model on show together with its bundles and clips. With no model on show it
// returns at once, so OnDestroy may call it in any state.
void ModelPanel::releaseCurModelRes() {
    engine::SceneObject* model = _goModel.Get();
    if (model == nullptr) {
        return;
    }
    // The food is cleared while the model is still there, ahead of the model's own destruction.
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
    // This bundle is loaded on demand by PlayModelOtherAudio, so its path is empty when the model
    // never played an effect.
    if (!_strAbOtherSound.empty()) {
        res.Unload(_strAbOtherSound);
        _strAbOtherSound.clear();
        _acOther.reset();
    }
    // Cleared here and now: onModelLoaded turns a model away while _goModel is set, so a leftover
    // reference could block the next one.
    _goModel = nullptr;
    _anim = nullptr;
}

// While the intro plays the button offers pause, otherwise play. The highlighted sprite is changed
// only under the remote, where the focused button is drawn highlighted.
void ModelPanel::setIntroImage(bool playing) {
    engine::Image* image = _imgIntroBt.Get();
    if (image == nullptr) return;
    image->sprite = builtinSprite(playing ? "atlas/pause_bt" : "atlas/play_bt");
    // The sprite is assigned as a plain field, so the image has to be told to rebuild.
    image->SetVerticesDirty();
    if (auto* button = image->GetSceneObject().GetComponent<engine::Button>()) {
        engine::SpritePtr select =
            builtinSprite(playing ? "atlas/pauseSelect_bt" : "atlas/playSelect_bt");
        button->spriteState.pressedSprite = select;
        if (GameManager::Instance().RemoteControl) button->spriteState.highlightedSprite = select;
    }
}

// Works as a switch: false starts a silent intro and stops a running one, while true can only
// stop. Callers that need silence pass true and may do so at any time, since it returns at once
// when nothing is playing.
void ModelPanel::PlayIntro(bool mute) {
    if (mute || _isPlayIntro) {
        if (!_isPlayIntro) return;
        setIntroImage(false);
        AudioManager::Instance().StopSound();
        _isPlayIntro = false;
        return;
    }
    if (_bIsPlayStory) callPanel(_storyPanel.Get(), "StopStory");
    setIntroImage(true);
    // Both clips arrive after the model does, so a press before that ends here and _isPlayIntro
    // stays false.
    if (!_acName || !_acIntro) return;
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    engine::Ref<ModelPanel> self(this);
    engine::AudioClipPtr intro = _acIntro;
    // The name is spoken first and its end starts the intro. The intro clip is captured by value,
    // so the second part does not depend on _acIntro, which releaseCurModelRes resets; if the
    // screen is gone, the chain stops here.
    audio.PlaySound(_acName, [self, intro] {
        if (self.Get() == nullptr) return;
        AudioManager::Instance().PlaySound(intro, [self] {
            // Ended by itself: the button shows play again; the state stays until pressed.
            if (ModelPanel* p = self.Get()) p->setIntroImage(false);
        });
    });
    _isPlayIntro = true;
    record(AnalyticsEventID::CLICK_PLAY_INTRO);
}

// Tells whether a new animation may start. No animator means false, which also covers the
// unchecked use of _anim in PlayAnim and PlayEatAnim; an animator without a current clip counts as
// idle.
bool ModelPanel::IsAnimIdle() const {
    const engine::Animator* anim = _anim.Get();
    if (anim == nullptr) return false;
    const auto clips = anim->CurrentClips(0);
    if (clips.empty() || !clips.front()) return true;
    std::string name = clips.front()->name;
    // The name is compared in lower case, so "Idle" matches too. The cast matters because tolower
    // is undefined for negative char values, which bytes outside ASCII can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "daiji" || name == "idle";
}

void ModelPanel::PlayAnim() {
    if (!IsAnimIdle() || !_curModelInfo) return;
    // With 3 animations the taps play a1, a2, a3; the index is then 4, which is past the count,
    // and goes back to 1.
    if (_curAnimIndex > _curModelInfo->AnimCount) _curAnimIndex = 1;
    // The camera follows while the animation runs. Update switches this off again once the model
    // is idle.
    if (CameraController* cc = _cameraController.Get()) cc->Follow(true);
    _anim->Play("a" + std::to_string(_curAnimIndex));
    PlayModelOtherAudio();
    ++_curAnimIndex;
    record(AnalyticsEventID::CLICK_PLAY_ANIM);
}

// Ignored while another animation is running, so the reaction to food does not cut into it.
void ModelPanel::PlayEatAnim(bool eat) {
    if (IsAnimIdle()) _anim->Play(eat ? "eat" : "noteat");
}

// Plays the effect that goes with an animation, for models that have one. The first call loads the
// bundle and plays the clip from the callback; later calls reuse the stored clip. The path is kept
// so that releaseCurModelRes can unload it.
void ModelPanel::PlayModelOtherAudio() {
    if (!_curModelInfo || !_curModelInfo->AudioEffect) return;
    if (_acOther) {
        AudioManager::Instance().PlayOtherSound(_acOther);
        return;
    }
    const std::string id = _curModelInfo->Id;
    _strAbOtherSound = GameManager::Instance().GetCurCoursePath() + "sounds/audio/audio_" + id;
    engine::Ref<ModelPanel> self(this);
    ResourceManager::Instance().Load(_strAbOtherSound,
                                     [self, id](std::shared_ptr<engine::AssetBundle> b) {
                                         ModelPanel* p = self.Get();
                                         if (p == nullptr) return;
                                         p->_acOther = clipOf(b, "audio_" + id);
                                         if (p->_acOther)
                                             AudioManager::Instance().PlayOtherSound(p->_acOther);
                                     });
}

// The size comparison is left out on purpose of its flag's absence here: while it is shown the
// arrow keys still turn the model and the idle clock keeps running.
bool ModelPanel::IsInFunctions() const {
    return _bIsChange || _bIsKnowPoint || _bIsFcFood || _bIsPlayStory || _bIsPlanetInter ||
           _bIsPlanetSize || _bIsStructure;
}

// Closes whatever is open and clears its flag, including the size comparison that IsInFunctions
// does not count. Functions that are not open are not touched, so it can be called at any time.
void ModelPanel::CloseAllFunctions() {
    if (_bIsFcFood) {
        callPanel(_modelFoodPanel.Get(), "ShowFoodPanel", "false");
        _bIsFcFood = false;
    }
    if (_bIsChange) {
        callPanel(_modelChangePanel.Get(), "ShowChangePanel", "false");
        _bIsChange = false;
        if (engine::SceneObject* b = find("RightPanel/functionBts/buttons/change_bt")) {
            // Closing the change panel gives the remote's focus back to the button that opened it;
            // the empty callback means nothing is spoken.
            RemoteController::Instance().ChangeSelectedTarget(b, true, {});
        }
    }
    if (_bIsKnowPoint) {
        callPanel(_knowPointPanel.Get(), "ShowKnowPanel", "false");
        _bIsKnowPoint = false;
    }
    if (_bIsThanTheSize) {
        callPanel(_modelSizePanel.Get(), "ThanTheSize");
        _bIsThanTheSize = false;
    }
    if (_bIsPlayStory) {
        callPanel(_storyPanel.Get(), "StopStory");
        _bIsPlayStory = false;
    }
    if (_bIsPlanetInter) {
        callPanel(_relativePanel.Get(), "StopGame");
        _bIsPlanetInter = false;
    }
    if (_bIsPlanetSize) {
        callPanel(_planetPanel.Get(), "StopGame");
        _bIsPlanetSize = false;
    }
    if (_bIsStructure) {
        callPanel(_structurePanel.Get(), "Close");
        _bIsStructure = false;
    }
    // The tip returns at the end of each call, even when nothing was open. Code that opens a
    // function and wants the tip hidden must therefore hide it afterwards.
    ShowTip(true);
}

void ModelPanel::ShowTip(bool show) {
    if (!GameManager::Instance().RemoteControl) return;
    if (!_trTipPanel) _trTipPanel = find("BottomPanel/tipPanel");
    setActive(_trTipPanel.Get(), show);
}

// Slides the column in (-53) or out (76) in half a second. A slide still running is stopped first,
// so quick presses do not leave two of them pulling at the column.
void ModelPanel::ShowRightUI(bool show) {
    if (engine::RectTransform* column = _trFunctionsBts.Get()) {
        engine::KillTweens(column);
        engine::DoAnchorPosX(*column, show ? -53.0f : 76.0f, 0.5f).SetEase(engine::Ease::Linear);
    }
    if (GameManager::Instance().WatchMode) {
        setActive(find("RightPanel/functionBts/drag/left"), !show);
        setActive(find("RightPanel/functionBts/drag/right"), show);
    }
    // The watch's drag button reads this to decide which way to slide next.
    _bIsShowRightUI = show;
}

void ModelPanel::setWatchFitter() {
    setActive(find("CenterPanel/nextAnim"), false);
    if (engine::RectTransform* column = _trFunctionsBts.Get()) {
        column->SetLocalScale(column->LocalScale() * 1.4f);
    }
    if (engine::SceneObject* drag = find("RightPanel/functionBts/drag")) {
        drag->SetActive(true);
        engine::Ref<ModelPanel> self(this);
        MyUtils::AddButtonListener(*drag, [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            // Opening the food moved the column away on a watch, so bringing the column back has
            // to close the food first.
            if (p->_bIsFcFood) {
                callPanel(p->_modelFoodPanel.Get(), "ShowFoodPanel", "false");
                p->_bIsFcFood = false;
            }
            p->ShowRightUI(!p->_bIsShowRightUI);
        });
    }
}

// Under the remote, left and right belong to the screen (turning the model, paging the
// knowledge points, choosing food). The column's buttons answer only up and down, so those keys
// do not carry the focus off the column onto the next-model button, where the OK meant for the
// open function would move on to the next model. Down from the last shown button and up from the
// next-model button link the two explicitly: with a full column the next-model button sits
// beside the last button rather than below it, where a search by direction finds nothing.
void ModelPanel::keepFocusInColumn() {
    engine::SceneObject* buttons = _trButtons.Get();
    if (buttons == nullptr) return;
    engine::Selectable* above = nullptr;
    engine::Selectable* last = nullptr;
    // Here above trails one shown button behind last: with A, B and C shown the loop ends with
    // last at C and above at B. With a single shown button above stays null. Hidden buttons get
    // the vertical mode but take no part in the links.
    for (engine::SceneObject* c : buttons->Children()) {
        if (auto* s = c->GetComponent<engine::Selectable>()) {
            s->navigation.mode = engine::Selectable::Navigation::Mode::Vertical;
            if (c->ActiveSelf()) {
                above = last;
                last = s;
            }
        }
    }
    engine::SceneObject* nextObject = find("CenterPanel/nextAnim");
    auto* next = nextObject != nullptr && nextObject->ActiveSelf()
                     ? nextObject->GetComponent<engine::Selectable>()
                     : nullptr;
    if (last == nullptr || next == nullptr) return;
    using Mode = engine::Selectable::Navigation::Mode;
    // The first two targets are up and down. The last shown button leads down to next, and next
    // leads back up to it; the empty sides keep left and right from moving the focus.
    last->navigation = {Mode::Explicit, above, next, {}, {}};
    next->navigation = {Mode::Explicit, last, {}, {}, {}};
}

engine::Coroutine ModelPanel::setRemoteControl() {
    if (engine::SceneObject* namePanel = find("NamePanel")) {
        if (auto* rt = engine::AsRectTransform(namePanel->GetTransform()))
            rt->SetAnchoredPosition({30, -130});
    }
    // Keys pressed in the first half second do not reach this screen, because the listeners are
    // added after the wait.
    co_await engine::Seconds(0.5f);
    engine::Ref<ModelPanel> self(this);
    RemoteController& remote = RemoteController::Instance();
    remote.AddRotateListener([self](int code) {
        if (ModelPanel* p = self.Get()) p->addRotateListener(code);
    });
    remote.AddKeyDownListener([self](int code) {
        if (ModelPanel* p = self.Get()) p->addRemoteListener(code);
    });
}

void ModelPanel::addRotateListener(int code) {
    // The arrows belong to the open function, except during a story, when the model may still be
    // turned.
    if (IsInFunctions() && !_bIsPlayStory) return;
    NoOperaTimer = activityValue();
    CameraController* cc = _cameraController.Get();
    if (cc == nullptr) return;
    if (code == RemoteController::KEY_LEFT) cc->RotateAround(WORLD_UP, -REMOTE_TURN_DEGREES);
    if (code == RemoteController::KEY_RIGHT) cc->RotateAround(WORLD_UP, REMOTE_TURN_DEGREES);
}

// Routes a key by what is open. OK picks a food or repeats the page's clip; with neither open it
// does nothing here.
void ModelPanel::addRemoteListener(int code) {
    NoOperaTimer = activityValue();
    switch (code) {
        case RemoteController::KEY_OK:
            if (_bIsFcFood) callPanel(_modelFoodPanel.Get(), "ChooseFood");
            if (_bIsKnowPoint) callPanel(_knowPointPanel.Get(), "PlaySounds");
            break;
        case RemoteController::KEY_BACK: {
            // The first press of back closes the open function, and only a further one leaves the
            // screen.
            if (IsInFunctions()) {
                CloseAllFunctions();
                break;
            }
            UserInfoManager* user = UserInfoManager::Instance();
            // When the app was opened straight into this screen, back asks for confirmation and
            // quits instead of going to the selection.
            if (user != nullptr && user->DirectlyOpen &&
                GameManager::Instance().DirectlyName == "ModelPanel") {
                WindowManager::Instance().ShowConfirm("小朋友确定要退出吗？", [](bool ok) {
                    if (ok) GameManager::QuitApp();
                });
            } else {
                Back();
            }
            break;
        }
        case RemoteController::KEY_UP:
        case RemoteController::KEY_DOWN:
            if (IsInFunctions()) CloseAllFunctions();
            break;
        case RemoteController::KEY_RIGHT:
        case RemoteController::KEY_LEFT: {
            // Panels take their arguments as text; KnowPointPanel compares this one with "true".
            const std::string isLeft = code == RemoteController::KEY_LEFT ? "true" : "false";
            if (_bIsFcFood) callPanel(_modelFoodPanel.Get(), "SetChooseTarget", isLeft);
            if (_bIsKnowPoint) callPanel(_knowPointPanel.Get(), "SetChooseTarget", isLeft);
            break;
        }
        default:
            break;
    }
}

void ModelPanel::Update() {
    // A negative clock switches off the whole method, both the idle turning and the end of the
    // camera's following.
    if (NoOperaTimer < 0.0f) return;
    if (IsInFunctions()) {
        // Held at zero while a function is open, so the full waiting time starts again after it
        // closes.
        NoOperaTimer = 0.0f;
    } else {
        NoOperaTimer += static_cast<float>(GetTime().DeltaTime());
        // Past the limit the camera turns by a fixed step each frame until something resets the
        // clock.
        if (NoOperaTimer > _timeLimit) {
            if (CameraController* cc = _cameraController.Get())
                cc->RotateAround(WORLD_UP, IDLE_TURN_DEGREES);
        }
    }
    // Models without an animator must skip this: IsAnimIdle reports false for them, which would
    // reset the clock each frame and they would never start to turn.
    if (_goModel && _anim) {
        if (IsAnimIdle()) {
            if (CameraController* cc = _cameraController.Get()) cc->Follow(false);
        } else {
            NoOperaTimer = 0.0f;
        }
    }
}

// Shows the selection and then removes this screen; bundles, sounds and timers are released in
// OnDestroy.
void ModelPanel::Back() {
    WindowManager::Instance().ShowByName("ModelSelectPanel");
    GetSceneObject().Destroy();
}

void ModelPanel::OnDestroy() {
    // The remote's listeners are added only in remote mode, so they are removed only there.
    // RemoveAllListener is not limited to this screen's own ones.
    if (GameManager::Instance().RemoteControl && RemoteController::HasInstance()) {
        RemoteController::Instance().RemoveAllListener();
    }
    // The model goes before the scene that is its parent, while its reference is still there:
    // without it the release would return early and leave the bundles loaded.
    releaseCurModelRes();
    if (engine::SceneObject* scene = _goScene.Get()) scene->Destroy();
    ResourceManager& res = ResourceManager::Instance();
    // The paths are empty when Init never ran, and there is then nothing to unload.
    if (!_strAbScenePath.empty()) res.Unload(_strAbScenePath);
    if (!_strAbBgSoundPath.empty()) res.Unload(_strAbBgSoundPath);
    callPanel(_knowPointPanel.Get(), "Release");
    AudioManager::Instance().StopAllSound();
    if (Timing::HasInstance()) Timing::Instance().RemoveTimingEventsByBelong(TIMER_OWNER);
    AnalysisManager::Instance().RecordPage("ModelPanel", false);
}

}  // namespace orvella
