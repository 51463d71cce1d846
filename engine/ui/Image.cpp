/*
 * Builds the quads for sprites and raw textures: one plain quad, a nine-part grid with fixed
 * borders, or a partly filled quad. Each PopulateMesh first records the inputs it builds from, and
 * ContentChanged compares them with the present ones, so plain writes to public fields are noticed
 * without a setter. Vertices stay white because the graphic's colour is multiplied in later.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

// A sprite with 200 pixels per unit and multiplier 1 gives 2, so 100 sprite pixels cover 50 canvas
// units. Values of zero or below fall back to 100 and 1, which keeps the result positive for the
// callers that divide by it.
float Image::pixelsPerUnit() const {
    const SpritePtr& s = ActiveSprite();
    const float spritePpu = s && s->pixelsPerUnit > 0.0f ? s->pixelsPerUnit : 100.0f;
    const float mult = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
    // Canvas reference: 100 sprite pixels per unit draw 1:1.
    return spritePpu / 100.0f * mult;
}

float Image::PreferredWidth() {
    const SpritePtr& s = ActiveSprite();
    return s ? s->Width() / pixelsPerUnit() : 0.0f;
}

float Image::PreferredHeight() {
    const SpritePtr& s = ActiveSprite();
    return s ? s->Height() / pixelsPerUnit() : 0.0f;
}

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    if (rt == nullptr || !ActiveSprite()) {
        return;
    }
    const glm::vec2 size(PreferredWidth(), PreferredHeight());
    // With both anchors at one point the size delta is the whole size; with anchors apart, the
    // parent's span would be added to it.
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(size);
    SetVerticesDirty();
}

// Gathers the inputs that shape the mesh. A new field read by PopulateMesh has to be added here as
// well, or changing it will not trigger a rebuild.
Image::Snapshot Image::snapshot() const {
    return {ActiveSprite().get(), type,       preserveAspect, fillCenter,
            fillMethod,           fillOrigin, fillAmount,     pixelsPerUnit()};
}

bool Image::ContentChanged() { return !(snapshot() == _built); }

void Image::PopulateMesh(std::vector<UiMeshPart>& parts) {
    // Recorded before the early returns, so an image that yields no mesh, such as one filled to 0,
    // is not rebuilt on every use.
    _built = snapshot();
    const RectTransform* rt = GetRectTransform();
    if (rt == nullptr) {
        return;
    }
    UiRect r = rt->Rect();
    const SpritePtr& s = ActiveSprite();
    UiMeshPart part;
    part.texture = s ? s->texture : nullptr;
    const glm::vec4 uv = s ? s->Uv() : glm::vec4(0, 0, 1, 1);
    const glm::vec4 white(1.0f);

    // Without a sprite the type is ignored: even a filled image draws its whole rect.
    if (!s || type == Type::Simple || (type == Type::Sliced && !s->HasBorder())) {
        if (s && preserveAspect && s->Width() > 0 && s->Height() > 0 && r.width > 0 &&
            r.height > 0) {
            const float spriteRatio = s->Width() / s->Height();
            const float rectRatio = r.width / r.height;
            // The rect shrinks along one axis and the pivot shares out the spare room. A 200 x 100
            // sprite in a 100 x 100 rect gets height 50, and with pivot y 0.5 it moves up by 25.
            if (spriteRatio > rectRatio) {
                const float h = r.width / spriteRatio;
                r.y += (r.height - h) * rt->Pivot().y;
                r.height = h;
            } else {
                const float w = r.height * spriteRatio;
                r.x += (r.width - w) * rt->Pivot().x;
                r.width = w;
            }
        }
        part.AddQuad(r.Min(), r.Max(), {uv.x, uv.y}, {uv.z, uv.w}, white);
    } else if (type == Type::Sliced) {
        // Border in canvas units, shrunk evenly when the rect is smaller than both borders.
        const float ppu = pixelsPerUnit();
        glm::vec4 b = s->border / ppu;  // left, bottom, right, top
        // Borders of 30 and 30 in a rect 40 wide are scaled by 2/3 to 20 each, which leaves the
        // middle column no width.
        const float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.0f;
        const float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.0f;
        b.x *= sx;
        b.z *= sx;
        b.y *= sy;
        b.w *= sy;
        const float xs[4] = {r.x, r.x + b.x, r.x + r.width - b.z, r.x + r.width};
        const float ys[4] = {r.y, r.y + b.y, r.y + r.height - b.w, r.y + r.height};
        const float tw = s->texture ? static_cast<float>(s->texture->Width()) : 1.0f;
        const float th = s->texture ? static_cast<float>(s->texture->Height()) : 1.0f;
        // The UV cuts use the unscaled border in texels, so a shrunken border squeezes its part of
        // the picture and does not crop it.
        const float us[4] = {uv.x, uv.x + s->border.x / tw, uv.z - s->border.z / tw, uv.z};
        const float vs[4] = {uv.y, uv.y + s->border.y / th, uv.w - s->border.w / th, uv.w};
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                // The middle cell is left out for a hollow frame.
                if (x == 1 && y == 1 && !fillCenter) {
                    continue;
                }
                // Columns or rows without extent, from a zero border or a collapsed middle, add no
                // quad.
                if (xs[x + 1] - xs[x] <= 0.0f || ys[y + 1] - ys[y] <= 0.0f) {
                    continue;
                }
                part.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]},
                             {us[x + 1], vs[y + 1]}, white);
            }
        }
    } else {
        const float f = std::clamp(fillAmount, 0.0f, 1.0f);
        if (f <= 0.0f) {
            return;
        }
        glm::vec2 pMin = r.Min();
        glm::vec2 pMax = r.Max();
        glm::vec2 uMin(uv.x, uv.y);
        glm::vec2 uMax(uv.z, uv.w);
        // Any method other than Horizontal fills vertically.
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Origin 0 keeps the left or bottom part, any other value the right or top. For x from 0
        // to 200 and an amount of 0.25 that is 0 to 50 or 150 to 200. The UVs are cut by the same
        // share, so the picture is revealed, not squeezed.
        if (fillOrigin == 0) {
            pMax[axis] = pMin[axis] + (pMax[axis] - pMin[axis]) * f;
            uMax[axis] = uMin[axis] + (uMax[axis] - uMin[axis]) * f;
        } else {
            pMin[axis] = pMax[axis] - (pMax[axis] - pMin[axis]) * f;
            uMin[axis] = uMax[axis] - (uMax[axis] - uMin[axis]) * f;
        }
        part.AddQuad(pMin, pMax, uMin, uMax, white);
    }
    parts.push_back(std::move(part));
}

// uvRect holds x, y, width and height, so a 256-pixel texture with z = 0.5 prefers 128. A sprite's
// Uv() holds two corners instead.
float RawImage::PreferredWidth() { return texture ? texture->Width() * uvRect.z : 0.0f; }
float RawImage::PreferredHeight() { return texture ? texture->Height() * uvRect.w : 0.0f; }

void RawImage::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    if (rt == nullptr || !texture) {
        return;
    }
    rt->SetAnchorMax(rt->AnchorMin());
    // A changed size makes Mesh() rebuild by itself, so nothing is marked dirty here.
    rt->SetSizeDelta({PreferredWidth(), PreferredHeight()});
}

bool RawImage::ContentChanged() { return texture.get() != _builtTexture || uvRect != _builtUv; }

void RawImage::PopulateMesh(std::vector<UiMeshPart>& parts) {
    // Recorded before the return below, so ContentChanged settles even without a RectTransform.
    _builtTexture = texture.get();
    _builtUv = uvRect;
    const RectTransform* rt = GetRectTransform();
    if (rt == nullptr) {
        return;
    }
    const UiRect r = rt->Rect();
    UiMeshPart part;
    part.texture = texture;
    // The far corner is offset plus size; a width above 1 reaches past the texture's edge, where
    // its wrap mode decides what shows.
    part.AddQuad(r.Min(), r.Max(), {uvRect.x, uvRect.y}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w},
                 glm::vec4(1.0f));
    parts.push_back(std::move(part));
}

}  // namespace engine
