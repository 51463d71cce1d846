// CenterOnItem: scrolls the list of its scroll view so that an item comes to the middle of the
// viewport — on request (Center) or, in remote-control mode while AutoFitter is set, whenever
// the remote's focus moves to another object.
//
// Sits on the scroll view's object (or below it); the scroll view, its content and its viewport
// are found when the component starts. Centring tweens the normalized scroll position in 0.5 s,
// clamped to 0..1 on each axis, so an item near an end goes as far as the list allows and no
// further.
//
// Focus on the confirmation dialog's buttons ("sure", "cancel") never moves the list; screens
// also switch AutoFitter off while a dialog covers them.
//
// Main thread only.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class ScrollRect;
class SceneObject;
}  // namespace engine

namespace orvella {

class CenterOnItem : public engine::Component {
    ORVELLA_COMPONENT(CenterOnItem)

public:
    static constexpr float CENTER_DURATION = 0.5f;

    // While set (and in remote-control mode) focus changes centre the list.
    bool AutoFitter = false;

    // Switches AutoFitter on at the end of the current frame; nothing when it is already on.
    void StartFitter();
    // Centres `tr` at the end of the current frame; nothing for an absent item.
    void Center(engine::SceneObject* tr);
    // Starts the centring tween towards `target` now.
    void centerOnChild(engine::RectTransform& target);

    // The normalized scroll position that centres `target` (clamped to 0..1).
    glm::vec2 CenteredPositionFor(const engine::RectTransform& target) const;

    static glm::vec3 GetWidgetWorldPoint(const engine::RectTransform& target);
    static glm::vec3 GetWorldPointInWidget(const engine::RectTransform& target,
                                           const glm::vec3& worldPoint);

protected:
    void Start() override;
    void Update() override;

private:
    void findViews();
    engine::Coroutine fitterAtEndOfFrame();
    engine::Coroutine centerAtEndOfFrame(engine::Ref<engine::SceneObject> item);

    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::RectTransform> _contentTransform;
    engine::Ref<engine::RectTransform> _viewPointTransform;
    engine::Ref<engine::SceneObject> _lastSelected;
    bool _bFitterPending = false;
};

}  // namespace orvella
