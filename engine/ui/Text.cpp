/*
 * Lays out a string in canvas units and builds textured quads from the font atlas. Layout() and
 * LayoutFor() reuse the stored result while a key made of their inputs is unchanged.
 * PopulateMesh() draws from that layout and remembers its key, which ContentChanged() later
 * compares with the current inputs.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Text::Text() { color = {50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f}; }

// The pointer is borrowed, and callers check it for null before use.
Font* Text::ResolvedFont() const {
    if (font) {
        return font.get();
    }
    return Font::Default().get();
}

glm::vec2 Text::rectSize() const {
    const RectTransform* rt = GetRectTransform();
    return rt != nullptr ? rt->Rect().Size() : glm::vec2(0.0f);
}

// Every input that LayoutFor() uses must be in this key, or a change to it would return the old
// layout. Colour counts because it is stored in each glyph's style.
Text::Key Text::currentKey(glm::vec2 extents) const {
    Key k;
    k.text = text;
    k.font = ResolvedFont();
    k.fontSize = fontSize;
    k.color = color;
    k.alignment = alignment;
    k.lineSpacing = lineSpacing;
    k.rich = supportRichText;
    k.h = horizontalOverflow;
    k.v = verticalOverflow;
    k.avoid = bAvoidLeadingPunctuation;
    k.extents = extents;
    return k;
}

const TextLayoutResult& Text::LayoutFor(glm::vec2 extents) {
    Key key = currentKey(extents);
    // The flag forces the first layout even if the inputs happen to equal a default Key.
    if (_bHasLayout && key == _layoutKey) {
        return _layout;
    }
    // Cleared first, so without a font an empty layout is what gets cached.
    _layout = {};
    if (Font* f = ResolvedFont()) {
        TextStyle base;
        base.size = static_cast<float>(fontSize > 0 ? fontSize : 1);
        base.color = color;
        const auto chars = ParseRichText(text, base, supportRichText);
        TextLayoutSettings s;
        s.extents = extents;
        s.alignment = alignment;
        s.lineSpacing = lineSpacing;
        s.horizontalOverflow = horizontalOverflow;
        s.verticalOverflow = verticalOverflow;
        s.bAvoidLeadingPunctuation = bAvoidLeadingPunctuation;
        _layout = LayoutText(chars, s, *f);
    }
    _layoutKey = std::move(key);
    _bHasLayout = true;
    return _layout;
}

const TextLayoutResult& Text::Layout() { return LayoutFor(rectSize()); }

float Text::PreferredWidth() { return Layout().preferredWidth; }

float Text::PreferredHeight() { return Layout().preferredHeight; }

// Compares with the mesh's key, not the layout's: reading Layout() after an edit refreshes the
// layout key, yet the mesh is still old.
bool Text::ContentChanged() { return !(currentKey(rectSize()) == _meshKey); }

void Text::PopulateMesh(std::vector<UiMeshPart>& parts) {
    const TextLayoutResult& layout = Layout();
    // Taken before the early return, so a text that cannot be drawn is not reported as changed
    // until an input differs.
    _meshKey = _layoutKey;
    Font* f = ResolvedFont();
    const RectTransform* rt = GetRectTransform();
    if (f == nullptr || rt == nullptr) {
        return;
    }
    const UiRect r = rt->Rect();
    const Canvas* canvas = GetCanvas();
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    const auto& pages = f->Atlas().Pages();
    // Maps an atlas page to its index in parts, with -1 for none yet. Glyphs from the same page
    // share one part.
    std::vector<int> partOfPage;
    for (const LaidGlyph& g : layout.glyphs) {
        if (g.code == U' ' || g.code == U'\n' || g.code == U'\t' || g.code == 0x3000) {
            continue;
        }
        // The font clamps raster sizes; scale the quad by the size it really rasterised at.
        const int px = std::clamp(static_cast<int>(std::lround(g.style.size * scale)), 1,
                                  Font::MAX_PIXEL_SIZE);
        const RasterGlyph& rg = f->Glyph(g.code, px);
        if (rg.slot.page < 0) {
            continue;
        }
        // Converts raster pixels back to canvas units. Size 20 at scale 1.5 rasterises at 30, so
        // inv is 20 / 30 and a bitmap 30 pixels wide covers 20 units.
        const float inv = static_cast<float>(g.style.size) / static_cast<float>(std::max(px, 1));
        // Y points up: bearingY is the glyph's top above the baseline, so subtracting the height
        // gives its bottom.
        const glm::vec2 min(r.x + g.pen.x + rg.metrics.bearingX * inv,
                            r.y + g.pen.y + (rg.metrics.bearingY - rg.metrics.height) * inv);
        const glm::vec2 max = min + glm::vec2(rg.metrics.width, rg.metrics.height) * inv;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        f->Atlas().SlotUv(rg.slot, u0, v0, u1, v1);
        const auto page = static_cast<std::size_t>(rg.slot.page);
        if (partOfPage.size() <= page) {
            partOfPage.resize(page + 1, -1);
        }
        if (partOfPage[page] < 0) {
            partOfPage[page] = static_cast<int>(parts.size());
            UiMeshPart part;
            part.texture = pages[page];
            part.bGlyphs = true;
            part.vertices.reserve(layout.glyphs.size() * 4);
            part.indices.reserve(layout.glyphs.size() * 6);
            parts.push_back(std::move(part));
        }
        // Take this reference only after the push_back above, which may move the parts.
        UiMeshPart& part = parts[static_cast<std::size_t>(partOfPage[page])];
        // Markup colours are the glyph's own; plain glyphs follow the graphic's colour.
        const bool own = g.style.color != color;
        const std::size_t first = part.vertices.size();
        // Plain glyphs get white vertices with ownColor false; a markup colour equal to the
        // graphic's colour counts as plain.
        part.AddQuad(min, max, {u0, v0}, {u1, v1}, own ? g.style.color : glm::vec4(1.0f));
        for (std::size_t i = first; i < part.vertices.size(); ++i) {
            part.vertices[i].ownColor = own;
        }
    }
    // Not reached when the font or rect transform is absent.
    OnMeshBuilt();
}

}  // namespace engine
