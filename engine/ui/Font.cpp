#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {
std::shared_ptr<Font>& defaultSlot() {
    static std::shared_ptr<Font> font;
    return font;
}
bool& defaultTried() {
    static bool tried = false;
    return tried;
}
float fromF26(FT_Pos v) { return static_cast<float>(v) / 64.0f; }
}  // namespace

Font::Font() : _impl(std::make_unique<Impl>()) {}

Font::~Font() {
    if (_impl->face != nullptr) {
        FT_Done_Face(_impl->face);
    }
    if (_impl->library != nullptr) {
        FT_Done_FreeType(_impl->library);
    }
}

std::shared_ptr<Font> Font::LoadFromFile(const std::string& path, int faceIndex) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warn("FONT: cannot open {}", path);
        return nullptr;
    }
    in.close();
    // FreeType reads the file itself (mapped where the system allows), so only the parts the
    // glyphs in use touch are resident: the built-in CJK face is a 5 MB file, which read into a
    // growing vector cost 8 MB for the whole run.
    std::shared_ptr<Font> font(new Font());
    font->_name = path;
    if (FT_Init_FreeType(&font->_impl->library) != 0) {
        Log::Error("FONT: FreeType failed to start");
        return nullptr;
    }
    if (FT_New_Face(font->_impl->library, path.c_str(), faceIndex, &font->_impl->face) != 0) {
        Log::Warn("FONT: {} is not a font FreeType can read", path);
        return nullptr;
    }
    FT_Select_Charmap(font->_impl->face, FT_ENCODING_UNICODE);
    return font;
}

std::shared_ptr<Font> Font::LoadFromMemory(std::vector<std::uint8_t> bytes, std::string name,
                                           int faceIndex) {
    std::shared_ptr<Font> font(new Font());
    font->_name = std::move(name);
    font->_bytes = std::move(bytes);
    if (FT_Init_FreeType(&font->_impl->library) != 0) {
        Log::Error("FONT: FreeType failed to start");
        return nullptr;
    }
    if (font->_bytes.empty() || FT_New_Memory_Face(font->_impl->library, font->_bytes.data(),
                                                   static_cast<FT_Long>(font->_bytes.size()),
                                                   faceIndex, &font->_impl->face) != 0) {
        Log::Warn("FONT: {} is not a font FreeType can read", font->_name);
        return nullptr;
    }
    FT_Select_Charmap(font->_impl->face, FT_ENCODING_UNICODE);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    if (!defaultSlot() && !defaultTried()) {
        defaultTried() = true;
        const std::string path = Resources::FindFile("fonts/default");
        if (path.empty()) {
            Log::Warn("FONT: the built-in font fonts/default is missing; texts stay empty");
        } else {
            defaultSlot() = LoadFromFile(path);
        }
    }
    return defaultSlot();
}

void Font::SetDefault(std::shared_ptr<Font> font) {
    defaultSlot() = std::move(font);
    defaultTried() = true;
}

bool Font::HasGlyph(char32_t code) const { return FT_Get_Char_Index(_impl->face, code) != 0; }

bool Font::setSize(int px) {
    if (px == _currentSize) {
        return true;
    }
    if (FT_Set_Pixel_Sizes(_impl->face, 0, static_cast<FT_UInt>(px)) != 0) {
        return false;
    }
    _currentSize = px;
    return true;
}

static int clampSize(int px) { return std::clamp(px, 1, Font::MAX_PIXEL_SIZE); }

// Layout metrics past the largest raster size grow linearly from it, so big text still lays out
// at its size (its glyphs are drawn from the largest raster, scaled up).
static float overScale(int wanted) {
    return wanted > Font::MAX_PIXEL_SIZE
               ? static_cast<float>(wanted) / static_cast<float>(Font::MAX_PIXEL_SIZE)
               : 1.0f;
}

GlyphMetrics Font::Metrics(char32_t code, int pixelSize) {
    const float over = overScale(pixelSize);
    GlyphMetrics m = metricsAt(code, clampSize(pixelSize));
    if (over != 1.0f) {
        m.advance *= over;
        m.bearingX *= over;
        m.bearingY *= over;
        m.width *= over;
        m.height *= over;
    }
    return m;
}

GlyphMetrics Font::metricsAt(char32_t code, int pixelSize) {
    const std::uint64_t k = key(code, pixelSize);
    if (auto it = _metrics.find(k); it != _metrics.end()) {
        return it->second;
    }
    GlyphMetrics m;
    if (setSize(pixelSize) &&
        FT_Load_Char(_impl->face, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        const FT_GlyphSlot g = _impl->face->glyph;
        m.advance = fromF26(g->advance.x);
        m.bearingX = fromF26(g->metrics.horiBearingX);
        m.bearingY = fromF26(g->metrics.horiBearingY);
        m.width = fromF26(g->metrics.width);
        m.height = fromF26(g->metrics.height);
    }
    _metrics.emplace(k, m);
    return m;
}

float Font::LineHeight(int pixelSize) { return lineMetricsAt(pixelSize).first; }

float Font::Ascender(int pixelSize) { return lineMetricsAt(pixelSize).second; }

std::pair<float, float> Font::lineMetricsAt(int wanted) {
    const float over = overScale(wanted);
    const int pixelSize = clampSize(wanted);
    auto it = _lineMetrics.find(pixelSize);
    if (it == _lineMetrics.end()) {
        std::pair<float, float> v{static_cast<float>(pixelSize), static_cast<float>(pixelSize)};
        if (setSize(pixelSize)) {
            const FT_Size_Metrics& sm = _impl->face->size->metrics;
            v = {fromF26(sm.height), fromF26(sm.ascender)};
        }
        it = _lineMetrics.emplace(pixelSize, v).first;
    }
    return {it->second.first * over, it->second.second * over};
}

const RasterGlyph& Font::Glyph(char32_t code, int pixelSize) {
    pixelSize = clampSize(pixelSize);
    const std::uint64_t k = key(code, pixelSize);
    if (auto it = _glyphs.find(k); it != _glyphs.end()) {
        return it->second;
    }
    RasterGlyph rg;
    if (setSize(pixelSize) && FT_Load_Char(_impl->face, code, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot g = _impl->face->glyph;
        rg.metrics.advance = fromF26(g->advance.x);
        rg.metrics.bearingX = static_cast<float>(g->bitmap_left);
        rg.metrics.bearingY = static_cast<float>(g->bitmap_top);
        rg.metrics.width = static_cast<float>(g->bitmap.width);
        rg.metrics.height = static_cast<float>(g->bitmap.rows);
        if (g->bitmap.width > 0 && g->bitmap.rows > 0 &&
            g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            rg.slot =
                _atlas.Add(static_cast<int>(g->bitmap.width), static_cast<int>(g->bitmap.rows),
                           g->bitmap.buffer, g->bitmap.pitch);
        }
    }
    return _glyphs.emplace(k, rg).first->second;
}

}  // namespace engine
