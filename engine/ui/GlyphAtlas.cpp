/*
 * Packs glyph bitmaps into square pages, in horizontal shelves stacked from the top. Add tries the
 * existing pages in order through place, opens a new page when they all refuse, then copies the
 * pixels in. _pages and _states run in parallel, so an index must mean the same page in both.
 */
#include "engine/ui/GlyphAtlas.h"

#include <string>

namespace engine {

namespace {
// Added to the right and bottom of each glyph; the slot's rect leaves it out.
constexpr int PADDING = 1;
}

GlyphAtlas::GlyphAtlas(int pageSize) : _pageSize(pageSize > 16 ? pageSize : 16) {}

bool GlyphAtlas::place(PageState& state, int w, int h, int& outX, int& outY) {
    for (Shelf& shelf : state.shelves) {
        // A shelf takes glyphs up to its height, wasting at most a quarter of it.
        if (h <= shelf.height && h * 4 >= shelf.height * 3 - 4 && shelf.x + w <= _pageSize) {
            outX = shelf.x;
            outY = shelf.y;
            shelf.x += w;
            return true;
        }
    }
    if (state.nextY + h > _pageSize || w > _pageSize) {
        return false;
    }
    // The new shelf is exactly as high as this glyph and never grows; the row below it becomes the
    // next free one.
    state.shelves.push_back({state.nextY, h, w});
    outX = 0;
    outY = state.nextY;
    state.nextY += h;
    return true;
}

AtlasSlot GlyphAtlas::Add(int width, int height, const std::uint8_t* pixels, int pitch) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const int w = width + PADDING;
    const int h = height + PADDING;
    if (w > _pageSize || h > _pageSize) {
        return {};
    }
    int x = 0;
    int y = 0;
    int page = -1;
    for (std::size_t i = 0; i < _states.size(); ++i) {
        if (place(_states[i], w, h, x, y)) {
            page = static_cast<int>(i);
            break;
        }
    }
    if (page < 0) {
        auto tex = std::make_shared<Texture>(_pageSize, _pageSize, PixelFormat::Alpha8);
        tex->SetName("glyph atlas " + std::to_string(_pages.size()));
        _pages.push_back(std::move(tex));
        _states.emplace_back();
        page = static_cast<int>(_pages.size()) - 1;
        // Cannot fail: the page is empty and the size was checked against it above.
        place(_states.back(), w, h, x, y);
    }
    Texture& tex = *_pages[static_cast<std::size_t>(page)];
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Source rows lie pitch bytes apart, which can exceed the width; the copy is tightly
            // packed.
            rows[static_cast<std::size_t>(r) * width + c] = pixels[r * pitch + c];
        }
    }
    tex.WritePixels(x, y, width, height, rows);
    return {page, {x, y, width, height}};
}

void GlyphAtlas::Clear() {
    _pages.clear();
    _states.clear();
}

void GlyphAtlas::SlotUv(const AtlasSlot& slot, float& u0, float& v0, float& u1, float& v1) const {
    const float s = static_cast<float>(_pageSize);
    u0 = slot.rect.x / s;
    u1 = (slot.rect.x + slot.rect.width) / s;
    // Rows run down from the top; v runs up from the bottom.
    v1 = 1.0f - slot.rect.y / s;
    // On a 1024 page, a rect at y 256 with height 128 gives v1 = 0.75 and v0 = 0.625.
    v0 = 1.0f - (slot.rect.y + slot.rect.height) / s;
}

}  // namespace engine
