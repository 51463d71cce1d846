#include "src/model/TextureAutoScale.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace orvella {

glm::vec2 TextureAutoScale::CoverSize(glm::vec2 size, glm::vec2 screen) {
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return size;
    return size * std::max(screen.x / size.x, screen.y / size.y);
}

void TextureAutoScale::OnEnable() {
    auto* rt = engine::AsRectTransform(GetSceneObject().GetTransform());
    if (rt == nullptr) return;
    // The screen in the units of the rectangle: the outermost rectangle above it (the canvas);
    // the screen's pixels when it stands alone.
    glm::vec2 screen(static_cast<float>(engine::Screen::Width()),
                     static_cast<float>(engine::Screen::Height()));
    for (engine::SceneObject* o = GetSceneObject().Parent(); o != nullptr; o = o->Parent()) {
        if (auto* up = engine::AsRectTransform(o->GetTransform())) screen = up->Rect().Size();
    }
    const glm::vec2 size = rt->Rect().Size();
    const glm::vec2 cover = CoverSize(size, screen);
    // The anchors' span stays; the size delta takes the growth.
    rt->SetSizeDelta(rt->SizeDelta() + (cover - size));
}

}  // namespace orvella
