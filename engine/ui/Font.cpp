#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

struct Font::Impl {
    struct Face {
        FT_Face face = nullptr;
        int currentSize = 0;
        // Of the pixel size: a fallback face's letters take the first face's x-height.
        float sizeScale = 1.0f;
    };
    FT_Library library = nullptr;
    std::vector<Face> faces;  // the font's own first, then its fallbacks in order
    FT_Face main() const { return faces.front().face; }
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

// Whether a loaded glyph has something to draw, as an outline or as rendered pixels.
bool slotInked(FT_GlyphSlot g) {
    if (g->format == FT_GLYPH_FORMAT_OUTLINE) {
        return g->outline.n_contours > 0;
    }
    return g->bitmap.width > 0 && g->bitmap.rows > 0;
}

// The same for a glyph of a face, read unscaled: no size needed, nothing rasterised.
bool inked(FT_Face face, FT_UInt index) {
    return FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0 && slotInked(face->glyph);
}

// x-height as a fraction of the em, 0 when the face does not tell: the OS/2 table's where it has
// one, else the top of the letter x.
float xHeight(FT_Face face) {
    if (face->units_per_EM == 0) {
        return 0.0f;
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    float units = 0.0f;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->version >= 2 && os2->sxHeight > 0) {
        units = static_cast<float>(os2->sxHeight);
    } else if (const FT_UInt x = FT_Get_Char_Index(face, U'x');
               x != 0 && FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE) == 0) {
        units = static_cast<float>(face->glyph->metrics.horiBearingY);
    }
    return units / static_cast<float>(face->units_per_EM);
}
}  // namespace

bool IsBlankCharacter(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range BLANK[] = {
        {0x0000, 0x0020}, {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
        {0x061C, 0x061C}, {0x115F, 0x1160},   {0x1680, 0x1680},   {0x180B, 0x180F},
        {0x2000, 0x200F}, {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
        {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F}, {0xE0100, 0xE01EF},
    };
    for (const Range& r : BLANK) {
        if (c >= r.first && c <= r.last) {
            return true;
        }
    }
    return false;
}

Font::Font() : _impl(std::make_unique<Impl>()) {}

Font::~Font() {
    for (const Impl::Face& f : _impl->faces) {
        FT_Done_Face(f.face);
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
    FT_Face face = nullptr;
    if (FT_New_Face(font->_impl->library, path.c_str(), faceIndex, &face) != 0) {
        Log::Warn("FONT: {} is not a font FreeType can read", path);
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    font->_impl->faces.push_back({face});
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
    FT_Face face = nullptr;
    if (font->_bytes.empty() ||
        FT_New_Memory_Face(font->_impl->library, font->_bytes.data(),
                           static_cast<FT_Long>(font->_bytes.size()), faceIndex, &face) != 0) {
        Log::Warn("FONT: {} is not a font FreeType can read", font->_name);
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    font->_impl->faces.push_back({face});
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
            if (defaultSlot()) {
                defaultSlot()->AddBuiltInFallback();
            }
        }
    }
    return defaultSlot();
}

void Font::SetDefault(std::shared_ptr<Font> font) {
    defaultSlot() = std::move(font);
    // Counts as tried even for a null font, so SetDefault(nullptr) makes Default() answer null and
    // not load the built-in one.
    defaultTried() = true;
}

bool Font::AddFallback(const std::string& path, int faceIndex) {
    FT_Face face = nullptr;
    if (FT_New_Face(_impl->library, path.c_str(), faceIndex, &face) != 0) {
        Log::Warn("FONT: fallback {} is not a font FreeType can read", path);
        return false;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    const float own = xHeight(_impl->main());
    const float theirs = xHeight(face);
    // A face that does not tell its x-height, or tells a strange one, keeps the size as it is.
    float scale = own > 0.0f && theirs > 0.0f ? own / theirs : 1.0f;
    if (scale < 0.75f || scale > 1.25f) {
        scale = 1.0f;
    }
    _impl->faces.push_back({face, 0, scale});
    // Characters chosen before may now come from the new face.
    _faceOf.clear();
    _metrics.clear();
    _glyphs.clear();
    return true;
}

void Font::AddBuiltInFallback() {
    const std::string path = Resources::FindFile("fonts/fallback");
    if (path.empty()) {
        Log::Warn(
            "FONT: the built-in fallback font fonts/fallback is missing; what {} cannot draw stays "
            "blank",
            _name);
        return;
    }
    AddFallback(path);
}

int Font::FaceCount() const { return static_cast<int>(_impl->faces.size()); }

int Font::FaceOf(char32_t code) {
    if (_impl->faces.size() == 1) {
        return 0;
    }
    if (auto it = _faceOf.find(code); it != _faceOf.end()) {
        return it->second;
    }
    const bool blank = IsBlankCharacter(code);
    std::uint8_t chosen = 0;  // no face draws it: the font's own missing box
    for (std::size_t i = 0; i < _impl->faces.size() && i <= 0xFF; ++i) {
        const FT_Face face = _impl->faces[i].face;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index != 0 && (blank || inked(face, index))) {
            chosen = static_cast<std::uint8_t>(i);
            break;
        }
    }
    _faceOf.emplace(code, chosen);
    return chosen;
}

FT_GlyphSlotRec_* Font::load(char32_t code, int pixelSize, std::int32_t flags) {
    int face = 0;
    if (_impl->faces.size() > 1) {
        const auto known = _faceOf.find(code);
        face = known != _faceOf.end() ? known->second : -1;
    }
    if (face < 0) {
        // Nearly every character is the font's own: loading it at the size tells whether the
        // font inks it, so only the others pay for the search.
        const FT_Face own = _impl->main();
        const FT_UInt index = FT_Get_Char_Index(own, code);
        if (index != 0 && setSize(0, pixelSize) && FT_Load_Glyph(own, index, flags) == 0 &&
            (IsBlankCharacter(code) || slotInked(own->glyph))) {
            _faceOf.emplace(code, 0);
            return own->glyph;
        }
        face = FaceOf(code);
    }
    const FT_Face ft = _impl->faces[static_cast<std::size_t>(face)].face;
    if (!setSize(face, pixelSize) || FT_Load_Char(ft, code, flags) != 0) {
        return nullptr;
    }
    return ft->glyph;
}

bool Font::HasGlyph(char32_t code) {
    return FT_Get_Char_Index(_impl->faces[static_cast<std::size_t>(FaceOf(code))].face, code) != 0;
}

bool Font::setSize(int faceIndex, int px) {
    Impl::Face& f = _impl->faces[static_cast<std::size_t>(faceIndex)];
    if (px == f.currentSize) {
        return true;
    }
    const FT_Error error =
        f.sizeScale == 1.0f
            ? FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px))
            // 26.6 points at 72 dpi are 26.6 pixels: the scaled size keeps its fraction.
            : FT_Set_Char_Size(f.face, 0, std::lround(static_cast<float>(px) * f.sizeScale * 64.0f),
                               72, 72);
    if (error != 0) {
        return false;
    }
    f.currentSize = px;
    return true;
}

static int clampSize(int px) { return std::clamp(px, 1, Font::MAX_PIXEL_SIZE); }

// Layout metrics past the largest raster size grow linearly from it, so big text still lays out
// at its size (its glyphs are drawn from the largest raster, scaled up).
static float overScale(int wanted) {
    // A wanted size of 512 gives 2; 256 and below give 1.
    return wanted > Font::MAX_PIXEL_SIZE
               ? static_cast<float>(wanted) / static_cast<float>(Font::MAX_PIXEL_SIZE)
               : 1.0f;
}

// At 400 pixels this reads the metrics for 256 and multiplies them by 1.5625. m is a copy, so the
// cached entry stays unscaled.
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
    if (const FT_GlyphSlot g = load(code, pixelSize, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP)) {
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
        // Lines keep the font's own metrics: fallback letters sit on its baseline.
        if (setSize(0, pixelSize)) {
            const FT_Size_Metrics& sm = _impl->main()->size->metrics;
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
    if (const FT_GlyphSlot g = load(code, pixelSize, FT_LOAD_RENDER)) {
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
