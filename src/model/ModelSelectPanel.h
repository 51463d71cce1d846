// ModelSelectPanel: the model selection window of the current course — a grid of picture cards
// ("Scroll View/Viewport/grid", card template "item": button "bg" with the image "model" and the
// name "Text"). Choosing a card remembers the model for the course and opens the model screen on
// it; the window closes once that screen's scene is in place. Back returns to the course browser
// unless a model was chosen.
//
// The list opens centred on the model chosen last in this course ("1" for a course never
// visited). Card pictures come from the bundle "course/<Name>/atlas/selectModels", one per model
// id; the window releases it when it closes.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "src/app/Window.h"

namespace engine {
class AssetBundle;
class SceneObject;
}  // namespace engine

namespace orvella {

class ModelSelectPanel : public Window {
    ORVELLA_COMPONENT(ModelSelectPanel)

public:
    static constexpr const char* GRID_PATH = "Scroll View/Viewport/grid";
    static constexpr const char* SCROLL_PATH = "Scroll View";
    static constexpr const char* CARD_TEMPLATE = "item";
    static constexpr const char* BG_SOUND = "sounds/main_bg";
    static constexpr const char* ARROW_SOUND = "sounds/other/animChangeBt";

    ModelSelectPanel() = default;
    ModelSelectPanel(const ModelSelectPanel& other);

    void Init() override;
    void Back() override;

    // Chooses a model as a tap on its card does.
    void ChooseModel(const std::string& modelId);
    // The card of a model, or none.
    engine::SceneObject* Card(const std::string& modelId) const;
    bool HasChosenModel() const { return _bGoGame; }

private:
    std::string cardBundleName() const;
    engine::SceneObject* firstCard() const;
    void onCardsLoaded(std::shared_ptr<engine::AssetBundle> bundle);
    engine::Coroutine watchLayout();

    bool _bGoGame = false;
    engine::Ref<engine::SceneObject> _grid;
};

}  // namespace orvella
