/*
 * Shows a model's knowledge points as a horizontal strip of pages and keeps dots, arrows and sound
 * in step with the page in view. InitKnowPoint wires the controls once, then, for a new model,
 * trims surplus pages and requests two bundles; the picture callback fills or creates pages, the
 * sound callback keeps the clips. Paging by arrow, swipe, remote or opening goes through center,
 * which moves the grid, then updates _curIndex and plays the page's clip. Pages and dots are
 * numbered from 1 because child 0 of each row is counted as the template.
 */
#include "src/model/KnowPointPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/MyUtils.h"
#include "src/content/ResourceManager.h"
#include "src/course/ScrollRectCallback.h"
#include "src/model/ModelPanel.h"

namespace orvella {

namespace {

// Null when no model screen is open or when the open one is of another class, so callers have to
// test the result.
ModelPanel* modelScreen() {
    return dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel());
}

// The sentence of a knowledge point: the part after its first "|".
std::string pageText(const std::string& entry) {
    // Only the first bar splits: "a|b|c" gives "b|c", and an entry without a bar is shown whole.
    const auto bar = entry.find('|');
    return bar == std::string::npos ? entry : entry.substr(bar + 1);
}

// Puts a page control at a position from the page's centre that holds however the grid later
// sizes the page: a control anchored to a corner would move by half the change of the page size.
void placeAtFromCentre(engine::SceneObject* control, glm::vec2 position) {
    if (control == nullptr) return;
    if (auto* rt = engine::AsRectTransform(control->GetTransform())) {
        // The real size is read before the anchors change. Once both anchors are the same point,
        // the size delta is the size itself, so writing it back keeps the control as large as it
        // was.
        const glm::vec2 size = rt->Rect().Size();
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
    } else {
        control->GetTransform().SetLocalPosition(glm::vec3(position, 0.0f));
    }
}

// On the small square page of a watch the picture, sized for the wide page, would spill over
// the page's edges: it keeps its proportions, fits inside the page with a margin and is centred.
void fitPictureInto(engine::SceneObject* picture, glm::vec2 page) {
    auto* rt = picture != nullptr ? engine::AsRectTransform(picture->GetTransform()) : nullptr;
    if (rt == nullptr) return;
    constexpr float MARGIN = 20.0f;
    const glm::vec2 size = rt->Rect().Size();
    const glm::vec2 room = page - glm::vec2(2.0f * MARGIN);
    // An empty picture would divide by zero below, and a page no wider than its margins would give
    // a zero or negative scale.
    if (size.x <= 0.0f || size.y <= 0.0f || room.x <= 0.0f || room.y <= 0.0f) return;
    // The 1.0 keeps small pictures from being enlarged. On a 560 page the room is 520, so a 1000 x
    // 500 picture gets the scale 0.52 and becomes 520 x 260.
    const float scale = std::min({1.0f, room.x / size.x, room.y / size.y});
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size * scale);
    rt->SetAnchoredPosition({0.0f, 0.0f});
}

}  // namespace

KnowPointPanel::KnowPointPanel() { registerMethods(); }

// A copy is a panel not yet set up.
KnowPointPanel::KnowPointPanel(const KnowPointPanel& other) : Component(other) {
    registerMethods();
}

// Arguments arrive as text, and anything other than exactly "true" counts as false.
void KnowPointPanel::registerMethods() {
    RegisterMethod("InitKnowPoint", [this] { InitKnowPoint(); });
    RegisterMethod("ShowKnowPanel", [this](std::string_view v) { ShowKnowPanel(v == "true"); });
    RegisterMethod("SetChooseTarget", [this](std::string_view v) { SetChooseTarget(v == "true"); });
    RegisterMethod("PlaySounds", [this] { PlaySounds(); });
    RegisterMethod("Release", [this] { Release(); });
}

int KnowPointPanel::PageCount() const {
    return _info ? static_cast<int>(_info->KnowledgePoints.size()) : 0;
}

engine::RectTransform* KnowPointPanel::gridRect() const {
    engine::SceneObject* grid = _grid.Get();
    return grid != nullptr ? engine::AsRectTransform(grid->GetTransform()) : nullptr;
}

// Runs once per panel, guarded by _initControl, so the listeners are not added again for each
// model. Parts the template lacks are skipped.
void KnowPointPanel::setUp() {
    _initControl = true;
    engine::SceneObject& root = GetSceneObject();
    GameManager& game = GameManager::Instance();
    engine::SceneObject* scroll = root.Find("Scroll View");
    if (scroll != nullptr) {
        if (MainPanel* main = game.GetMainPanel()) {
            scroll->GetTransform().SetLocalScale(glm::vec3(main->GetScreenAutoSizeRate()));
        }
        auto* cb = scroll->GetComponent<ScrollRectCallback>();
        if (cb == nullptr) cb = scroll->AddComponent<ScrollRectCallback>();
        // The callbacks hold a Ref and test it on each call, so a drag or click that arrives after
        // the panel is gone does nothing.
        engine::Ref<KnowPointPanel> self(this);
        cb->onBeginDrag = [self](glm::vec2 p) {
            if (KnowPointPanel* k = self.Get()) k->OnDragBegin(p);
        };
        cb->onEndDrag = [self](glm::vec2 p) {
            if (KnowPointPanel* k = self.Get()) k->OnDragEnd(p);
        };
    }
    _grid = root.Find("Scroll View/Viewport/content");
    _item = _grid ? _grid->Find("item") : nullptr;
    _dot_grid = root.Find("dot");
    if (engine::Scene* scene = GetScene()) {
        if (auto* scaler = scene->FindObjectOfType<engine::CanvasScaler>(true)) {
            // The page width follows the canvas's reference width; without a scaler it keeps the
            // default of 1280.
            _referX = scaler->ReferenceResolution().x;
        }
    }
    engine::GridLayoutGroup* layout =
        _grid ? _grid->GetComponent<engine::GridLayoutGroup>() : nullptr;
    if (layout != nullptr && _item) {
        if (game.WatchMode) {
            layout->cellSize = glm::vec2(560.0f, 560.0f);
            if (auto* t = _item->Find("Text")) t->SetActive(false);
            placeAtFromCentre(_item->Find("replay"), {152, -225});
            placeAtFromCentre(_item->Find("back"), {267, 273});
            fitPictureInto(_item->Find("RawImage"), layout->cellSize);
        }
        // Each page with its spacing is one page width: page i sits at _referX × (i − 1).
        const int g = static_cast<int>(_referX - layout->cellSize.x);
        layout->padding.left = layout->padding.right =
            static_cast<float>(static_cast<int>(g * 0.5f));
        layout->spacing = glm::vec2(static_cast<float>(g), 0.0f);
    }
    if (auto* l = root.Find("arrow/arrowLeft")) _leftArrow = l->GetComponent<engine::Button>();
    if (auto* r = root.Find("arrow/arrowRight")) _rightArrow = r->GetComponent<engine::Button>();
    // Under the remote the arrows get no click handler; left and right reach the panel through
    // SetChooseTarget instead.
    if (!game.RemoteControl) {
        engine::Ref<KnowPointPanel> self(this);
        if (auto* l = _leftArrow.Get()) {
            MyUtils::AddButtonListener(*l, [self] {
                if (KnowPointPanel* k = self.Get()) k->center(k->_curIndex - 1, false);
            });
        }
        if (auto* r = _rightArrow.Get()) {
            MyUtils::AddButtonListener(*r, [self] {
                if (KnowPointPanel* k = self.Get()) k->center(k->_curIndex + 1, false);
            });
        }
    }
}

// Called for each model the screen shows. The info is copied before the early return, so a model
// without knowledge points leaves PageCount at 0 and center then refuses to move, although the old
// pages still exist.
void KnowPointPanel::InitKnowPoint() {
    if (!_initControl) setUp();
    ModelPanel* screen = modelScreen();
    const ModelInfo* info = screen != nullptr ? screen->GetCurModelInfo() : nullptr;
    if (info == nullptr) return;
    _info = *info;
    if ((!_curId.empty() && _curId == info->Id) || info->KnowledgePoints.empty()) {
        return;  // built already, or nothing to show: the previous pages stay
    }
    // Must come before the new paths are stored, because Release unloads by the paths of the
    // previous model.
    Release();
    _curId = info->Id;
    const std::string path = GameManager::Instance().GetCurCoursePath();
    _strAbTex = path + "atlas/knowpoint/" + info->Id;
    _strAbAudio = path + "sounds/knowpoint/" + info->Id;

    engine::SceneObject* grid = _grid.Get();
    const int n = PageCount();
    // Pages left from the previous model, without the template. Going from 5 pages to 3 destroys
    // children 4 and 5 together with their dots.
    const int m = grid != nullptr ? static_cast<int>(grid->ChildCount()) - 1 : 0;
    if (grid != nullptr && m > n) {
        for (int i = n + 1; i <= m; ++i) {
            grid->Child(static_cast<std::size_t>(i))->Destroy();
            if (engine::SceneObject* dots = _dot_grid.Get();
                dots != nullptr && static_cast<int>(dots->ChildCount()) > i) {
                dots->Child(static_cast<std::size_t>(i))->Destroy();
            }
        }
    }
    engine::Ref<KnowPointPanel> self(this);
    // The id travels with both requests, so a bundle that arrives after the panel has moved on to
    // another model is dropped.
    const std::string id = _curId;
    // How many old pages can be refilled: with 2 present and 4 needed, pages 1 and 2 are reused
    // and onPicturesLoaded creates 3 and 4.
    const int have = std::min(m, n);
    ResourceManager::Instance().Load(_strAbTex,
                                     [self, id, have](std::shared_ptr<engine::AssetBundle> b) {
                                         KnowPointPanel* k = self.Get();
                                         if (k != nullptr && k->_curId == id)
                                             k->onPicturesLoaded(std::move(b), have);
                                     });
    ResourceManager::Instance().Load(_strAbAudio,
                                     [self, id](std::shared_ptr<engine::AssetBundle> b) {
                                         KnowPointPanel* k = self.Get();
                                         if (k != nullptr && k->_curId == id)
                                             k->_abSounds = std::move(b);
                                     });
    // The old mark is switched off while _curIndex still names it; after the reset the dot could
    // no longer be found.
    showDot(_curIndex, false);
    _curIndex = 1;
}

// Also runs through with a null bundle: the pages and their sentences are still built, just
// without pictures.
void KnowPointPanel::onPicturesLoaded(std::shared_ptr<engine::AssetBundle> bundle, int have) {
    engine::SceneObject* grid = _grid.Get();
    engine::SceneObject* tpl = _item.Get();
    if (grid == nullptr || tpl == nullptr) return;
    engine::Scene& scene = *GetScene();
    const bool remote = GameManager::Instance().RemoteControl;
    engine::Ref<KnowPointPanel> self(this);
    for (int i = 1; i <= PageCount(); ++i) {
        engine::SceneObject* page = nullptr;
        if (i <= have) {
            page = grid->Child(static_cast<std::size_t>(i));
        } else {
            page = scene.Instantiate(*tpl, grid);
            page->SetActive(true);
            // One dot is made with each new page, which keeps dot i paired with page i. Reused
            // pages already have theirs.
            if (engine::SceneObject* dots = _dot_grid.Get()) {
                if (engine::SceneObject* dotTpl = dots->Find("item")) {
                    scene.Instantiate(*dotTpl, dots)->SetActive(true);
                }
            }
            if (!remote) {
                if (engine::SceneObject* back = page->Find("back")) {
                    back->SetActive(true);
                    // The screen is looked up at the click, so nothing is kept that could go
                    // stale.
                    MyUtils::AddButtonListener(*back, [] {
                        if (ModelPanel* s = modelScreen()) s->CloseAllFunctions();
                    });
                }
            }
            if (engine::SceneObject* replay = page->Find("replay")) {
                MyUtils::AddButtonListener(*replay, [self] {
                    if (KnowPointPanel* k = self.Get()) k->PlaySounds();
                });
            }
        }
        page->SetName(std::to_string(i));
        if (engine::SceneObject* pic = page->Find("RawImage")) {
            if (auto* raw = pic->GetComponent<engine::RawImage>()) {
                engine::TexturePtr tex;
                if (bundle) {
                    if (auto t = bundle->LoadAsset<engine::Texture>(std::to_string(i)))
                        tex = t.Lock();
                }
                // Set even when the texture is missing, otherwise a reused page would go on
                // showing the previous model's picture.
                raw->SetTexture(tex);
            }
        }
        if (engine::SceneObject* text = page->Find("Text")) {
            if (auto* t = text->GetComponent<engine::Text>()) {
                // Pages count from 1 and the list from 0, so page 1 takes entry 0.
                t->SetText(pageText(_info->KnowledgePoints[static_cast<std::size_t>(i - 1)]));
            }
        }
    }
}

// Index 0 is the template and stays untouched. Out-of-range values are ignored, so callers may
// pass an old _curIndex for a dot that no longer exists.
void KnowPointPanel::showDot(int index, bool show) {
    engine::SceneObject* dots = _dot_grid.Get();
    if (dots == nullptr || index < 1 || index >= static_cast<int>(dots->ChildCount())) return;
    if (engine::SceneObject* mark = dots->Child(static_cast<std::size_t>(index))->Find("select")) {
        mark->SetActive(show);
    }
}

void KnowPointPanel::ShowKnowPanel(bool show) {
    if (show) {
        // Opening starts at page 1 without a slide, and center also plays that page's clip.
        center(1, true);
        GetSceneObject().SetActive(true);
    } else {
        AudioManager::Instance().StopAllSound();
        GetSceneObject().SetActive(false);
    }
}

// An index past either end only clamps _curIndex and returns, so the arrows and swipes stop at the
// first and last page. With no pages at all it settles on 1.
void KnowPointPanel::center(int index, bool rightnow) {
    const int n = PageCount();
    if (index > n) {
        _curIndex = std::max(n, 1);
        return;
    }
    if (index < 1) {
        _curIndex = 1;
        return;
    }
    if (auto* l = _leftArrow.Get()) l->interactable = index != 1;
    if (auto* r = _rightArrow.Get()) r->interactable = index != n;
    showDot(_curIndex, false);
    engine::RectTransform* grid = gridRect();
    // Page 1 sits at 0 and each further page one width to the left: page 3 at a width of 1280
    // needs -2560.
    const float target = -_referX * static_cast<float>(index - 1);
    if (rightnow || grid == nullptr) {
        if (grid != nullptr) grid->SetAnchoredPosition({target, grid->AnchoredPosition().y});
        showDot(index, true);
        _curIndex = index;
        PlaySounds();
        return;
    }
    // A slide still running would pull at the same position as the new one.
    engine::KillTweens(grid);
    // Constant speed instead of constant time: one page of 1280 takes 0.32 s, two take 0.64 s.
    const float seconds = std::fabs(grid->AnchoredPosition().x - target) / MOVE_SPEED;
    engine::Ref<KnowPointPanel> self(this);
    engine::DoAnchorPosX(*grid, target, seconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, index] {
            // The page number, dot and sound change when the slide ends. Until then another step
            // still counts from the old page.
            KnowPointPanel* k = self.Get();
            if (k == nullptr) return;
            k->showDot(index, true);
            k->_curIndex = index;
            k->PlaySounds();
        });
}

void KnowPointPanel::SetChooseTarget(bool isLeft) { center(_curIndex + (isLeft ? -1 : 1), false); }

void KnowPointPanel::PlaySounds() {
    // Silent until the sound bundle has arrived; opening the panel earlier shows the pages without
    // a clip.
    if (!_abSounds) return;
    auto clip = _abSounds->LoadAsset<const engine::AudioClip>(std::to_string(_curIndex));
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    if (clip) audio.PlaySound(clip.Lock());
}

void KnowPointPanel::OnDragBegin(glm::vec2 position) {
    if (engine::RectTransform* grid = gridRect()) _startGridPosX = grid->AnchoredPosition().x;
    _startDragPosX = position.x;
}

// Dragging right by more than 50 goes to the previous page, left by more than 50 to the next. A
// drag of exactly 50 or less slides the grid back to where it was when the drag began.
void KnowPointPanel::OnDragEnd(glm::vec2 position) {
    const float d = position.x - _startDragPosX;
    if (d > SWIPE_THRESHOLD) {
        center(_curIndex - 1, false);
    } else if (d < -SWIPE_THRESHOLD) {
        center(_curIndex + 1, false);
    } else if (engine::RectTransform* grid = gridRect()) {
        engine::KillTweens(grid);
        engine::DoAnchorPosX(*grid, _startGridPosX, SNAP_BACK_TIME);
    }
}

// Clearing each path after its unload makes a second call do nothing, which matters because both
// ModelPanel::OnDestroy and this panel's own OnDestroy call it.
void KnowPointPanel::Release() {
    ResourceManager& res = ResourceManager::Instance();
    if (!_strAbAudio.empty()) {
        res.Unload(_strAbAudio);
        _strAbAudio.clear();
    }
    if (!_strAbTex.empty()) {
        res.Unload(_strAbTex);
        _strAbTex.clear();
    }
    _abSounds.reset();
}

void KnowPointPanel::OnDestroy() { Release(); }

}  // namespace orvella
