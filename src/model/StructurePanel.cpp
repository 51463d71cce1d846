/*
 * Shows one model's picture at a time and keeps at most one bundle name to unload. Requests arrive
 * by registered method name, and the first one looks up the child objects. A new id swaps bundles
 * and finishes in the load callback, which sets the texture, activates the object and plays the
 * sound; a repeated id skips loading.
 */
#include "src/model/StructurePanel.h"

#include "engine/assets/Texture.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/content/ResourceManager.h"

namespace orvella {

namespace {
constexpr const char* SOUND = "sounds/game/structure";
}

StructurePanel::StructurePanel() { registerMethods(); }

// The handlers capture this, so a copy registers its own. Its other fields start from their
// defaults, so it looks up its own children and loads its own picture.
StructurePanel::StructurePanel(const StructurePanel& other) : Component(other) {
    registerMethods();
}

void StructurePanel::registerMethods() {
    RegisterMethod("ShowStructure",
                   [this](std::string_view id) { ShowStructure(std::string(id)); });
    RegisterMethod("Close", [this] { Close(); });
}

void StructurePanel::setUp() {
    // Set before the lookups, so a missing child is not searched for again.
    _bSetUp = true;
    engine::SceneObject& root = GetSceneObject();
    if (engine::SceneObject* picture = root.FindInDescendants("RawImage")) {
        _rawImg = picture->GetComponent<engine::RawImage>();
    }
    engine::SceneObject* close = root.FindInDescendants("close");
    if (close == nullptr) return;
    if (GameManager::Instance().RemoteControl) {
        close->SetActive(false);
        return;
    }
    engine::Ref<StructurePanel> self(this);
    MyUtils::AddButtonListener(*close, [self] {
        if (StructurePanel* p = self.Get()) p->Close();
    });
}

void StructurePanel::ShowStructure(const std::string& id) {
    if (!_bSetUp) setUp();
    if (!_curId.empty() && _curId == id) {
        AudioManager::Instance().PlaySound(SOUND);
        GetSceneObject().SetActive(true);
        return;
    }
    ResourceManager& res = ResourceManager::Instance();
    if (!_curAbName.empty()) res.Unload(_curAbName);
    // Cleared until the new load ends. Otherwise, with A loaded and B pending, asking for A again
    // would take the shortcut above, leave B wanted, and B's callback would then replace A.
    _curId.clear();
    _wantedId = id;
    _curAbName = GameManager::Instance().GetCurCoursePath() + "atlas/structure/" + id;
    ++_loads;
    engine::Ref<StructurePanel> self(this);
    res.Load(_curAbName, [self, id](std::shared_ptr<engine::AssetBundle> b) {
        StructurePanel* p = self.Get();
        if (p == nullptr || p->_wantedId != id) return;  // another model's picture was asked
        engine::TexturePtr texture;
        if (b) {
            if (auto t = b->LoadAsset<engine::Texture>(id)) texture = t.Lock();
        }
        if (!texture) {
            engine::Log::Error("MODEL: the structure picture {} is missing from {}", id,
                               p->_curAbName);
        }
        if (engine::RawImage* img = p->_rawImg.Get()) img->SetTexture(texture);
        p->_curId = id;
        p->GetSceneObject().SetActive(true);
        AudioManager::Instance().PlaySound(SOUND);
    });
}

void StructurePanel::Close() { GetSceneObject().SetActive(false); }

void StructurePanel::OnDestroy() {
    // The name is empty if no picture was ever requested.
    if (!_curAbName.empty()) ResourceManager::Instance().Unload(_curAbName);
}

}  // namespace orvella
