/*
 * Shows one card for each growth stage of the current model and plays the stage's clip when its
 * card is chosen. InitChange starts loading the sounds, and their arrival calls LoadAtlas, which
 * loads the pictures and clones the cards from the grid's first child. ShowChangePanel calls
 * LoadAtlas again when the model has changed, then starts the remote focus or the watch layout.
 * Child 0 of the grid must stay the template, and a card's object name is the key that OnClick
 * looks up.
 */
#include "src/model/ModelChangePanel.h"

#include "engine/assets/Sprite.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTriggerListener.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/content/ResourceManager.h"
#include "src/model/ModelScreen.h"

namespace orvella {

namespace {
constexpr const char* INTRO = "sounds/game/changeIntro";

// Null when the card is null, has no "bg" child, or that child has no button, so callers must
// check.
engine::Button* buttonOf(engine::SceneObject* card) {
    engine::SceneObject* bg = card != nullptr ? card->Find("bg") : nullptr;
    return bg != nullptr ? bg->GetComponent<engine::Button>() : nullptr;
}
}  // namespace

ModelChangePanel::ModelChangePanel() { registerMethods(); }

// Only the base is copied: the members start from their defaults, so a copy does its own loading
// and listener set-up. The handlers capture this, hence the registration for the new object.
ModelChangePanel::ModelChangePanel(const ModelChangePanel& other) : Component(other) {
    registerMethods();
}

void ModelChangePanel::registerMethods() {
    RegisterMethod("InitChange", [this] { InitChange(); });
    RegisterMethod("ShowChangePanel", [this](std::string_view v) { ShowChangePanel(v == "true"); });
}

// The variant counts only for stages 2 and 3, and the same code means different things there: "3"
// is 若虫 in stage 2 but 蛹 in stage 3. An unlisted pair leaves the card's text empty.
std::string ModelChangePanel::getChangeName(const std::string& phase, const std::string& index) {
    if (phase == "1") return "卵";
    if (phase == "4") return "成虫";
    if (phase == "2") {
        if (index == "1") return "稚虫";
        if (index == "2") return "幼虫";
        if (index == "3") return "若虫";
    }
    if (phase == "3") {
        if (index == "1") return "成虫";
        if (index == "2") return "亚成虫";
        if (index == "3") return "蛹";
    }
    return {};
}

// (2, "3") gives "2_3", while (4, "1") gives "3_1", the same key and so the same clip as (3, "1");
// getChangeName calls both of those 成虫.
std::string ModelChangePanel::CardKey(int stage, const std::string& variant) {
    return std::to_string(stage >= 4 ? 3 : stage) + "_" + variant;
}

void ModelChangePanel::InitChange() {
    engine::SceneObject& root = GetSceneObject();
    _strChangeSoundsAb = GameManager::Instance().GetCurCoursePath() + "sounds/change";
    _grid = root.Find("Scroll View/Viewport/grid");
    if (!_bSoundsLoadStarted) {
        // Set when the load is requested, not when it ends: a second InitChange asks for nothing
        // more, and OnDestroy knows there is a load to give back.
        _bSoundsLoadStarted = true;
        engine::Ref<ModelChangePanel> self(this);
        ResourceManager::Instance().Load(
            _strChangeSoundsAb, [self](std::shared_ptr<engine::AssetBundle> b) {
                ModelChangePanel* p = self.Get();
                if (p == nullptr) return;
                p->_abSounds = std::move(b);
                // The first cards are built from here. Until the sounds have arrived
                // ShowChangePanel does not call LoadAtlas, so a panel opened early fills when this
                // runs.
                ModelPanel* screen = CurrentModelScreen();
                if (const ModelInfo* info = screen ? screen->GetCurModelInfo() : nullptr) {
                    p->LoadAtlas(info->Id);
                }
            });
    }
    // The path and the grid above are looked up on each call, but the listeners below must be
    // added only once.
    if (_bInited) return;
    _bInited = true;
    _mask = root.Find("mask");
    if (engine::SceneObject* mask = _mask.Get()) {
        engine::EventTriggerListener::Get(*mask)->onClick = [](engine::SceneObject*) {
            if (ModelPanel* screen = CurrentModelScreen()) screen->CloseAllFunctions();
        };
    }
    if (!GameManager::Instance().RemoteControl) {
        if (engine::SceneObject* back = root.Find("back")) {
            back->SetActive(true);
            MyUtils::AddButtonListener(*back, [] {
                if (ModelPanel* screen = CurrentModelScreen()) screen->CloseAllFunctions();
            });
        }
    }
}

void ModelChangePanel::LoadAtlas(const std::string& modelId) {
    unloadAtlas();
    engine::SceneObject* grid = _grid.Get();
    ModelPanel* screen = CurrentModelScreen();
    const ModelInfo* info = screen != nullptr ? screen->GetCurModelInfo() : nullptr;
    if (grid == nullptr || info == nullptr) return;
    _strChangeAtlasAb = GameManager::Instance().GetCurCoursePath() + "atlas/change/" + modelId;
    // Recorded before the bundle arrives, so opening the panel again for the same model does not
    // start a second load.
    _curModelId = modelId;
    // The callback gets its own copy of the stages, so it does not depend on the model's record
    // when the bundle arrives.
    const std::vector<std::string> stages = info->ChangeList;
    const int generation = ++_generation;
    engine::Ref<ModelChangePanel> self(this);
    ResourceManager::Instance().Load(
        _strChangeAtlasAb, [self, stages, generation](std::shared_ptr<engine::AssetBundle> b) {
            ModelChangePanel* p = self.Get();
            // If model A was requested as generation 1 and B as 2, A's late callback compares 1
            // with 2 and builds nothing.
            if (p == nullptr || generation != p->_generation) return;
            engine::SceneObject* grid = p->_grid.Get();
            engine::SceneObject* item =
                grid != nullptr && !grid->Children().empty() ? grid->Children().front() : nullptr;
            engine::Scene* scene = p->GetScene();
            if (item == nullptr || scene == nullptr) return;
            ++p->_builds;
            std::vector<engine::SceneObject*> cards;
            for (std::size_t k = 1; k <= stages.size(); ++k) {
                const std::string& variant = stages[k - 1];
                // The picture goes by position and the clip by key: the fourth card with variant
                // "1" shows picture "4" but has the key "3_1".
                const std::string key = CardKey(static_cast<int>(k), variant);
                engine::SceneObject* card = scene->Instantiate(*item, grid);
                card->SetActive(true);
                card->SetName(key);
                cards.push_back(card);
                if (auto* img = card->Find("Image")) {
                    if (auto* image = img->GetComponent<engine::Image>()) {
                        engine::SpritePtr sprite;
                        // Without a bundle the cards are still built, with no picture, so their
                        // names and clips keep working.
                        if (b) {
                            if (auto s = b->LoadAsset<engine::Sprite>(std::to_string(k)))
                                sprite = s.Lock();
                        }
                        image->sprite = sprite;
                    }
                }
                if (auto* text = card->Find("Text")) {
                    if (auto* t = text->GetComponent<engine::Text>())
                        t->SetText(getChangeName(std::to_string(k), variant));
                }
                if (engine::SceneObject* bg = card->Find("bg")) {
                    MyUtils::AddButtonListener(*bg, [self, key] {
                        if (ModelChangePanel* q = self.Get()) q->OnClick(key);
                    });
                }
            }
            if (!GameManager::Instance().RemoteControl || stages.size() < 2) return;
            // The focus wraps round at both ends of the row.
            engine::Button* first = buttonOf(cards[0]);
            // With two cards, second is also the last and beforeLast also the first, so left and
            // right both lead to the other card.
            engine::Button* second = buttonOf(cards[1]);
            engine::Button* last = buttonOf(cards.back());
            engine::Button* beforeLast = buttonOf(cards[cards.size() - 2]);
            if (first == nullptr || last == nullptr) return;
            first->navigation.mode = engine::Selectable::Navigation::Mode::Explicit;
            first->navigation.selectOnRight = second;
            first->navigation.selectOnLeft = last;
            last->navigation.mode = engine::Selectable::Navigation::Mode::Explicit;
            last->navigation.selectOnRight = first;
            last->navigation.selectOnLeft = beforeLast;
        });
}

void ModelChangePanel::unloadAtlas() {
    if (engine::SceneObject* grid = _grid.Get()) {
        const auto& children = grid->Children();
        // Starts at 1 to keep the template, without which LoadAtlas could build no more cards.
        for (std::size_t i = 1; i < children.size(); ++i) children[i]->Destroy();
    }
    if (!_strChangeAtlasAb.empty()) {
        ResourceManager::Instance().Unload(_strChangeAtlasAb);
        // An empty path means nothing is held, which keeps OnDestroy from unloading the same
        // bundle twice.
        _strChangeAtlasAb.clear();
    }
}

engine::SceneObject* ModelChangePanel::firstCardButton() const {
    engine::SceneObject* grid = _grid.Get();
    if (grid == nullptr) return nullptr;
    for (std::size_t i = 1; i < grid->Children().size(); ++i) {
        engine::SceneObject* card = grid->Children()[i];
        // Cards of the previous model can still be in the grid with their destruction pending; the
        // focus must not land on one of them.
        if (!card->IsDestroyPending()) return card->Find("bg");
    }
    return nullptr;
}

void ModelChangePanel::ShowChangePanel(bool show) {
    if (!show) {
        GetSceneObject().SetActive(false);
        return;
    }
    ModelPanel* screen = CurrentModelScreen();
    const ModelInfo* info = screen != nullptr ? screen->GetCurModelInfo() : nullptr;
    if (info != nullptr && _curModelId != info->Id && _abSounds) LoadAtlas(info->Id);
    GetSceneObject().SetActive(true);
    // With the remote, focusing a card reads its stage, so the spoken intro is left out.
    if (GameManager::Instance().RemoteControl) {
        StartCoroutine(remoteFocus());
        return;
    }
    AudioManager::Instance().PlaySound(INTRO);
    if (GameManager::Instance().WatchMode && !_bWatchFitter) StartCoroutine(watchLayout());
}

void ModelChangePanel::OnClick(const std::string& strKey) {
    // Runs even when the sounds have not arrived; only the stage's clip depends on them.
    if (ModelPanel* screen = CurrentModelScreen()) screen->PlayIntro(true);
    if (!_abSounds) return;
    if (auto c = _abSounds->LoadAsset<const engine::AudioClip>(strKey)) {
        AudioManager::Instance().PlaySound(c.Lock());
    }
}

// Waits up to 120 frames for a card, about 2 s at 60 frames per second, then gives up without
// moving the focus.
engine::Coroutine ModelChangePanel::remoteFocus() {
    co_await engine::EndOfFrame();
    // The cards of a model just chosen may arrive a frame or two later.
    for (int i = 0; i < 120 && firstCardButton() == nullptr; ++i) co_await engine::NextFrame();
    engine::SceneObject* first = firstCardButton();
    if (first == nullptr) co_return;
    engine::Ref<ModelChangePanel> self(this);
    RemoteController::Instance().ChangeSelectedTarget(first, false, [self](engine::SceneObject* o) {
        ModelChangePanel* p = self.Get();
        // The focused object is the card's "bg", so the key is the name of its parent.
        if (p != nullptr && o != nullptr && o->Parent() != nullptr) p->OnClick(o->Parent()->Name());
    });
}

// Anchoring and pivoting the grid at its left edge lets the later scaling grow the row to the
// right. The scale applies to the spacing too: the left padding of 80 shows as 120 and the gap of
// 60 as 90.
engine::Coroutine ModelChangePanel::watchLayout() {
    engine::SceneObject* grid = _grid.Get();
    if (grid == nullptr) co_return;
    if (auto* rt = engine::AsRectTransform(grid->GetTransform())) {
        rt->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
        rt->SetPivot({0.0f, 0.5f});
        rt->SetAnchoredPosition({0.0f, 0.0f});
    }
    if (auto* layout = grid->GetComponent<engine::HorizontalLayoutGroup>()) {
        layout->padding.left = 80.0f;
        layout->padding.right = 60.0f;
        layout->spacing = 60.0f;
    }
    if (engine::SceneObject* back = GetSceneObject().Find("back")) {
        back->GetTransform().SetLocalPosition(glm::vec3(267.0f, 276.0f, 0.0f));
    }
    co_await engine::EndOfFrame();
    if (engine::SceneObject* g = _grid.Get()) g->GetTransform().SetLocalScale(glm::vec3(1.5f));
    // Set last, so if there was no grid the next opening tries the layout again.
    _bWatchFitter = true;
}

void ModelChangePanel::OnDestroy() {
    ResourceManager& res = ResourceManager::Instance();
    if (!_strChangeAtlasAb.empty()) res.Unload(_strChangeAtlasAb);
    // Goes by the request flag, not by _abSounds, so a load still under way is given back too.
    if (_bSoundsLoadStarted) res.Unload(_strChangeSoundsAb);
}

}  // namespace orvella
