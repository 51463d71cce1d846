/*
 * Toggles the size figure and its speech. Each call of ThanTheSize flips _bIsModelShow; a showing
 * press without a figure starts the bundle load, and the finished load reads the flag to decide
 * whether the figure appears. InitSize has to run first, since an empty path prevents the load.
 * The callback between the two sounds reads the same flag, so hiding the figure also cancels the
 * introduction.
 */
#include "src/model/ModelSizePanel.h"

#include "engine/anim/Animator.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "src/app/AudioManager.h"
#include "src/app/MyUtils.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/ModelScreen.h"

namespace orvella {

namespace {
constexpr const char* SOUND_ANIM = "sounds/game/size_anim";
constexpr const char* SOUND_INTRO = "sounds/game/sizeIntro";
}  // namespace

ModelSizePanel::ModelSizePanel() { registerMethods(); }

// A copy is a panel not yet set up.
ModelSizePanel::ModelSizePanel(const ModelSizePanel& other) : Component(other) {
    registerMethods();
}

void ModelSizePanel::registerMethods() {
    RegisterMethod("InitSize", [this] { InitSize(); });
    RegisterMethod("ThanTheSize", [this] { ThanTheSize(); });
}

void ModelSizePanel::InitSize() {
    // The parts are joined without a separator, so the course path must end in a slash:
    // "course/Ocean/" gives "course/Ocean/size/model".
    _strAbModel = GameManager::Instance().GetCurCoursePath() + "size/model";
}

void ModelSizePanel::ThanTheSize() {
    if (_bIsModelShow) {
        AudioManager& audio = AudioManager::Instance();
        // Only this panel's own two sounds are stopped; any other narration that has taken over
        // since goes on.
        const std::string playing = audio.GetSoundName();
        if (playing == "sizeIntro" || playing == "size_anim") audio.StopSound();
        if (engine::SceneObject* figure = _goModel.Get()) figure->SetActive(false);
        _bIsModelShow = false;
        return;
    }
    _bIsModelShow = true;
    if (engine::SceneObject* figure = _goModel.Get()) {
        figure->SetActive(true);
        placeFigure();
        speak();
        return;
    }
    speak();
    // A press during loading starts no second load: show, hide, show before the bundle arrives
    // ends with one load and a visible figure, because the callback looks at the flag only then.
    if (_bLoading || _strAbModel.empty()) return;
    _bLoading = true;
    _bLoadStarted = true;
    engine::Ref<ModelSizePanel> self(this);
    ResourceManager::Instance().Load(_strAbModel, [self](std::shared_ptr<engine::AssetBundle> b) {
        ModelSizePanel* p = self.Get();
        if (p == nullptr) return;
        p->_bLoading = false;
        ModelPanel* screen = CurrentModelScreen();
        engine::SceneObject* scenes = screen != nullptr ? screen->GetScenes() : nullptr;
        std::unique_ptr<engine::SceneObject> figure =
            b && scenes != nullptr ? InstantiateModel(*b, "model") : nullptr;
        if (!figure) {
            engine::Log::Error("MODEL: the size figure \"model\" is missing from {}",
                               p->_strAbModel);
            return;
        }
        // The scene object owns the figure from here on; the panel keeps just a Ref to it.
        engine::SceneObject& o = scenes->AddChild(std::move(figure));
        o.GetTransform().ResetLocal();
        p->_goModel = &o;
        // Hidden again while it loaded: it waits for the next press.
        o.SetActive(p->_bIsModelShow);
        if (p->_bIsModelShow) p->placeFigure();
    });
}

void ModelSizePanel::placeFigure() {
    engine::SceneObject* figure = _goModel.Get();
    ModelPanel* screen = CurrentModelScreen();
    const ModelInfo* info = screen != nullptr ? screen->GetCurModelInfo() : nullptr;
    if (figure == nullptr || info == nullptr) return;
    engine::Transform& t = figure->GetTransform();
    t.SetLocalPosition(info->SizeModelPos);
    t.SetLocalScale(glm::vec3(info->SizeModelScale));
    t.SetLocalEulerAngles(info->SizeModelRotation);
    if (auto* anim = figure->GetComponent<engine::Animator>()) {
        anim->Play("a" + info->SizeAnimType);
    }
    // The sparkle is a child of the figure, so it follows the figure's place and scale, while its
    // removal is timed on the panel. The Ref covers a sparkle destroyed earlier, for instance
    // along with its figure.
    engine::SceneObject* effect = MyUtils::AddChild("prefabs/particle/size", figure);
    if (effect != nullptr) StartCoroutine(destroyLater(effect));
}

engine::Coroutine ModelSizePanel::destroyLater(engine::Ref<engine::SceneObject> effect) {
    co_await engine::Seconds(EFFECT_SECONDS);
    if (engine::SceneObject* e = effect.Get()) e->Destroy();
}

void ModelSizePanel::speak() {
    engine::Ref<ModelSizePanel> self(this);
    AudioManager::Instance().PlaySound(SOUND_ANIM, [self] {
        // Hidden meanwhile: the introduction is not read.
        ModelSizePanel* p = self.Get();
        if (p != nullptr && p->_bIsModelShow) AudioManager::Instance().PlaySound(SOUND_INTRO);
    });
}

void ModelSizePanel::OnDestroy() {
    // The release goes by the stored path, so InitSize must not change that path once a load has
    // started.
    if (_bLoadStarted) ResourceManager::Instance().Unload(_strAbModel);
}

}  // namespace orvella
