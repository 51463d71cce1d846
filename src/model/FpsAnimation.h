// FpsAnimation: a frame-by-frame picture animation on a UI image — every PlaySpeed seconds the
// next sprite of SpriteList (round again after the last), the image sized to the sprite's own
// size when AutoNativeSize is set. Fewer than two sprites: nothing moves.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

namespace orvella {

class FpsAnimation : public engine::Component {
    ORVELLA_COMPONENT(FpsAnimation)

public:
    engine::Ref<engine::Image> ImageAnim;  // none: the object's own image
    std::vector<engine::SpritePtr> SpriteList;
    float PlaySpeed = 0.1f;
    bool AutoNativeSize = true;

    int CurrentFrame() const { return _index; }

protected:
    void Update() override;

private:
    float _timer = 0.0f;
    int _index = 0;
};

}  // namespace orvella
