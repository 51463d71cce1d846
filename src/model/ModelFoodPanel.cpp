/*
 * Runs a feeding from the choice of a card to the model's reaction. InitFood fills the food list
 * and sets up the recycling list, whose cards LateUpdate fades by their distance from the centre.
 * ChooseFood loads the food's model, onFoodArrived hangs it on the animal and loads the name clip,
 * and after the clip the animal eats or refuses while a timer leads to DestroyCurFood. Accepting a
 * food clears _isCanFeed to shut out further choices, and _feedingId lets a late callback see that
 * its feeding was dropped.
 */
#include "src/model/ModelFoodPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Sprite.h"
#include "engine/audio/AudioSource.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"
#include "src/app/AudioManager.h"
#include "src/app/MyUtils.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/ModelScreen.h"

namespace orvella {

namespace {
constexpr const char* CARD_TEMPLATE = "item";
constexpr const char* SOUND_INTRO = "sounds/game/feedIntro";
constexpr const char* SOUND_TIP = "sounds/game/feedTip";
constexpr const char* SOUND_LIKE = "sounds/game/like";
constexpr const char* SOUND_DISLIKE = "sounds/game/idlike";
}  // namespace

ModelFoodPanel::ModelFoodPanel() { registerMethods(); }

// Members are left at their defaults, so a copied panel loads its own atlas, and its handlers must
// be registered anew because they capture this.
ModelFoodPanel::ModelFoodPanel(const ModelFoodPanel& other) : Component(other) {
    registerMethods();
}

void ModelFoodPanel::registerMethods() {
    RegisterMethod("InitFood", [this] { InitFood(); });
    RegisterMethod("ShowFoodPanel", [this](std::string_view v) { ShowFoodPanel(v == "true"); });
    RegisterMethod("ChooseFood", [this](std::string_view id) { ChooseFood(std::string(id)); });
    RegisterMethod("SetChooseTarget", [this](std::string_view v) { SetChooseTarget(v == "true"); });
    RegisterMethod("DestroyCurFood", [this] { DestroyCurFood(); });
}

// At 0.1 of FADE_DISTANCE the value 0.9 is raised to 1, at 0.3 it stays 0.7, and at 0.9 the floor
// of 0.5 holds. The centre card and its near surroundings are thus fully opaque.
float ModelFoodPanel::CardAlpha(float distance) {
    const float s = std::clamp(1.0f - std::abs(distance) / FADE_DISTANCE, 0.5f, 1.0f);
    return s > 0.8f ? 1.0f : s;
}

// Wraps an index past either end. C++ keeps the sign of the dividend, hence the added n: with 5
// foods, -1 gives (-1 + 5) % 5 = 4, the last food, and 7 gives 2. The pointer leads into _foodList
// and holds only until InitFood refills it.
const FoodInfo* ModelFoodPanel::FoodAt(int index) const {
    if (_foodList.empty()) return nullptr;
    const int n = static_cast<int>(_foodList.size());
    return &_foodList[static_cast<std::size_t>(((index % n) + n) % n)];
}

void ModelFoodPanel::InitFood() {
    GameManager& game = GameManager::Instance();
    engine::SceneObject& root = GetSceneObject();
    if (engine::SceneObject* select = root.Find("select")) select->SetActive(game.RemoteControl);
    _strAbFoodAtlasPath = game.GetCurCoursePath() + "Atlas/foods";
    if (engine::SceneObject* list = root.Find("foodList")) {
        _loopFoodList = list->GetComponent<engine::RecyclingListView>();
        // Must come before the hiddenY call below, which counts the list's scale.
        if (game.WatchMode) list->GetTransform().SetLocalScale(glm::vec3(1.2f));
    }
    _foodList.clear();
    for (const auto& [id, food] : ConfigManager::Instance().GetFoodDc()) {
        if (food) _foodList.push_back(*food);
    }
    // A later InitFood refreshes the foods but neither loads the atlas nor sets up the list view
    // again.
    if (!_bAtlasLoadStarted) {
        _bAtlasLoadStarted = true;
        engine::Ref<ModelFoodPanel> self(this);
        ResourceManager::Instance().Load(
            _strAbFoodAtlasPath, [self](std::shared_ptr<engine::AssetBundle> b) {
                ModelFoodPanel* p = self.Get();
                engine::RecyclingListView* list = p != nullptr ? p->_loopFoodList.Get() : nullptr;
                if (list == nullptr) return;
                // Stored before InitListView, because itemAt takes the card pictures from it.
                p->_abFood = std::move(b);
                list->onSnapNearestChanged.AddListener(
                    [self](engine::RecyclingListView& l, engine::RecyclingListItem& item) {
                        ModelFoodPanel* q = self.Get();
                        // A card that is no longer among the shown ones must not become the
                        // selected food.
                        if (q == nullptr || l.GetIndexInShownItemList(&item) < 0) return;
                        q->_selectFoodId = item.GetSceneObject().Name();
                        // Kept unwrapped, so SetChooseTarget can step on from it past either end
                        // of the foods.
                        q->_curTargetIndex = item.ItemIndex;
                    });
                // No foods, no cards: the provider is never asked.
                list->InitListView(p->_foodList.empty() ? 0 : -1,
                                   [self](engine::RecyclingListView& l, int index) {
                                       ModelFoodPanel* q = self.Get();
                                       return q != nullptr ? q->itemAt(l, index) : nullptr;
                                   });
            });
    }
    // It waits below the screen until it slides in.
    if (auto* rt = engine::AsRectTransform(root.GetTransform())) {
        rt->SetAnchoredPosition({rt->AnchoredPosition().x, hiddenY()});
    }
    root.SetActive(true);
}

// Finds how far down the panel must go for the list's top to leave the screen. With the list at y
// 100, 200 high and scaled 1.2, the top is 100 + 240 = 340, so the result is -350, or HIDDEN_Y if
// that is lower still.
float ModelFoodPanel::hiddenY() {
    engine::SceneObject* list = GetSceneObject().Find("foodList");
    auto* rt = list != nullptr ? engine::AsRectTransform(list->GetTransform()) : nullptr;
    if (rt == nullptr) return HIDDEN_Y;
    const float top = rt->AnchoredPosition().y + rt->SizeDelta().y * rt->LocalScale().y;
    return std::min(HIDDEN_Y, -(top + 10.0f));
}

engine::RecyclingListItem* ModelFoodPanel::itemAt(engine::RecyclingListView& list, int index) {
    const FoodInfo* food = FoodAt(index);
    engine::RecyclingListItem* item =
        food != nullptr ? list.NewListViewItem(CARD_TEMPLATE) : nullptr;
    if (item == nullptr) return nullptr;
    // The id is stored twice for two readers: the snap callback takes the object's name, the click
    // handler UserStringData.
    item->GetSceneObject().SetName(food->Id);
    item->UserStringData = food->Id;
    if (GameManager::Instance().WatchMode) item->Padding = 40.0f;
    engine::SceneObject* img = item->GetSceneObject().Find("img");
    // A pooled card shows another food now: its picture and its click follow the food.
    if (img != nullptr) {
        if (auto* image = img->GetComponent<engine::Image>()) {
            // Starts empty, so a reused card whose picture is missing shows none instead of the
            // previous food's.
            engine::SpritePtr sprite;
            if (_abFood) {
                if (auto s = _abFood->LoadAsset<engine::Sprite>(food->Id)) sprite = s.Lock();
            }
            image->sprite = sprite;
        }
        // The listener is added once per card object, or a reused card would choose several times
        // per touch. It reads UserStringData at the click; a captured id would stay that of the
        // card's first food.
        if (!item->IsInitHandlerCalled) {
            item->IsInitHandlerCalled = true;
            engine::Ref<ModelFoodPanel> self(this);
            engine::Ref<engine::RecyclingListItem> card(item);
            MyUtils::AddButtonListener(*img, [self, card] {
                ModelFoodPanel* p = self.Get();
                engine::RecyclingListItem* c = card.Get();
                if (p != nullptr && c != nullptr) p->ChooseFood(c->UserStringData);
            });
        }
    }
    return item;
}

void ModelFoodPanel::LateUpdate() {
    engine::RecyclingListView* list = _loopFoodList.Get();
    if (!_bIsFoodShow || list == nullptr) return;
    // Brings DistanceWithViewPortSnapCenter up to date before the loop reads it.
    list->UpdateAllShownItemSnapData();
    for (int i = 0; i < list->ShownItemCount(); ++i) {
        engine::RecyclingListItem* item = list->GetShownItemByIndex(i);
        engine::SceneObject* img = item != nullptr ? item->GetSceneObject().Find("img") : nullptr;
        auto* image = img != nullptr ? img->GetComponent<engine::Image>() : nullptr;
        if (image == nullptr) continue;
        glm::vec4 c(1.0f);
        c.a = CardAlpha(item->DistanceWithViewPortSnapCenter);
        // Marking the vertices only on a change spares a resting row needless rebuilding.
        if (image->color != c) {
            image->color = c;
            image->SetVerticesDirty();
        }
    }
}

// The callback is used only when hiding, after the slide has ended; showing ignores it.
void ModelFoodPanel::ShowFoodPanel(bool show, std::function<void()> closeCallback) {
    _bIsFoodShow = show;
    auto* rt = engine::AsRectTransform(GetSceneObject().GetTransform());
    if (rt == nullptr) return;
    // An earlier slide still running would pull the panel towards the other position.
    engine::KillTweens(rt);
    engine::Ref<ModelFoodPanel> self(this);
    if (show) {
        engine::DoAnchorPosY(*rt, SHOWN_Y, SLIDE_TIME)
            .SetEase(engine::Ease::Linear)
            .OnComplete([self] {
                ModelFoodPanel* p = self.Get();
                // The panel may have been told to hide again during the slide; feeding must then
                // stay shut.
                if (p == nullptr || !p->_bIsFoodShow) return;
                p->_isCanFeed = true;
                AudioManager::Instance().PlayOtherSound(SOUND_INTRO);
            });
        return;
    }
    // Feeding closes as soon as hiding starts, while showing opens it only when the slide is done.
    _isCanFeed = false;
    AudioManager& audio = AudioManager::Instance();
    // Only the intro is cut off. A food's name may be playing on the same channel, and its end is
    // what sets off the animal's reaction.
    if (audio.OtherSoundChannel().IsPlaying() && audio.GetOtherSoundName() == "feedIntro") {
        audio.RemoveAudioTimeListener();
        audio.StopOtherSound();
    }
    engine::DoAnchorPosY(*rt, hiddenY(), SLIDE_TIME)
        .SetEase(engine::Ease::Linear)
        .OnComplete([done = std::move(closeCallback)] {
            if (done) done();
        });
}

void ModelFoodPanel::SetChooseTarget(bool isLeft) {
    _curTargetIndex += isLeft ? -1 : 1;
    if (engine::RecyclingListView* list = _loopFoodList.Get()) {
        list->SetSnapTargetItemIndex(_curTargetIndex);
    }
}

// An empty id stands for the card last snapped to the centre. Nothing happens while feeding is
// shut or no model is present, and a busy animal answers with a tip and leaves feeding open.
void ModelFoodPanel::ChooseFood(const std::string& foodId) {
    if (!_isCanFeed) return;
    ModelPanel* screen = CurrentModelScreen();
    if (screen == nullptr || screen->GetCurModel() == nullptr) return;
    if (!screen->IsAnimIdle()) {
        Toast::Show("等我停下来再喂我吃东西吧！");
        AudioManager::Instance().PlayOtherSound(SOUND_TIP);
        return;
    }
    const std::string id = foodId.empty() ? _selectFoodId : foodId;
    if (id.empty()) return;
    // Cleared before the load starts, so a second touch while the bundle is on its way is ignored.
    _isCanFeed = false;
    _feedingId = id;
    _strAbFoodModelPath = GameManager::Instance().GetCurCoursePath() + "foods/" + id;
    engine::Ref<ModelFoodPanel> self(this);
    ResourceManager::Instance().Load(_strAbFoodModelPath,
                                     [self, id](std::shared_ptr<engine::AssetBundle> b) {
                                         if (ModelFoodPanel* p = self.Get())
                                             p->onFoodArrived(std::move(b), id);
                                     });
}

void ModelFoodPanel::onFoodArrived(std::shared_ptr<engine::AssetBundle> bundle,
                                   const std::string& foodId) {
    ModelPanel* screen = CurrentModelScreen();
    engine::SceneObject* model = screen != nullptr ? screen->GetCurModel() : nullptr;
    // The model went (next model, screen closed): the feeding is dropped.
    if (model == nullptr || _feedingId != foodId) return;
    // A direct child is preferred; only without one is the whole hierarchy searched.
    engine::SceneObject* point = model->Find("food");
    if (point == nullptr) point = model->FindInDescendants("food");
    std::unique_ptr<engine::SceneObject> food =
        bundle && point != nullptr ? InstantiateModel(*bundle, foodId) : nullptr;
    if (!food) {
        engine::Log::Error("MODEL: food {} is missing from {} or the model has no \"food\" point",
                           foodId, _strAbFoodModelPath);
        _isCanFeed = _bIsFoodShow;
        return;
    }
    // The animal's "food" point takes ownership of the food. _goCurFood merely refers to it, so it
    // must be checked before each use, as the food can go together with the animal.
    engine::SceneObject& go = point->AddChild(std::move(food));
    go.GetTransform().ResetLocal();
    _goCurFood = &go;
    engine::Log::Info("MODEL: fed {}", foodId);
    if (engine::SceneObject* effect = MyUtils::AddChild("prefabs/particle/food", model)) {
        // The effect is a child of the model, not of the food, so it is placed by position, 0.05
        // above the food.
        effect->GetTransform().SetPosition(go.GetTransform().Position() +
                                           glm::vec3(0.0f, 0.05f, 0.0f));
        effect->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f));
        StartCoroutine(destroyLater(effect));
    }
    _strAbFoodSoundPath =
        GameManager::Instance().GetCurCoursePath() + "sounds/foods/food_" + foodId;
    engine::Ref<ModelFoodPanel> self(this);
    ResourceManager::Instance().Load(
        _strAbFoodSoundPath, [self, foodId](std::shared_ptr<engine::AssetBundle> b) {
            ModelFoodPanel* p = self.Get();
            // The feeding may have ended while the clip was loading: DestroyCurFood clears both
            // the id and the food.
            if (p == nullptr || p->_feedingId != foodId || !p->_goCurFood) return;
            // Runs when the name has been read, or at once when there is no clip. The checks are
            // repeated because the screen or the feeding may have gone while the clip played.
            auto react = [self, foodId] {
                ModelFoodPanel* q = self.Get();
                ModelPanel* s = CurrentModelScreen();
                if (q == nullptr || s == nullptr || q->_feedingId != foodId) return;
                // Called once per reaction, since it also plays the sound for liking or disliking.
                const bool liked = q->isRightFood(foodId);
                engine::Log::Info("MODEL: the model {} {}", liked ? "eats" : "refuses", foodId);
                s->PlayEatAnim(liked);
                Timing::Instance().AddTimingEvent(
                    "DestoryFood_" + foodId, FOOD_SECONDS,
                    [self] {
                        ModelFoodPanel* r = self.Get();
                        if (r == nullptr) return;
                        r->DestroyCurFood();
                        // Feeding opens again only if the panel is still shown, since it may have
                        // been hidden while the animal ate.
                        r->_isCanFeed = r->_bIsFoodShow;
                    },
                    TIMER_OWNER);
            };
            engine::AudioClipPtr clip;
            if (b) {
                if (auto c = b->LoadAsset<const engine::AudioClip>("food_" + foodId))
                    clip = c.Lock();
            }
            if (!clip) {
                // The name is not read, but the animal still answers.
                engine::Log::Error("MODEL: the name clip of food {} is missing", foodId);
                react();
                return;
            }
            AudioManager::Instance().PlayOtherSound(clip, react);
        });
}

// Holds a Ref across the wait because the effect is a child of the model and can be destroyed with
// it earlier.
engine::Coroutine ModelFoodPanel::destroyLater(engine::Ref<engine::SceneObject> effect) {
    co_await engine::Seconds(FOOD_SECONDS);
    if (engine::SceneObject* e = effect.Get()) e->Destroy();
}

// Besides comparing the id with the model's EatFoodList, it plays the matching sound. Without a
// current model it answers false and stays silent.
bool ModelFoodPanel::isRightFood(const std::string& foodId) {
    ModelPanel* screen = CurrentModelScreen();
    const ModelInfo* info = screen != nullptr ? screen->GetCurModelInfo() : nullptr;
    if (info == nullptr) {
        engine::Log::Error("获取食物信息出错！");
        return false;
    }
    const auto& likes = info->EatFoodList;
    const bool liked = std::find(likes.begin(), likes.end(), foodId) != likes.end();
    AudioManager::Instance().PlayOtherSound(liked ? SOUND_LIKE : SOUND_DISLIKE);
    return liked;
}

// Ends a feeding at any stage and does no harm when there is none. Clearing _feedingId makes
// callbacks still under way drop their work, and clearing the paths keeps a second call from
// unloading again. The food object is destroyed before its bundle is given back.
void ModelFoodPanel::DestroyCurFood() {
    if (engine::SceneObject* food = _goCurFood.Get()) food->Destroy();
    _goCurFood = nullptr;
    _feedingId.clear();
    ResourceManager& res = ResourceManager::Instance();
    if (!_strAbFoodSoundPath.empty()) {
        res.Unload(_strAbFoodSoundPath);
        _strAbFoodSoundPath.clear();
    }
    if (!_strAbFoodModelPath.empty()) {
        res.Unload(_strAbFoodModelPath);
        _strAbFoodModelPath.clear();
    }
}

// HasInstance is asked first so that the panel's end does not call on a timer service that is not
// there. DestroyCurFood then gives back the bundles of an unfinished feeding.
void ModelFoodPanel::OnDestroy() {
    // A feeding's pending timer would find nothing left to do.
    if (Timing::HasInstance()) Timing::Instance().RemoveTimingEventsByBelong(TIMER_OWNER);
    DestroyCurFood();
    if (_bAtlasLoadStarted) ResourceManager::Instance().Unload(_strAbFoodAtlasPath);
}

// Shows exactly one of "high" and "low" where both exist: "high" for model "6", "low" for the
// others. With no current model both stay as the template has them.
void FoodTreeLeaf::Awake() {
    ModelPanel* screen = CurrentModelScreen();
    const ModelInfo* info = screen != nullptr ? screen->GetCurModelInfo() : nullptr;
    if (info == nullptr) return;
    engine::SceneObject& o = GetSceneObject();
    const bool high = info->Id == "6";
    if (engine::SceneObject* h = o.Find("high")) h->SetActive(high);
    if (engine::SceneObject* l = o.Find("low")) l->SetActive(!high);
}

}  // namespace orvella
