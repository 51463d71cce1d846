// ModelFoodPanel: feeding. An endless strip of food cards ("foodList", a RecyclingListView over
// every food of the course, card template "item" with its picture "img") slides up from the
// bottom; the child taps a card (or, with the remote, steps the centred card with left/right
// and feeds it with OK). The food appears at the model's "food" point with a sparkle
// ("prefabs/particle/food", 2 s), its name is read on the second channel, then the animal eats
// ("eat", "sounds/game/like") a food of its EatFoodList or refuses it ("noteat",
// "sounds/game/idlike"); 2 s later the food goes and the next feeding may start. Cards fade with
// their distance from the centre, where the "select" frame marks the remote's choice.
//
// Bundles: the course's "Atlas/foods" (card pictures, for the screen's life) and per feeding
// "foods/<Id>" and "sounds/foods/food_<Id>" (released with the food).
// Timer: "DestoryFood_<Id>", owned by "ModelFoodPanel".
//
// On "BottomPanel/ModelFoodPanel"; driven by method name (InitFood, ShowFoodPanel "true"/
// "false", ChooseFood ["<Id>"], SetChooseTarget "true"/"false", DestroyCurFood).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/ContentRecords.h"

namespace engine {
class AssetBundle;
class RecyclingListItem;
class RecyclingListView;
class SceneObject;
}  // namespace engine

namespace orvella {

class ModelFoodPanel : public engine::Component {
    ORVELLA_COMPONENT(ModelFoodPanel)

public:
    static constexpr const char* TIMER_OWNER = "ModelFoodPanel";
    static constexpr float SHOWN_Y = 5.0f;
    static constexpr float HIDDEN_Y = -150.0f;
    static constexpr float SLIDE_TIME = 0.5f;
    static constexpr float FOOD_SECONDS = 2.0f;
    static constexpr float FADE_DISTANCE = 700.0f;

    ModelFoodPanel();
    ModelFoodPanel(const ModelFoodPanel& other);

    void InitFood();
    void ShowFoodPanel(bool show, std::function<void()> closeCallback = {});
    // None: the centred food.
    void ChooseFood(const std::string& foodId = {});
    void SetChooseTarget(bool isLeft);
    void DestroyCurFood();
    bool isRightFood(const std::string& foodId);

    // The card's alpha at a distance from the snap centre.
    static float CardAlpha(float distance);
    // The food at a list index of the endless strip (negative ones from the end).
    const FoodInfo* FoodAt(int index) const;

    bool IsShown() const { return _bIsFoodShow; }
    bool CanFeed() const { return _isCanFeed; }
    const std::string& SelectedFoodId() const { return _selectFoodId; }
    int TargetIndex() const { return _curTargetIndex; }
    engine::SceneObject* CurrentFood() const { return _goCurFood.Get(); }
    engine::RecyclingListView* List() const { return _loopFoodList.Get(); }

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Far enough below the screen that no card of the strip shows, whatever the list's scale
    // (the watch layout enlarges it past the template's resting offset).
    float hiddenY();
    void registerMethods();
    engine::RecyclingListItem* itemAt(engine::RecyclingListView& list, int index);
    void onFoodArrived(std::shared_ptr<engine::AssetBundle> bundle, const std::string& foodId);
    engine::Coroutine destroyLater(engine::Ref<engine::SceneObject> effect);

    engine::Ref<engine::SceneObject> _goCurFood;
    engine::Ref<engine::RecyclingListView> _loopFoodList;
    std::shared_ptr<engine::AssetBundle> _abFood;
    bool _bIsFoodShow = false;
    std::vector<FoodInfo> _foodList;
    std::string _strAbFoodAtlasPath;
    std::string _strAbFoodModelPath;
    std::string _strAbFoodSoundPath;
    std::string _selectFoodId;
    int _curTargetIndex = 0;
    bool _isCanFeed = false;
    bool _bAtlasLoadStarted = false;
    std::string _feedingId;  // the food of the feeding under way
};

// FoodTreeLeaf: content (a tree, a branch of leaves) with a "high" and a "low" variant picks
// "high" for the model "6" (the giraffe reaches the treetop) and "low" for every other model.
class FoodTreeLeaf : public engine::Component {
    ORVELLA_COMPONENT(FoodTreeLeaf)

protected:
    void Awake() override;
};

}  // namespace orvella
