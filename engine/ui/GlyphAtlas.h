// GlyphAtlas: the CPU glyph cache every Text draws from. Glyph bitmaps are packed into Alpha8
// texture pages (shelf packing, one pixel of padding so linear filtering does not bleed); pages
// are Textures, so the renderer uploads a page when it first sees it and re-uploads the dirty part
// when new glyphs were added (Texture's version and dirty rect).
//
// The atlas never moves a glyph once placed, so quads built in earlier frames stay valid. Clear()
// drops every page (after a font change); texts rebuild on their next layout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {

struct AtlasSlot {
    int page = -1;
    PixelRect rect;  // in the page, y down from the top row
};

class GlyphAtlas {
public:
    static constexpr int DEFAULT_PAGE_SIZE = 1024;

    explicit GlyphAtlas(int pageSize = DEFAULT_PAGE_SIZE);

    // Copies a width × height Alpha8 bitmap (rows top to bottom) into a page; a page is added
    // when none has room. Bitmaps larger than a page answer an empty slot.
    AtlasSlot Add(int width, int height, const std::uint8_t* pixels, int pitch);

    const std::vector<TexturePtr>& Pages() const { return _pages; }
    int PageSize() const { return _pageSize; }
    void Clear();

    // UV rectangle (u0, v0, u1, v1) of a slot in the Texture convention (v up).
    void SlotUv(const AtlasSlot& slot, float& u0, float& v0, float& u1, float& v1) const;

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct PageState {
        std::vector<Shelf> shelves;
        int nextY = 0;
    };
    bool place(PageState& state, int w, int h, int& outX, int& outY);

    int _pageSize;
    std::vector<TexturePtr> _pages;
    std::vector<PageState> _states;
};

}  // namespace engine
