/*
 * Steps a UI image through a sprite list from Update, adding up frame time until PlaySpeed is
 * reached.
 */
#include "src/model/FpsAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace orvella {

void FpsAnimation::Update() {
    if (SpriteList.size() < 2) return;
    engine::Image* image = ImageAnim.Get();
    if (image == nullptr) image = GetSceneObject().GetComponent<engine::Image>();
    if (image == nullptr) return;
    _timer += GetTime().DeltaTime();
    if (_timer < PlaySpeed) return;
    // The excess time is dropped, so one update moves at most one frame, however long it took.
    _timer = 0.0f;
    _index = (_index + 1) % static_cast<int>(SpriteList.size());
    image->sprite = SpriteList[static_cast<std::size_t>(_index)];
    if (AutoNativeSize) image->SetNativeSize();
}

}  // namespace orvella
