/*
 * Puts a model on a recognised colouring page and textures it from the camera picture of that
 * page. A found page starts a chain of loads: the model first, then the name clip, then the
 * introduction clip, each callback checking that its page is still the current one. Once the model
 * stands, the per-frame update captures the picture and passes it with the page's corners to the
 * paint materials, until the page has rested long enough. The current model record, the stored
 * bundle paths and the live flag tie these steps together, and a new page releases the old ones
 * before it sets its own.
 */
#include "src/ar/MagicPainting.h"

#include <cmath>

#include "engine/ar/ImageTargetNode.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/RenderTexture.h"
#include "engine/scene3d/Renderer.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/ar/ArModelRules.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ContentRecords.h"
#include "src/content/ResourceManager.h"

namespace orvella {

namespace {

engine::AudioClipPtr clipOf(const std::shared_ptr<engine::AssetBundle>& bundle,
                            const std::string& name) {
    if (!bundle) return nullptr;
    auto c = bundle->LoadAsset<const engine::AudioClip>(name);
    return c ? c.Lock() : nullptr;
}

// Walks the whole subtree, since a nested mesh left on layers 0 to 4 would appear in the capture.
// MODEL_LAYER 8 is bit 256, which the capture mask 31 does not contain.
void setLayer(engine::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (engine::SceneObject* child : object.Children()) setLayer(*child, layer);
}

}  // namespace

// A copy is a behaviour not yet begun.
MagicPainting::MagicPainting(const MagicPainting& other) : ARScene(other) {
    // The listener, model, capture and timers are left at their defaults, so a copy shares neither
    // the render texture nor the callback of the original.
    BIsRealTime = other.BIsRealTime;
}

void MagicPainting::Begin(const std::string& arId) {
    _info = ConfigManager::Instance().GetARInfoById(arId);
    // Without an entry AR is not started, as the bundle paths are built from this record.
    if (!_info) {
        engine::Log::Warn("AR: no AR entry {} for magic painting", arId);
        return;
    }
    initAR();
}

void MagicPainting::found(const std::string& name, engine::ar::ImageTargetNode& target) {
    auto info = ConfigManager::Instance().GetARModelInfoById(name);
    // An unknown page leaves the current model and its record untouched; the record is replaced
    // only once the lookup has succeeded.
    if (!info) {
        engine::Log::Warn("AR: page {} is not in the entry's model table", name);
        return;
    }
    _curModelInfo = info;
    initModel(target);
}

void MagicPainting::lost(const std::string& name) {
    (void)name;  // the model stays on the page's node, hidden with it until the page is back
}

void MagicPainting::initModel(engine::ar::ImageTargetNode& target) {
    // Has to run before the three paths are rebuilt, because it unloads the bundles by the names
    // still stored in them.
    releaseModel();
    const std::string id = _curModelInfo->Id;
    const std::string path = _info ? "ar/" + _info->Name + "/" : std::string();
    _strAbModelPath = path + "models/" + id;
    _strAbNamePath = path + "sounds/name/name_" + id;
    _strAbIntroPath = path + "sounds/intro/intro_" + id;
    _page = &target;
    // The load may finish after this component or the page is gone, so the callback holds
    // references it can test instead of raw pointers.
    engine::Ref<MagicPainting> self(this);
    engine::Ref<engine::ar::ImageTargetNode> page(&target);
    ResourceManager::Instance().Load(_strAbModelPath,
                                     [self, id, page](std::shared_ptr<engine::AssetBundle> b) {
                                         if (MagicPainting* m = self.Get())
                                             m->onModelLoaded(std::move(b), id, page);
                                     });
}

void MagicPainting::onModelLoaded(std::shared_ptr<engine::AssetBundle> bundle,
                                  const std::string& id,
                                  engine::Ref<engine::ar::ImageTargetNode> target) {
    engine::ar::ImageTargetNode* page = target.Get();
    // Drops a late result. If page "3" is found and then page "5" before the first load ends, the
    // callback for "3" sees the current Id "5" and stops here. The _goModel test covers the same
    // page found twice: the first result places the model and the second is ignored.
    if (page == nullptr || !_curModelInfo || _curModelInfo->Id != id || _goModel) {
        return;  // another page came meanwhile
    }
    std::unique_ptr<engine::SceneObject> model = bundle ? InstantiateModel(*bundle, id) : nullptr;
    if (!model) {
        engine::Log::Error("AR: model {} is missing from {}", id, _strAbModelPath);
        return;
    }
    engine::SceneObject& go = page->GetSceneObject().AddChild(std::move(model));
    engine::Transform& t = go.GetTransform();
    t.ResetLocal();
    t.SetLocalPosition(_curModelInfo->Pos);
    t.SetLocalEulerAngles(_curModelInfo->Ro);
    // The table's size for the model on a page (the pages are as large as the cards).
    t.SetLocalScale(glm::vec3(_curModelInfo->Scale));
    setLayer(go, MODEL_LAYER);
    _goModel = &go;
    engine::Log::Info("AR: model {} on page {}", id, page->targetName);

    // The sounds are requested one after the other, so PlayIntro runs when both attempts are over.
    // A clip that could not be loaded stays null, and PlayIntro then plays nothing. The Id is
    // compared again in each callback, so a clip of an earlier page is never stored for the
    // present one.
    engine::Ref<MagicPainting> self(this);
    ResourceManager::Instance().Load(
        _strAbNamePath, [self, id](std::shared_ptr<engine::AssetBundle> n) {
            MagicPainting* m = self.Get();
            if (m == nullptr || !m->_curModelInfo || m->_curModelInfo->Id != id) return;
            m->_acName = clipOf(n, "name_" + id);
            ResourceManager::Instance().Load(
                m->_strAbIntroPath, [self, id](std::shared_ptr<engine::AssetBundle> i) {
                    MagicPainting* q = self.Get();
                    if (q == nullptr || !q->_curModelInfo || q->_curModelInfo->Id != id) return;
                    q->_acIntro = clipOf(i, "intro_" + id);
                    q->PlayIntro();
                });
        });
    Repaint();
}

void MagicPainting::PlayIntro() {
    if (!_acName || !_acIntro) return;
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    engine::Ref<MagicPainting> self(this);
    // Captured by value: the second sound is the clip chosen here, even if a new page resets or
    // replaces _acIntro while the name is being read.
    engine::AudioClipPtr intro = _acIntro;
    audio.PlaySound(_acName, [self, intro] {
        if (self.Get() == nullptr) return;
        AudioManager::Instance().PlaySound(intro, [self] {
            if (MagicPainting* m = self.Get(); m != nullptr && m->OnIntro) m->OnIntro(false);
        });
    });
    if (OnIntro) OnIntro(true);
}

// Clearing _stillFor also discards the resting pose, so the full HOLD_STILL time has to pass again
// before the colours are fixed.
void MagicPainting::Repaint() {
    _bLive = true;
    _bPainted = false;
    _stillFor = 0.0f;
}

void MagicPainting::Update() {
    engine::ar::ImageTargetNode* page = _page.Get();
    if (!_bLive || page == nullptr || !_goModel) {
        return;
    }
    if (!page->IsFound()) {
        _stillFor = 0.0f;  // colours are only taken from a page in view
        return;
    }
    // Still: within a small distance and turn of where the page was when it came to rest. A
    // reference pose, not the last frame's, so the tracker's jitter does not count as moving.
    const engine::Transform& t = page->GetSceneObject().GetTransform();
    const glm::vec3 position = t.Position();
    const glm::vec3 forward = t.Forward();
    const float moved = glm::length(position - _lastPosition);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; NaN
    // compares false with STILL_DEGREES and would hide a turn.
    const float turned =
        glm::degrees(std::acos(std::clamp(glm::dot(forward, _lastForward), -1.0f, 1.0f)));
    // The drift limit grows with the page: at 0.2 by 0.3 units the larger side counts, and the
    // page may move 0.03 from its resting pose.
    const float size = std::max(page->width, page->height);
    // Zero means that no resting pose is held, so this frame's pose becomes the reference.
    if (_stillFor == 0.0f || moved > STILL_SHARE * size || turned > STILL_DEGREES) {
        _lastPosition = position;
        _lastForward = forward;
        // The tiny value marks the reference as taken without adding noticeable time. In a frame
        // with no elapsed time the timer stays at zero, and the next frame takes the reference
        // again. At 0.1 seconds a frame, about six further still frames reach HOLD_STILL.
        _stillFor = static_cast<float>(GetTime().DeltaTime()) > 0.0f ? 1e-6f : 0.0f;
    } else {
        _stillFor += static_cast<float>(GetTime().DeltaTime());
    }
    const bool still = _stillFor >= HOLD_STILL;
    // Live until the page is still: then the last picture is kept.
    BIsRealTime = !still;
    // Runs after BIsRealTime is set, because the capture reads that flag: the last pass renders
    // once more and then leaves the capture camera disabled.
    setTex(page);
    if (still) {
        _bLive = false;
        _bPainted = true;
        engine::Log::Info("AR: painted model {} from its page", _curModelInfo->Id);
    }
}

// The corners are read in the same pass as the capture so that both describe one pose of the page.
// The materials come last, since the texture does not exist before the first capture.
void MagicPainting::setTex(engine::ar::ImageTargetNode* target) {
    getFourPos(target);
    Renderprepare();
    applyToMaterials();
}

void MagicPainting::getFourPos(engine::ar::ImageTargetNode* target) {
    if (target == nullptr) {
        return;  // the corners of the last page stay
    }
    engine::SceneObject& page = target->GetSceneObject();
    const std::array<glm::vec3, 4> local = PageCorners({target->width, target->height});
    for (std::size_t i = 0; i < 4; ++i) {
        engine::SceneObject* cube = _cube[i].Get();
        // The corner objects hang under the page, so their world positions follow from its pose.
        // When another page takes over, those under the old one are destroyed and made afresh.
        if (cube == nullptr || cube->GetTransform().Parent() != &page.GetTransform()) {
            if (cube != nullptr) cube->Destroy();
            cube = GetScene()->CreateObject("cube" + std::to_string(i + 1), &page);
            _cube[i] = cube;
        }
        cube->GetTransform().SetLocalPosition(local[i]);
        _corners[i] = cube->GetTransform().Position();
    }
}

void MagicPainting::Renderprepare() {
    engine::Camera* main = engine::Camera::Main();
    // With no main camera the earlier picture, if there is one, stays in use.
    if (main == nullptr) {
        return;
    }
    _capture.Render(GetSceneObject(), *main, BIsRealTime, false);
}

void MagicPainting::applyToMaterials() {
    engine::SceneObject* model = _goModel.Get();
    if (model == nullptr || !_capture.Texture()) {
        return;
    }
    for (auto* renderer : model->GetComponentsInChildren<engine::RendererComponent>(true)) {
        const auto& shared = renderer->SharedMaterials();
        if (shared.empty() || !shared.front()) {
            engine::Log::Warn("AR: {} 材质为空 ", renderer->GetSceneObject().Name());
            continue;
        }
        for (const auto& material : renderer->GetMaterials()) {
            // Other materials on the model keep their own textures; only those with the paint
            // shader get the picture and the world-space corners.
            if (!material || material->Shader() != PAINT_SHADER) continue;
            material->SetTexture("_MainTex", _capture.Texture());
            for (std::size_t i = 0; i < 4; ++i) {
                material->SetVector("_Uvpoint" + std::to_string(i + 1),
                                    glm::vec4(_corners[i], 1.0f));
            }
        }
    }
}

// Leaves _curModelInfo, _page and the path strings as they are. The caller has already set the new
// record and overwrites the rest straight afterwards.
void MagicPainting::releaseModel() {
    if (engine::SceneObject* model = _goModel.Get()) model->Destroy();
    _goModel.Reset();
    _acName.reset();
    _acIntro.reset();
    ResourceManager& res = ResourceManager::Instance();
    for (const std::string* name : {&_strAbModelPath, &_strAbNamePath, &_strAbIntroPath}) {
        // Before the first page the paths are still empty, and there is nothing to unload.
        if (!name->empty()) res.Unload(*name);
    }
    _bLive = false;
    _bPainted = false;
}

}  // namespace orvella
