// Sprite: a rectangle of a texture drawn by UI images, with the border that nine-slicing keeps
// unstretched, a pivot and the pixels-per-unit that sizes it in world units.
//
// `rect` is in texture pixels with the origin at the texture's bottom-left corner and y up (the
// texture-coordinate convention of Texture.h), so UVs are rect / texture size. `border` is
// (left, bottom, right, top) in pixels inside `rect`. `pivot` is normalized in the rect
// ((0.5, 0.5) is the centre).
//
// Sprites are shared values: std::shared_ptr<Sprite> from the resource cache or a bundle; an
// image keeps its sprite (and so the texture) alive.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/Texture.h"

namespace engine {

struct Sprite {
    std::string name;
    // Where it came from ("atlas/play_bt" for a built-in resource); templates store this path.
    std::string path;
    TexturePtr texture;
    // x, y, width, height in texture pixels, origin bottom-left.
    glm::vec4 rect{0.0f};
    // left, bottom, right, top in pixels.
    glm::vec4 border{0.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    float Width() const { return rect.z; }
    float Height() const { return rect.w; }
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // UV rectangle (u0, v0, u1, v1) of `rect`; zero when there is no texture.
    glm::vec4 Uv() const;

    // A sprite covering a whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {});
};

using SpritePtr = std::shared_ptr<Sprite>;

inline glm::vec4 Sprite::Uv() const {
    if (!texture || texture->Empty()) {
        return glm::vec4(0.0f);
    }
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

inline std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name.empty() && texture ? texture->Name() : std::move(name);
    if (texture) {
        sprite->rect = {0.0f, 0.0f, static_cast<float>(texture->Width()),
                        static_cast<float>(texture->Height())};
    }
    sprite->texture = std::move(texture);
    return sprite;
}

}  // namespace engine
