/*
 * Runs the AR model screen: a recognised card or a touched column button leads to found, which
 * loads the model's bundle, puts the model on its card or in the fixed view, and then loads and
 * reads its narration. Loads end in callbacks that hold a Ref to the screen and compare model ids,
 * so a late result for another model is dropped. _goModel, _curModelInfo and _curRecModelId
 * describe the model on show, while _bIsFound says whether it sits on a card. Colouring entries
 * leave tracking and narration to MagicPainting. Back starts the closing and OnDestroy releases
 * what is still held.
 */
#include "src/ar/ARModelPanel.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/ar/ImageTargetNode.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ImageEncoding.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/GameShare.h"
#include "src/app/MainPanel.h"
#include "src/app/MyUtils.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/ar/ARCoursePanel.h"
#include "src/ar/ARTrackingManager.h"
#include "src/ar/ArModelRules.h"
#include "src/ar/MagicPainting.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ContentRecords.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouch.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

namespace {

// Gives null both for a missing bundle and for a clip the bundle does not hold, so callers need
// only one test before playing.
engine::AudioClipPtr clipOf(const std::shared_ptr<engine::AssetBundle>& bundle,
                            const std::string& name) {
    if (!bundle) return nullptr;
    auto c = bundle->LoadAsset<const engine::AudioClip>(name);
    return c ? c.Lock() : nullptr;
}

void setActive(engine::SceneObject* o, bool active) {
    if (o != nullptr) o->SetActive(active);
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can have for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// A copy is a screen not yet opened.
ARModelPanel::ARModelPanel(const ARModelPanel& other) : ARModelPanelBase(other) {}

// Paths are relative to this screen's own object, and callers must expect null. The const_cast is
// there because GetSceneObject is not const, while this lookup changes nothing and is wanted in
// const methods too.
engine::SceneObject* ARModelPanel::find(const char* path) const {
    return const_cast<ARModelPanel*>(this)->GetSceneObject().Find(path);
}

// Expects the controller to have chosen the entry already, since the bundle paths come from
// GetCurARPath and the mode from CurARInfo. The panels and buttons are looked up first; then
// tracking starts in one of two ways, and last come orientation, sound, light and the analytics
// records.
void ARModelPanel::Init(const std::string& arId) {
    _strArId = arId;
    GameManager& game = GameManager::Instance();
    const std::string arPath = game.GetCurARPath();
    _strAbSelectAtlas = arPath + "atlas/selectModels";
    _strAbBgSoundsPath = arPath + "sounds/bg/bgsound";

    _trRightPanel = find("RightPanel");
    _trLeftPanel = find("LeftPanel");
    _trCenterPanel = find("CenterPanel");
    _trButtons = find("RightPanel/Scroll View/Viewport/buttons");
    _sharePanel = find("CenterPanel/SharePanel");
    if (engine::SceneObject* name = find("CenterPanel/Text")) {
        _teName = name->GetComponent<engine::Text>();
        // The name label stays hidden until a model is there to be named; onModelLoaded and ShowUI
        // bring it back.
        name->SetActive(false);
    }
    if (engine::SceneObject* intro = find("LeftPanel/intro_bt")) {
        _imgIntroBt = intro->GetComponent<engine::Image>();
    }
    if (MainPanel* main = game.GetMainPanel()) {
        if (engine::SceneObject* column = find("RightPanel/Scroll View")) {
            column->GetTransform().SetLocalScale(glm::vec3(main->GetScreenAutoSizeRate()));
        }
    }
    setActive(_trLeftPanel.Get(), false);
    setActive(_sharePanel.Get(), false);
    if (engine::SceneObject* touch = find("touchBt")) {
        _dragTouch = touch->GetComponent<DragTouch>();
        // The component is reused when the template already carries one, so that two of them never
        // handle the same touch.
        if (!_dragTouch) _dragTouch = touch->AddComponent<DragTouch>();
        _dragTouch->screen = this;
    }
    if (engine::Camera* main = engine::Camera::Main()) {
        _cameraController = main->GetComponent<CameraController>();
        if (!_cameraController)
            _cameraController = main->GetSceneObject().AddComponent<CameraController>();
    }

    engine::Ref<ARModelPanel> self(this);
    // Shared wiring for buttons whose action takes no arguments. A missing button is skipped, and
    // the Ref turns a touch that arrives after the screen has gone into a no-op.
    auto wire = [self](engine::SceneObject* button, void (ARModelPanel::*action)()) {
        if (button == nullptr) return;
        MyUtils::AddButtonListener(*button, [self, action] {
            if (ARModelPanel* p = self.Get()) (p->*action)();
        });
    };
    if (engine::SceneObject* intro = find("LeftPanel/intro_bt")) {
        MyUtils::AddButtonListener(*intro, [self] {
            // Passing false makes the button a toggle: a touch during the reading stops it, as
            // PlayIntro explains.
            if (ARModelPanel* p = self.Get()) p->PlayIntro(false);
        });
    }
    wire(find("back"), &ARModelPanel::Back);
    wire(find("LeftPanel/camera_bt"), &ARModelPanel::takePhoto);
    wire(find("CenterPanel/SharePanel/ShareBg/share"), &ARModelPanel::share);
    if (engine::SceneObject* close = find("CenterPanel/SharePanel/ShareBg/back")) {
        MyUtils::RemoveButtonListener(*close);
        MyUtils::AddButtonListener(*close, [self] {
            if (ARModelPanel* p = self.Get()) setActive(p->_sharePanel.Get(), false);
        });
    }

    // Only the bundle is kept here. The music itself starts in found, with the first model shown.
    ResourceManager::Instance().Load(_strAbBgSoundsPath,
                                     [self](std::shared_ptr<engine::AssetBundle> b) {
                                         if (ARModelPanel* p = self.Get()) p->_bgSoundsAb = b;
                                     });

    ARTrackingManager& tracking = ARTrackingManager::Instance();
    const auto& info = game.CurARInfo;
    if (info && info->Type == PAINTING_TYPE) {
        // Colouring pages: the painting behaviour runs the tracking and puts the model on its
        // page; this screen keeps the camera picture, the buttons and the photo.
        _painting = GetSceneObject().AddComponent<MagicPainting>();
        // Set before Begin, so that a reading started by the painting finds the handler in place.
        // It mirrors the painting's state into _isPlayIntro, which PlayIntro and OnDestroy use to
        // decide whether there is something to stop.
        _painting->OnIntro = [self](bool reading) {
            if (ARModelPanel* p = self.Get()) {
                p->_isPlayIntro = reading;
                p->setIntroImage(reading);
            }
        };
        _painting->Begin(arId);
        setActive(_trRightPanel.Get(), false);
        if (engine::SceneObject* paint = find("LeftPanel/paint_bt")) {
            paint->SetActive(true);
            MyUtils::AddButtonListener(*paint, [self] {
                ARModelPanel* p = self.Get();
                if (MagicPainting* m = p != nullptr ? p->_painting.Get() : nullptr) m->Repaint();
            });
        }
    } else {
        setActive(find("LeftPanel/paint_bt"), false);
        // Without an entry record tracking still starts, with an empty name.
        tracking.InitAR(info ? info->Name : std::string());
    }
    // For colouring pages these listeners are left out; otherwise found and lost would handle a
    // second model beside the painting's own.
    if (!_painting)
        tracking.AddARListener(
            [self](const std::string& id, engine::ar::ImageTargetNode& target) {
                if (ARModelPanel* p = self.Get()) p->found(id, &target);
            },
            [self](const std::string& id) {
                if (ARModelPanel* p = self.Get()) p->lost(id);
            });
    // Only entries of type 1 offer models to pick by hand. For other types the column is hidden.
    if (info && info->Type == 1) {
        buildModelColumn();
    } else {
        setActive(_trRightPanel.Get(), false);
    }

    // From here the device may turn freely. Update notices the actual orientation and adjusts the
    // layout, and Back returns to LandscapeLeft.
    engine::Screen::SetOrientation(engine::ScreenOrientation::AutoRotation);
    AudioManager::Instance().StopBgSound();
    switchOnLight();
    AnalysisManager& analytics = AnalysisManager::Instance();
    analytics.RecordPage(TIMER_OWNER, true);
    analytics.RecordEvent(AnalyticsEventID::OPEN_AR_MODEL_PANEL, info ? info->Chinese : "");
}

// The light hangs under the main camera and not under this screen, so it survives the screen's
// destruction. OnDestroy only switches it off, and the lookup by LIGHT_NAME finds it again next
// time instead of adding a second one.
void ARModelPanel::switchOnLight() {
    engine::Camera* main = engine::Camera::Main();
    if (main == nullptr) {
        return;
    }
    engine::SceneObject* light = main->GetSceneObject().Find(LIGHT_NAME);
    if (light == nullptr) {
        // A scene without the AR light of its own: one that shines from the viewer, slightly from
        // above and the left, so the model's side towards the child is lit wherever it stands.
        light = GetScene()->CreateObject(LIGHT_NAME, &main->GetSceneObject());
        light->GetTransform().SetLocalEulerAngles(glm::vec3(35.0f, 20.0f, 0.0f));
        auto* l = light->AddComponent<engine::Light>();
        l->intensity = 1.1f;
    }
    light->SetActive(true);
}

// Fills the column with one button per model of the current entry. The buttons are made after the
// atlas load has ended, even when the atlas is missing: they then work without their own pictures.
void ARModelPanel::buildModelColumn() {
    engine::SceneObject* buttons = _trButtons.Get();
    engine::SceneObject* tpl = buttons != nullptr ? buttons->Find("item") : nullptr;
    if (tpl == nullptr) {
        engine::Log::Error("AR: ARModelPanel template has no model column");
        return;
    }
    // The template is only a pattern to copy. It stays inactive, which is why each copy is
    // activated explicitly below.
    tpl->SetActive(false);
    engine::Ref<ARModelPanel> self(this);
    ResourceManager::Instance().Load(
        _strAbSelectAtlas, [self](std::shared_ptr<engine::AssetBundle> b) {
            ARModelPanel* p = self.Get();
            engine::SceneObject* column = p != nullptr ? p->_trButtons.Get() : nullptr;
            // Looked up again instead of captured from above, because the screen and its column
            // may have been destroyed while the atlas loaded.
            engine::SceneObject* item = column != nullptr ? column->Find("item") : nullptr;
            if (item == nullptr) return;
            int count = 0;
            for (const auto& [id, model] : ConfigManager::Instance().GetCurARModelDc()) {
                if (model->CameraFollow) continue;  // those only come alive on their card
                engine::SceneObject* button = p->GetScene()->Instantiate(*item, column);
                button->SetName(id);
                button->SetActive(true);
                if (auto* image = button->GetComponent<engine::Image>(); image != nullptr && b) {
                    if (auto sprite = b->LoadAsset<engine::Sprite>(id))
                        image->sprite = sprite.Lock();
                    image->SetVerticesDirty();
                }
                // The listener outlives this loop, so it takes its own copy of the id rather than
                // a reference into the table.
                const std::string modelId = id;
                MyUtils::AddButtonListener(*button, [self, modelId] {
                    // A null target tells found that no card is involved, so the model goes to the
                    // fixed view.
                    if (ARModelPanel* q = self.Get()) q->found(modelId, nullptr);
                });
                ++count;
            }
            // Each button counts for 100 units, plus 40 in total: 3 models give 340. With a
            // reference height of 720, 7 models would need 740 and are cut to 720, leaving the
            // rest to scrolling.
            float height = 100.0f * static_cast<float>(count) + 40.0f;
            if (MainPanel* main = GameManager::Instance().GetMainPanel()) {
                if (engine::CanvasScaler* scaler = main->CanvasScaler()) {
                    height = std::min(height, scaler->ReferenceResolution().y);
                }
            }
            if (engine::SceneObject* scroll = p->find("RightPanel/Scroll View")) {
                if (auto* rt = engine::AsRectTransform(scroll->GetTransform())) {
                    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                                  COLUMN_WIDTH);
                    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
                }
            }
        });
}

// Entry point for both sources: tracking passes the card's node, a column button passes null. A
// new model is loaded, and one already on show is only moved. The order matters, since an id
// outside the entry's table must return before any state changes.
void ARModelPanel::found(const std::string& id, engine::ar::ImageTargetNode* target) {
    if (_bClosing) {
        return;
    }
    auto info = ConfigManager::Instance().GetARModelInfoById(id);
    if (!info) {
        // A card of another set, or a button whose model left the table.
        engine::Log::Warn("AR: model {} is not in the entry's model table", id);
        return;
    }
    // Work done once per screen, at the first model the table knows. An unknown card returns above
    // and does not use it up.
    if (!_bShownAny) {
        _bShownAny = true;
        recordUserSource();
        if (_bgSoundsAb) {
            if (auto clip = clipOf(_bgSoundsAb, "bgSound"))
                AudioManager::Instance().PlayBgSound(clip);
        }
    }
    // Only a real card slides the column away; after a button touch it stays within reach for the
    // next choice.
    if (target != nullptr) {
        ShowUI(false);
    }
    _bCanLost = false;
    engine::Ref<engine::ar::ImageTargetNode> targetRef(target);
    // The second test covers a model that is gone although its id still matches; it is then loaded
    // afresh.
    if (id != _curRecModelId || !_goModel) {
        if (id == _loadingModelId) {
            return;  // already on its way
        }
        // Must run before the paths below are overwritten, because it unloads the bundles of the
        // previous model by those same strings.
        releaseCurModelRes();
        // Set ahead of the load. Until the model arrives _goModel is empty, so modelStatic and
        // placeOnCard return early instead of applying the new pose to nothing.
        _curModelInfo = info;
        _loadingModelId = id;
        const std::string arPath = GameManager::Instance().GetCurARPath();
        _strAbModelPath = arPath + "models/" + id;
        _strAbNamePath = arPath + "sounds/name/name_" + id;
        _strAbIntroPath = arPath + "sounds/intro/intro_" + id;
        engine::Ref<ARModelPanel> self(this);
        ResourceManager::Instance().Load(
            _strAbModelPath, [self, id, targetRef](std::shared_ptr<engine::AssetBundle> b) {
                if (ARModelPanel* p = self.Get()) p->onModelLoaded(std::move(b), id, targetRef);
            });
    } else if (target != nullptr) {
        placeOnCard(*target);
    } else {
        modelStatic();
    }
    // Reached for repeated sightings as well, but not while the same model is still loading, since
    // that case has returned above.
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::REC_AR_MODEL, info->Chinese);
}

// Turns the finished load into a visible model. The id is compared with _loadingModelId, not
// _curRecModelId: if card A is followed by card B before A has loaded, A's result no longer
// matches and is dropped.
void ARModelPanel::onModelLoaded(std::shared_ptr<engine::AssetBundle> bundle, const std::string& id,
                                 engine::Ref<engine::ar::ImageTargetNode> target) {
    if (_bClosing || id != _loadingModelId) {
        return;  // the child moved on to another card meanwhile
    }
    // Cleared before anything can fail. If it kept the id of a failed load, found would take the
    // model as still on its way and never try again.
    _loadingModelId.clear();
    ARTrackingManager& tracking = ARTrackingManager::Instance();
    engine::SceneObject* root = tracking.GoTargets();
    std::unique_ptr<engine::SceneObject> model =
        bundle && root != nullptr ? InstantiateModel(*bundle, id) : nullptr;
    if (!model) {
        engine::Log::Error("AR: model {} is missing from {}", id, _strAbModelPath);
        return;
    }
    // The target root takes over ownership of the model here. The screen keeps only a Ref, which
    // can go empty when the object is destroyed.
    engine::SceneObject& go = root->AddChild(std::move(model));
    _goModel = &go;
    _anim = go.GetComponentInChildren<engine::Animator>(true);
    // A card seen when the load began but lost since: the model goes to the fixed view.
    if (engine::ar::ImageTargetNode* node = target.Get(); node != nullptr && node->IsFound()) {
        placeOnCard(*node);
    } else {
        modelStatic();
    }
    // Has to be set before loadNarration, whose callbacks drop any clip that does not belong to
    // the current id.
    _curRecModelId = id;
    if (auto* text = _teName.Get(); text != nullptr && _curModelInfo) {
        text->SetText(_curModelInfo->Chinese);
        text->GetSceneObject().SetActive(true);
    }
    loadNarration(id);
    engine::Ref<ARModelPanel> self(this);
    // Owned by the screen, so it cannot fire into a screen that has gone.
    Timing::Instance().AddTimingEvent(
        CAN_LOST_TIMER, CAN_LOST_DELAY,
        [self] {
            // Until this fires, lost moves the present model to the fixed view instead of building
            // a new one, so a card that flickers right after loading costs no rebuild.
            if (ARModelPanel* p = self.Get()) p->_bCanLost = true;
        },
        TIMER_OWNER);
}

// Attaches the model to the card, so it moves with it. The parent is changed first because scale,
// position and angles from the table are local values, meant relative to the card.
void ARModelPanel::placeOnCard(engine::ar::ImageTargetNode& target) {
    engine::SceneObject* model = _goModel.Get();
    if (model == nullptr || !_curModelInfo) {
        return;
    }
    model->SetParent(&target.GetSceneObject(), false);
    engine::Transform& t = model->GetTransform();
    t.SetLocalScale(glm::vec3(_curModelInfo->Scale));
    t.SetLocalPosition(_curModelInfo->StartPos);
    t.SetLocalEulerAngles(_curModelInfo->StartRo);
    target.GetSceneObject().SetActive(true);
    // While this is set the pinch and drag methods do nothing, as the card alone decides where the
    // model stands.
    _bIsFound = true;
    engine::Log::Info("AR: model {} on card {}", _curModelInfo->Id, target.targetName);
}

// Loads the name clip, then the introduction, one after the other. Each step checks that its model
// is still current, so moving from card A to card B never plays A's text over B.
void ARModelPanel::loadNarration(const std::string& id) {
    engine::Ref<ARModelPanel> self(this);
    ResourceManager::Instance().Load(
        _strAbNamePath, [self, id](std::shared_ptr<engine::AssetBundle> n) {
            ARModelPanel* p = self.Get();
            if (p == nullptr || p->_curRecModelId != id) return;
            p->_acName = clipOf(n, "name_" + id);
            ResourceManager::Instance().Load(p->_strAbIntroPath,
                                             [self, id](std::shared_ptr<engine::AssetBundle> i) {
                                                 ARModelPanel* q = self.Get();
                                                 if (q == nullptr || q->_curRecModelId != id)
                                                     return;
                                                 q->_acIntro = clipOf(i, "intro_" + id);
                                                 // Both loads have ended here, so the reading starts
                                                 // by itself. True skips the toggle: a reading still
                                                 // marked as running must not turn this call into a
                                                 // stop.
                                                 q->PlayIntro(true);
                                             });
        });
}

// Keeps the model visible after its card has left the view. Most state is reused: the usual case
// only moves the model, while a CameraFollow model past its CAN_LOST_DELAY is replaced by a fresh
// copy.
void ARModelPanel::lost(const std::string& id) {
    (void)id;
    if (_bClosing) {
        return;
    }
    const auto& info = GameManager::Instance().CurARInfo;
    if (info && info->Type == 1) {
        ShowUI(true);
    }
    if (!_curModelInfo || !_curModelInfo->CameraFollow || !_bCanLost) {
        modelStatic();
        return;
    }
    // A model that follows the camera on its card is made anew for the fixed view: its card pose
    // and animation state do not carry over.
    engine::Ref<ARModelPanel> self(this);
    const std::string modelId = _curRecModelId;
    ResourceManager::Instance().Load(_strAbModelPath, [self, modelId](
                                                          std::shared_ptr<engine::AssetBundle> b) {
        ARModelPanel* p = self.Get();
        engine::SceneObject* root = ARTrackingManager::Instance().GoTargets();
        // The model may have changed, or the screen closed, while the bundle loaded. Replacing
        // _goModel then would put the wrong model on show.
        if (p == nullptr || p->_bClosing || p->_curRecModelId != modelId || root == nullptr || !b)
            return;
        // The new copy is made before the old one is destroyed, so a failure here leaves the
        // present model in place.
        std::unique_ptr<engine::SceneObject> fresh = InstantiateModel(*b, modelId);
        if (!fresh) return;
        if (engine::SceneObject* old = p->_goModel.Get()) old->Destroy();
        engine::SceneObject& go = root->AddChild(std::move(fresh));
        p->_goModel = &go;
        p->_anim = go.GetComponentInChildren<engine::Animator>(true);
        p->modelStatic();
    });
}

// The fixed view: the model leaves its card for the tracking root, and the model, the camera and
// the camera controller all take their poses from the same table row. Does nothing while no model
// is loaded.
void ARModelPanel::modelStatic() {
    engine::SceneObject* model = _goModel.Get();
    engine::SceneObject* root = ARTrackingManager::Instance().GoTargets();
    if (model == nullptr || !_curModelInfo || root == nullptr) {
        return;
    }
    // Reparented before the pose is set, since Pos and Ro are local to the root here. In the
    // opposite order they would be applied relative to the card.
    model->SetParent(root, false);
    AudioManager::Instance().StopOtherSound();
    engine::Transform& t = model->GetTransform();
    t.SetLocalPosition(_curModelInfo->Pos);
    t.SetLocalEulerAngles(_curModelInfo->Ro);
    t.SetLocalScale(glm::vec3(_curModelInfo->Scale));
    if (engine::Camera* main = engine::Camera::Main()) {
        main->GetTransform().SetLocalPosition(_curModelInfo->CameraPos);
        main->GetTransform().SetLocalEulerAngles(_curModelInfo->CameraRo);
    }
    if (CameraController* cc = _cameraController.Get()) {
        // Called after the model and camera have been placed, so the controller starts from the
        // final poses.
        cc->InitCamera(*_curModelInfo, &t);
    }
    // Allows pinching and dragging again, now that no card holds the model.
    _bIsFound = false;
    engine::Log::Info("AR: model {} in the fixed view", _curModelInfo->Id);
}

// The flag only steers the column: at x 0 it is in place, at x 120 it has slid out. Whatever its
// value, the scan hint goes and the name label appears; the left panel is opened here for type 1
// entries only.
void ARModelPanel::ShowUI(bool show) {
    const auto& info = GameManager::Instance().CurARInfo;
    if (info && info->Type == 1) {
        if (engine::SceneObject* column = _trRightPanel.Get()) {
            // Slid out of the way while a card is in view, back when it leaves.
            if (auto* rt = engine::AsRectTransform(column->GetTransform())) {
                glm::vec2 p = rt->AnchoredPosition();
                p.x = show ? 0.0f : 120.0f;
                rt->SetAnchoredPosition(p);
            }
        }
        setActive(_trLeftPanel.Get(), true);
    }
    setActive(find("CenterPanel/scan"), false);
    if (auto* text = _teName.Get()) text->GetSceneObject().SetActive(true);
}

void ARModelPanel::setIntroImage(bool playing) {
    engine::Image* image = _imgIntroBt.Get();
    if (image == nullptr) return;
    // The picture shows what the next touch will do, so a running reading shows the pause picture.
    // The pressed sprite below has to change with it, or the button would flash the other symbol
    // when touched.
    image->sprite =
        engine::Resources::Load<engine::Sprite>(playing ? "atlas/pause_bt" : "atlas/play_bt");
    image->SetVerticesDirty();
    if (auto* button = image->GetSceneObject().GetComponent<engine::Button>()) {
        button->spriteState.pressedSprite = engine::Resources::Load<engine::Sprite>(
            playing ? "atlas/pauseSelect_bt" : "atlas/playSelect_bt");
    }
}

// With mandatory false this is a toggle: a touch during a reading stops it and returns. With true,
// as loadNarration calls it, the reading starts whatever the flag says. The stop branch comes
// before the painting branch, so it serves both kinds of entry.
void ARModelPanel::PlayIntro(bool mandatory) {
    if (_isPlayIntro && !mandatory) {
        setIntroImage(false);
        AudioManager::Instance().StopSound();
        _isPlayIntro = false;
        return;
    }
    if (MagicPainting* painting = _painting.Get()) {
        // A colouring page's name and introduction are the painting's: its OnIntro keeps the
        // button in step, and nothing is read before the page's clips have come.
        painting->PlayIntro();
        const auto& page = painting->ModelInfo();
        AnalysisManager::Instance().RecordEvent(AnalyticsEventID::CLICK_PLAY_AR_INTRO,
                                                page ? page->Chinese : "");
        return;
    }
    setIntroImage(true);
    if (!_acName || !_acIntro) {
        return;
    }
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    engine::Ref<ARModelPanel> self(this);
    // Captured by the callback instead of read from _acIntro later: releaseCurModelRes may have
    // reset that member by the time the name has been read.
    engine::AudioClipPtr intro = _acIntro;
    // The two clips are chained: the introduction starts when the name has ended, and only the end
    // of the introduction resets the button and the flag.
    audio.PlaySound(_acName, [self, intro] {
        if (self.Get() == nullptr) return;
        AudioManager::Instance().PlaySound(intro, [self] {
            if (ARModelPanel* p = self.Get()) {
                // Read to the end: the next tap reads it again rather than stopping nothing.
                p->_isPlayIntro = false;
                p->setIntroImage(false);
            }
        });
    });
    _isPlayIntro = true;
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::CLICK_PLAY_AR_INTRO,
                                            _curModelInfo ? _curModelInfo->Chinese : "");
}

// Without an animator the answer is false, so PlayAnim goes no further. An animator with no
// current clip counts as idle. Names are compared in lower case, so "Idle" matches "idle".
bool ARModelPanel::IsAnimIdle() const {
    const engine::Animator* anim = _anim.Get();
    if (anim == nullptr) return false;
    const auto clips = anim->CurrentClips(0);
    if (clips.empty() || !clips.front()) return true;
    const std::string name = lower(clips.front()->name);
    return name == "daiji" || name == "idle";
}

void ARModelPanel::PlayAnim() {
    // The Ref may be empty although a model is present, so the animator is searched for once more.
    if (_anim.Get() == nullptr && _goModel) {
        _anim = _goModel->GetComponentInChildren<engine::Animator>(true);
    }
    // A touch during a running animation is ignored. This test also guards the call on _anim
    // below, because IsAnimIdle is false when there is no animator.
    if (!IsAnimIdle() || !_curModelInfo) return;
    const std::string clip = NextAnimClip(_curAnimIndex, _curModelInfo->AnimCount);
    _anim->Play(clip);
    engine::Log::Info("AR: playing {} of model {}", clip, _curModelInfo->Id);
    PlayModelOtherAudio();
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::CLICK_PLAY_ANIM, "");
}

void ARModelPanel::PlayModelOtherAudio() {
    if (!_curModelInfo || !_curModelInfo->AudioEffect) return;
    // After the first load the clip is kept, so later touches play it at once. releaseCurModelRes
    // drops it with the model.
    if (_acOther) {
        AudioManager::Instance().PlayOtherSound(_acOther);
        return;
    }
    const std::string id = _curModelInfo->Id;
    _strAbOtherSound = GameManager::Instance().GetCurARPath() + "sounds/audio/audio_" + id;
    engine::Ref<ARModelPanel> self(this);
    ResourceManager::Instance().Load(_strAbOtherSound,
                                     [self, id](std::shared_ptr<engine::AssetBundle> b) {
                                         ARModelPanel* p = self.Get();
                                         // If another model has taken over during the load, its
                                         // predecessor's sound must be neither stored nor played.
                                         if (p == nullptr || p->_curRecModelId != id) return;
                                         p->_acOther = clipOf(b, "audio_" + id);
                                         if (p->_acOther)
                                             AudioManager::Instance().PlayOtherSound(p->_acOther);
                                     });
}

// Works only in the fixed view. The scale is uniform, so reading x is enough; the table's Scale
// goes along as the reference for the new value.
void ARModelPanel::ChangeModelSize(float offsetView) {
    engine::SceneObject* model = _goModel.Get();
    if (_bIsFound || model == nullptr || !_curModelInfo) return;
    const float s =
        PinchedScale(model->GetTransform().LocalScale().x, offsetView, _curModelInfo->Scale);
    model->GetTransform().SetLocalScale(glm::vec3(s));
}

// Starts a drag and must run before ChangeModelPos. It keeps the model's screen depth and the gap
// between model and finger, so the model does not jump to the finger: with the model at x 2.0 and
// the finger at 1.5 in the world, the offset is 0.5.
void ARModelPanel::StartChangeModelPos(glm::vec2 touchPos) {
    engine::SceneObject* model = _goModel.Get();
    engine::Camera* main = engine::Camera::Main();
    if (_bIsFound || model == nullptr || main == nullptr) return;
    const glm::vec3 position = model->GetTransform().Position();
    _targetScreenVec = main->WorldToScreenPoint(position);
    _offset = position - main->ScreenToWorldPoint(glm::vec3(touchPos, _targetScreenVec.z));
}

void ARModelPanel::ChangeModelPos(glm::vec2 touchPos) {
    engine::SceneObject* model = _goModel.Get();
    engine::Camera* main = engine::Camera::Main();
    if (_bIsFound || model == nullptr || main == nullptr) return;
    // The finger is projected at the depth stored when the drag began, which keeps the model at
    // that distance. With the offset of 0.5, a finger now at world x 1.8 asks for 2.3.
    const glm::vec3 wanted =
        main->ScreenToWorldPoint(glm::vec3(touchPos, _targetScreenVec.z)) + _offset;
    const glm::vec2 screen(static_cast<float>(engine::Screen::Width()),
                           static_cast<float>(engine::Screen::Height()));
    // A position off the screen is refused as a whole and the model stays where it was, so it
    // cannot be dragged out of reach.
    if (OnScreen(main->WorldToScreenPoint(wanted), screen)) {
        model->GetTransform().SetPosition(wanted);
    }
}

void ARModelPanel::Update() {
    // Colouring pages do not pass through found, so the label and left panel are brought up by
    // polling here. Scan hint and text are compared first, and nothing is touched again in frames
    // without a change.
    if (MagicPainting* painting = _painting.Get();
        painting != nullptr && painting->Model() != nullptr && painting->ModelInfo()) {
        engine::SceneObject* scan = find("CenterPanel/scan");
        if (scan != nullptr && scan->ActiveSelf()) {
            setActive(scan, false);
            setActive(_trLeftPanel.Get(), true);
        }
        if (auto* text = _teName.Get()) {
            if (text->GetText() != painting->ModelInfo()->Chinese) {
                text->SetText(painting->ModelInfo()->Chinese);
                text->GetSceneObject().SetActive(true);
            }
        }
    }
    const engine::ScreenOrientation now = engine::Screen::Orientation();
    // AutoRotation is the mode set in Init, not a way the device is held, and Unknown says nothing
    // either. Neither may trigger a layout change.
    if (now != _curSO && now != engine::ScreenOrientation::AutoRotation &&
        now != engine::ScreenOrientation::Unknown) {
        applyOrientation(now);
    }
}

void ARModelPanel::applyOrientation(engine::ScreenOrientation orientation) {
    const bool landscapeLeft = orientation == engine::ScreenOrientation::LandscapeLeft;
    if (MainPanel* main = GameManager::Instance().GetMainPanel()) {
        if (engine::CanvasScaler* scaler = main->CanvasScaler()) {
            scaler->SetMatchWidthOrHeight(landscapeLeft ? 0.0f : 0.5f);
        }
    }
    if (auto* text = _teName.Get()) {
        if (auto* rt = engine::AsRectTransform(text->GetSceneObject().GetTransform())) {
            rt->SetAnchoredPosition(glm::vec2(0.0f, landscapeLeft ? -20.0f : -80.0f));
        }
    }
    // Remembered so that Update runs this layout once per turn, not in every frame.
    _curSO = orientation;
}

void ARModelPanel::recordUserSource() {
    // The content server counts the AR entry an installation first came through, once. A report
    // that fails is not the child's business: no toast, no dialog, and the next screen tries again.
    UserInfoManager* user = UserInfoManager::Instance();
    WebRequest* web = GameManager::Instance().GetWebRequest();
    const auto& info = GameManager::Instance().CurARInfo;
    // The request needs a user, a web connection and an entry, and is skipped once the source has
    // been recorded.
    if (user == nullptr || web == nullptr || !info || user->ARUserSourceRecorded()) {
        return;
    }
    engine::Log::Info("AR: 记录AR用户来源...");
    const std::string source = info->Chinese;
    web->HttpRequestQuietly({{"token", user->GetToken()}, {"userSource", source}},
                            Constant::HTTP_USER_FROM_RECORD,
                            [source](const std::string& code, const nlohmann::json&) {
                                // The flag is set only on this code. After any other reply it
                                // stays unset, so a later screen reports again.
                                if (code != "1000") return;
                                if (UserInfoManager* u = UserInfoManager::Instance()) {
                                    u->SetARUserSourceRecorded();
                                    engine::Log::Info("AR: user source {} recorded", source);
                                }
                            });
}

// Starts a photo that finishPhoto completes some frames later. _bTakingPhoto covers that time, so
// a second touch cannot disturb the capture that is still pending.
void ARModelPanel::takePhoto() {
    if (_bTakingPhoto || _bClosing) {
        return;  // one photo at a time
    }
    if (!_shareImag) {
        engine::SceneObject* picture = find("CenterPanel/SharePanel/ShareBg/RawImage");
        if (picture != nullptr) _shareImag = picture->GetComponent<engine::RawImage>();
    }
    engine::Camera* main = engine::Camera::Main();
    // The tests are evaluated from left to right: the capture is rendered only when there is a
    // frame to show it in and a camera to draw from.
    if (!_shareImag || main == nullptr || !_capture.Render(GetSceneObject(), *main, false, true)) {
        engine::Log::Warn("AR: no photo: the screen has no share frame or camera");
        return;
    }
    sizeShareFrame();
    // Raised before the coroutine starts, because finishPhoto is what lowers it again.
    _bTakingPhoto = true;
    StartCoroutine(finishPhoto());
}

void ARModelPanel::sizeShareFrame() {
    // Fallback values for when there is no main panel or scaler to ask.
    glm::vec2 reference(1280.0f, 720.0f);
    float rate = 1.0f;
    if (MainPanel* main = GameManager::Instance().GetMainPanel()) {
        if (engine::CanvasScaler* scaler = main->CanvasScaler()) {
            reference = scaler->ReferenceResolution();
        }
        rate = main->GetScreenAutoSizeRate();
    }
    const glm::vec2 screen(static_cast<float>(engine::Screen::Width()),
                           static_cast<float>(engine::Screen::Height()));
    const glm::vec2 size = PhotoPictureSize(reference, screen, rate);
    auto resize = [](engine::SceneObject* o, glm::vec2 s) {
        if (auto* rt = o != nullptr ? engine::AsRectTransform(o->GetTransform()) : nullptr) {
            rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, s.x);
            rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, s.y);
        }
    };
    resize(find("CenterPanel/SharePanel/ShareBg/RawImage"), size);
    // The frame is larger than the picture by 80 across and 140 down: a picture of 800 by 450 gets
    // a frame of 880 by 590.
    resize(find("CenterPanel/SharePanel/ShareBg"), size + glm::vec2(80.0f, 140.0f));
}

engine::Coroutine ARModelPanel::finishPhoto() {
    // The capture camera draws in the coming frame and its pixels are read back after it; a
    // renderer that never draws (a test without GL) gives up after a few frames.
    const std::shared_ptr<engine::RenderTexture> texture = _capture.Texture();
    // A width of 0 means that no pixels have come back yet. The wait ends with the first pixels or
    // after PHOTO_FRAMES frames.
    for (int frame = 0; frame < PHOTO_FRAMES && texture->ReadBackPixels().Width() == 0; ++frame) {
        co_await engine::NextFrame();
    }
    // Lowered before the result is checked, so a photo that failed does not block the next
    // attempt.
    _bTakingPhoto = false;
    const engine::Texture& pixels = texture->ReadBackPixels();
    if (pixels.Width() == 0 || _bClosing) {
        engine::Log::Warn("AR: the photo was not drawn");
        co_return;
    }
    // The photo gets a texture object of its own, separate from the one the capture reads back
    // into, and the share panel and savePhoto both use it.
    _photo = std::make_shared<engine::Texture>(pixels);
    _photoPath = savePhoto(*_photo);
    if (auto* image = _shareImag.Get()) image->SetTexture(_photo);
    setActive(_sharePanel.Get(), true);
}

std::string ARModelPanel::savePhoto(const engine::Texture& photo) {
    const std::filesystem::path folder = Constant::RES_LOCAL_ADDRESS + "Screenshot";
    std::error_code error;
    // The error_code overload does not throw. A folder that could not be made shows up below, when
    // the file cannot be opened.
    std::filesystem::create_directories(folder, error);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    // The name carries whole seconds of the system clock, for example "ARShare1700000000.png".
    const std::string path = (folder / ("ARShare" + std::to_string(seconds) + ".png")).string();
    const std::vector<uint8_t> png = engine::EncodePng(photo);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A stream that never opened fails this test too. The empty path returned then makes
    // SharePhoto ask for another photo, while the picture itself is still shown in the share
    // panel.
    if (!out) {
        engine::Log::Warn("AR: the photo could not be saved to {}", path);
        return {};
    }
    engine::Log::Info("AR: 截屏了一张照片: {}", path);
    return path;
}

void ARModelPanel::share() {
    // The saved photo goes to the platform's sharing service; it stays in "Screenshot" either way.
    SharePhoto(_photoPath);
}

void SharePhoto(const std::string& path) {
    if (path.empty()) {
        Toast::Show("照片没有保存好，再拍一张吧！");
        return;
    }
    // The platform's sharing service confirms with its own toast (or says it failed).
    GameShare::Instance()->ShareImg(path);
}

// Drops everything that belongs to the current model, both before another one loads and when the
// screen is destroyed. The model and the clips go first, then the bundles they came from are
// unloaded.
void ARModelPanel::releaseCurModelRes() {
    if (engine::SceneObject* model = _goModel.Get()) model->Destroy();
    _goModel.Reset();
    _anim.Reset();
    _acName.reset();
    _acIntro.reset();
    _acOther.reset();
    ResourceManager& res = ResourceManager::Instance();
    for (const std::string* name :
         {&_strAbModelPath, &_strAbNamePath, &_strAbIntroPath, &_strAbOtherSound}) {
        // A path is empty until its first use, as on the first call of a new screen, and there is
        // nothing to unload for it.
        if (!name->empty()) res.Unload(*name);
    }
    // Clearing the id also makes narration and sound loads still under way miss their check, so
    // their clips are not kept.
    _curRecModelId.clear();
    _bIsFound = false;
}

void ARModelPanel::Back() {
    if (_bClosing) {
        return;
    }
    // Set before anything else happens: it stops a second Back and makes found, lost and takePhoto
    // ignore whatever still arrives during the closing.
    _bClosing = true;
    WindowManager::Instance().Show<ARCoursePanel>();
    AnalysisManager::Instance().RecordPage(TIMER_OWNER, false);
    GetSceneObject().Destroy();
    ARTrackingManager::Instance().DestroyAR();
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
}

void ARModelPanel::OnDestroy() {
    // Set here as well, because the screen can be destroyed without passing through Back.
    _bClosing = true;
    Timing::Instance().RemoveTimingEventsByBelong(TIMER_OWNER);
    // With the flag set and mandatory false, this call takes the stop branch of PlayIntro, so the
    // voice does not read on after the screen has gone.
    if (_isPlayIntro) PlayIntro(false);
    releaseCurModelRes();
    ResourceManager& res = ResourceManager::Instance();
    // These two bundles belong to the whole entry and not to one model, so releaseCurModelRes
    // leaves them alone.
    res.Unload(_strAbSelectAtlas);
    res.Unload(_strAbBgSoundsPath);
    // The scaler belongs to the main panel and outlives this screen; the value that
    // applyOrientation may have changed is set back to 0 for the windows that follow.
    if (MainPanel* main = GameManager::Instance().GetMainPanel()) {
        if (engine::CanvasScaler* scaler = main->CanvasScaler())
            scaler->SetMatchWidthOrHeight(0.0f);
    }
    if (engine::Camera* main = engine::Camera::Main()) {
        setActive(main->GetSceneObject().Find(LIGHT_NAME), false);
    }
    // Whoever closed the screen, the camera and tracking end with it.
    if (ARTrackingManager::HasInstance()) ARTrackingManager::Instance().DestroyAR();
}

}  // namespace orvella
