// ModelPanel on the watch: the function column slides in and out under a drag handle, and the
// next-model button is hidden.

#include "src/model/ModelPanel.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/model/ModelPanelSupport.h"

namespace orvella {

using namespace model_panel;

void ModelPanel::ShowRightUI(bool show) {
    if (engine::RectTransform* column = _trFunctionsBts.Get()) {
        // Stops a slide still under way, so that two tweens do not pull the column in opposite
        // directions.
        engine::KillTweens(column);
        engine::DoAnchorPosX(*column, show ? -53.0f : 76.0f, 0.5f).SetEase(engine::Ease::Linear);
    }
    if (GameManager::Instance().WatchMode) {
        setActive(find("RightPanel/functionBts/drag/left"), !show);
        setActive(find("RightPanel/functionBts/drag/right"), show);
    }
    // Records where the column is heading, not where it is, so a press on the handle in mid-slide
    // turns it around.
    _bIsShowRightUI = show;
}

// Call once per column: the scale is multiplied, so a second call would give 1.96 times the size
// instead of 1.4.
void ModelPanel::setWatchFitter() {
    setActive(find("CenterPanel/nextAnim"), false);
    if (engine::RectTransform* column = _trFunctionsBts.Get()) {
        column->SetLocalScale(column->LocalScale() * 1.4f);
    }
    if (engine::SceneObject* drag = find("RightPanel/functionBts/drag")) {
        drag->SetActive(true);
        engine::Ref<ModelPanel> self(this);
        MyUtils::AddButtonListener(*drag, [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            // Opening the food panel slid the column away, so the handle closes the food first and
            // then brings the column back. Only the food is closed here; other open functions stay
            // open.
            if (p->_bIsFcFood) {
                p->callPanel(p->_modelFoodPanel.Get(), "ShowFoodPanel", "false");
                p->_bIsFcFood = false;
            }
            p->ShowRightUI(!p->_bIsShowRightUI);
        });
    }
}

}  // namespace orvella
