// Image: draws a sprite in its rect — whole (Simple, optionally keeping the sprite's aspect),
// nine-sliced by the sprite's border (Sliced: corners keep their size, edges and centre
// stretch), or cut by fillAmount (Filled, horizontal or vertical). Without a sprite it is a flat
// rectangle of its colour. overrideSprite, when set, is drawn instead of sprite (buttons' sprite
// swap uses it).
//
// RawImage: a texture with a uv rectangle, for pictures that are not sprites (camera frames,
// render textures, downloaded pictures).
#pragma once

#include <glm/vec4.hpp>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
    ORVELLA_COMPONENT(Image)

public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    SpritePtr sprite;
    SpritePtr overrideSprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0: fill from the left / bottom, 1: from the right / top.
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    // Canvas units per sprite pixel multiplier (1: a 100 pixels-per-unit sprite is 1:1).
    float pixelsPerUnitMultiplier = 1.0f;

    const SpritePtr& Sprite() const { return sprite; }
    void SetSprite(SpritePtr s) {
        sprite = std::move(s);
        SetVerticesDirty();
    }
    void SetOverrideSprite(SpritePtr s) {
        overrideSprite = std::move(s);
        SetVerticesDirty();
    }
    const SpritePtr& ActiveSprite() const { return overrideSprite ? overrideSprite : sprite; }

    // Sizes the rect to the sprite's pixel size (in canvas units).
    void SetNativeSize();

    float PreferredWidth() override;
    float PreferredHeight() override;
    void PopulateMesh(std::vector<UiMeshPart>& parts) override;
    bool ContentChanged() override;

private:
    float pixelsPerUnit() const;
    struct Snapshot {
        const engine::Sprite* sprite = nullptr;
        Type type = Type::Simple;
        bool preserveAspect = false;
        bool fillCenter = true;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        float fillAmount = 1.0f;
        float ppu = 1.0f;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const;
    Snapshot _built;
};

class RawImage : public Graphic {
    ORVELLA_COMPONENT(RawImage)

public:
    TexturePtr texture;
    // x, y, width, height in uv units.
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void SetTexture(TexturePtr t) {
        texture = std::move(t);
        SetVerticesDirty();
    }
    void SetNativeSize();
    float PreferredWidth() override;
    float PreferredHeight() override;
    void PopulateMesh(std::vector<UiMeshPart>& parts) override;
    bool ContentChanged() override;

private:
    const Texture* _builtTexture = nullptr;
    glm::vec4 _builtUv{0.0f};
};

}  // namespace engine
