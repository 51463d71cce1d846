// ModelPanel's bundle chain: the background scene and its music, then the model, its name clip
// and its intro clip, each loaded once the one before it is in place. A bundle that arrives
// after the child moved on to another model is dropped.

#include "src/model/ModelPanel.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/Toast.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/ModelPanelSupport.h"

namespace orvella {

using namespace model_panel;

// Starts the chain. If the scene cannot be built, a toast is shown and the chain ends there: no
// music, no model, and scenesFinished is not called.
void ModelPanel::initScenes(std::function<void()> scenesFinished) {
    const std::string path = GameManager::Instance().GetCurCoursePath();
    // The folder is joined without a separator, here and in initModel, so GetCurCoursePath must
    // return a path that ends in one.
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
            if (bundle) {
                if (auto t = bundle->LoadAsset<engine::Template>("BgScenes")) {
                    if (auto tpl = t.Lock()) objects = tpl->Instantiate();
                } else {
                    objects = InstantiateModel(*bundle, "BgScenes");
                }
            }
            // Covers a missing bundle, a bundle without "BgScenes" and a template that can no
            // longer be locked; all three leave objects empty.
            if (!objects) {
                Toast::Show("资源不存在！");
                return;
            }
            engine::Scene* scene = p->GetScene();
            // The scene takes ownership of the objects; _goScene only refers to them and later
            // serves as the model's parent.
            engine::SceneObject& root = scene->AddRoot(std::move(objects));
            root.SetName("BgScenes");
            root.GetTransform().ResetLocal();
            root.SetActive(true);
            p->_goScene = &root;
            // The model does not wait for the music: initModel is called right after this request.
            // A missing clip just means that PlayBgSound is not called.
            ResourceManager::Instance().Load(p->_strAbBgSoundPath,
                                             [](std::shared_ptr<engine::AssetBundle> music) {
                                                 if (auto clip = clipOf(music, "bgSound")) {
                                                     AudioManager::Instance().PlayBgSound(clip);
                                                 }
                                             });
            p->initModel();
            // initModel returns once the model is requested, so the callback must not count on
            // _goModel being set.
            if (done) done();
        });
}

// Requests the current model's bundle and fills the name panel without waiting for it. For Id "3"
// the paths end in "models/3", "sounds/name/name_3" and "sounds/intro/intro_3".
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
    // Copied because the load may finish after _curModelInfo has changed; onModelLoaded compares
    // this copy with the Id that is current by then.
    const std::string id = info.Id;
    ResourceManager::Instance().Load(_strAbModelPath,
                                     [self, id](std::shared_ptr<engine::AssetBundle> b) {
                                         if (ModelPanel* p = self.Get())
                                             p->onModelLoaded(std::move(b), id);
                                     });

    // Names written as a pinyin key ("xiong2|mao1") show the pinyin line over the Chinese name.
    engine::SceneObject* pinyinParent = find("NamePanel/pinyin");
    // The two layouts exclude each other, and each branch hides the other's texts, since the
    // previous model may have used the other one. A plain name is shown as the English text, a
    // line break and the Chinese text.
    if (info.English.find('|') != std::string::npos) {
        if (auto* t = _teName.Get()) t->GetSceneObject().SetActive(false);
        // The two texts are looked up the first time a pinyin name appears and kept for later
        // models.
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
    initKnowPoint();
    ShowTip(GameManager::Instance().RemoteControl);
    _curAnimIndex = 1;
    record(AnalyticsEventID::PLAY_MODEL, info.Chinese);
}

// Puts the loaded model into the background scene, then requests its clips and sets up camera and
// focus.
void ModelPanel::onModelLoaded(std::shared_ptr<engine::AssetBundle> bundle,
                               const std::string& modelId) {
    // A model that arrives after the child moved on is not shown.
    if (!_curModelInfo || _curModelInfo->Id != modelId || _goModel) {
        return;
    }
    engine::SceneObject* scene = _goScene.Get();
    // Without the background scene there is no parent for the model, so this case ends in the same
    // error as a missing bundle.
    std::unique_ptr<engine::SceneObject> model =
        bundle && scene != nullptr ? InstantiateModel(*bundle, modelId) : nullptr;
    if (!model) {
        engine::Log::Error("MODEL: model {} is missing from {}", modelId, _strAbModelPath);
        return;
    }
    const ModelInfo& info = *_curModelInfo;
    // The scene object becomes the owner, and the position and rotation from the configuration are
    // relative to it.
    engine::SceneObject& go = scene->AddChild(std::move(model));
    go.GetTransform().ResetLocal();
    go.GetTransform().SetLocalPosition(info.Pos);
    go.GetTransform().SetLocalEulerAngles(info.Ro);
    go.GetTransform().SetLocalScale(glm::vec3(info.Scale));
    _goModel = &go;
    _anim = go.GetComponentInChildren<engine::Animator>(true);

    engine::Ref<ModelPanel> self(this);
    ResourceManager::Instance().Load(
        _strAbNamePath, [self, modelId](std::shared_ptr<engine::AssetBundle> n) {
            ModelPanel* p = self.Get();
            // Checked again after each load, because the child can move on between the two.
            // Passing it also means that _strAbIntroPath still belongs to this model when it is
            // read below.
            if (p == nullptr || !p->_curModelInfo || p->_curModelInfo->Id != modelId) return;
            p->_acName = clipOf(n, "name_" + modelId);
            ResourceManager::Instance().Load(
                p->_strAbIntroPath, [self, modelId](std::shared_ptr<engine::AssetBundle> i) {
                    ModelPanel* q = self.Get();
                    if (q == nullptr || !q->_curModelInfo || q->_curModelInfo->Id != modelId)
                        return;
                    q->_acIntro = clipOf(i, "intro_" + modelId);
                    // Narration starts only here because PlayIntro needs both clips; if either is
                    // missing, no sound is played.
                    q->PlayIntro(false);
                });
        });
    // Has to follow the assignment of _goModel, without which initCamera does nothing.
    initCamera();
    focusFirstButton();
    // _planetCamManager is attached with the relation function (code "6"), so other courses skip
    // this block.
    if (GameManager::Instance().Signal == SignalType::vovozazez && _planetCamManager) {
        // This channel's planets look better slightly metallic; per-renderer instances, so the
        // bundle's shared materials stay as they are.
        for (auto* r : go.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            for (const auto& m : r->GetMaterials()) {
                // Materials with another shader are left alone.
                if (m && m->Shader() == engine::SHADER_STANDARD) m->SetFloat("_Metallic", 0.4f);
            }
        }
        // For this model Globe2 replaces Globe, and the atmosphere and crown are hidden. Parts the
        // model lacks are ignored, since setActive accepts null.
        if (modelId == "3") {
            for (const char* part : {"MoveObj/Atmosphere", "MoveObj/Globe", "MoveObj/Crown"}) {
                setActive(go.Find(part), false);
            }
            setActive(go.Find("MoveObj/Globe2"), true);
        }
    }
}

// Needs the controller, the model's settings and the loaded model, and does nothing while one is
// missing. Also used to restore the view when the relation view closes.
void ModelPanel::initCamera() {
    if (CameraController* cc = _cameraController.Get();
        cc != nullptr && _curModelInfo && _goModel) {
        cc->InitCamera(*_curModelInfo, &_goModel->GetTransform());
    }
}

// Runs for every model, while the panel is looked up only until found. The slot is the one
// addFunction uses for "know", so whichever runs first fills it for the other.
void ModelPanel::initKnowPoint() {
    if (!_knowPointPanel) {
        if (engine::SceneObject* o = find("CenterPanel/KnowPointPanel")) {
            _knowPointPanel = o->GetComponentByTypeName("KnowPointPanel");
        }
    }
    callPanel(_knowPointPanel.Get(), "InitKnowPoint");
}

}  // namespace orvella
