// KnowPointPanel: the knowledge points of the model screen's current model — pages of one
// picture and one sentence, one screen width each ("Scroll View/Viewport/content", page template
// "item"), a row of dots ("dot", template "item", mark "select"), arrow buttons and swipes; each
// page change reads the page's clip. Pictures and clips come from the course's bundles
// "atlas/knowpoint/<Id>" and "sounds/knowpoint/<Id>" (asset names "1", "2", …).
//
// The model screen drives it by method name (InitKnowPoint, ShowKnowPanel "true"/"false",
// SetChooseTarget "true"/"false", PlaySounds, Release), so the methods are registered when the
// component is made, even on the inactive object of the template.
//
// On a watch the pages are 560 x 560 without text; the picture fits inside the page and the
// replay and close buttons sit at fixed places from the page's centre.
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/ContentRecords.h"

namespace engine {
class AssetBundle;
class Button;
class RectTransform;
class SceneObject;
}  // namespace engine

namespace orvella {

class KnowPointPanel : public engine::Component {
    ORVELLA_COMPONENT(KnowPointPanel)

public:
    static constexpr float MOVE_SPEED = 4000.0f;
    static constexpr float SWIPE_THRESHOLD = 50.0f;
    static constexpr float SNAP_BACK_TIME = 0.2f;

    KnowPointPanel();
    KnowPointPanel(const KnowPointPanel& other);

    void InitKnowPoint();
    void ShowKnowPanel(bool show);
    void SetChooseTarget(bool isLeft);
    void PlaySounds();
    void center(int index, bool rightnow);
    // Unloads the picture and sound bundles.
    void Release();

    void OnDragBegin(glm::vec2 position);
    void OnDragEnd(glm::vec2 position);

    int CurrentPage() const { return _curIndex; }
    int PageCount() const;
    float PageWidth() const { return _referX; }

protected:
    void OnDestroy() override;

private:
    void registerMethods();
    void setUp();
    void onPicturesLoaded(std::shared_ptr<engine::AssetBundle> bundle, int have);
    void showDot(int index, bool show);
    engine::RectTransform* gridRect() const;

    engine::Ref<engine::SceneObject> _grid;
    engine::Ref<engine::SceneObject> _item;
    engine::Ref<engine::SceneObject> _dot_grid;
    bool _initControl = false;
    std::optional<ModelInfo> _info;
    std::string _strAbTex;
    std::string _strAbAudio;
    std::shared_ptr<engine::AssetBundle> _abSounds;
    float _referX = 1280.0f;
    int _curIndex = 1;
    engine::Ref<engine::Button> _leftArrow;
    engine::Ref<engine::Button> _rightArrow;
    std::string _curId;
    float _startGridPosX = 0.0f;
    float _startDragPosX = 0.0f;
};

}  // namespace orvella
