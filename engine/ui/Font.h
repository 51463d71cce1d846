// Font: a FreeType face with cached glyph metrics and rasterised glyphs in a GlyphAtlas.
//
// Sizes are whole pixels. Rasters are 1..MAX_PIXEL_SIZE (others are clamped); layout metrics
// past MAX_PIXEL_SIZE grow linearly from it. Layout asks for metrics at the text's size in canvas
// units; drawing asks for bitmaps at that size times the canvas scale, so text stays sharp on
// large screens.
//
// Fallback faces: a character the face lacks, or has with an empty outline although it is not
// blank by nature (IsBlankCharacter), is drawn by the first fallback face that has it inked.
// Fallback glyphs are scaled so their x-height matches the face's, share its baseline and line
// metrics, and go into the same atlas, so a mixed line reads as one. Characters no face draws use
// the face's own missing-glyph box.
//
// The default font is the built-in resource "fonts/default" (the bundled CJK face, whose tone
// letters ǎ ǐ ǒ ǔ ǚ ǜ are empty outlines) with the built-in "fonts/fallback" behind it. A font that
// cannot be read logs "FONT: …" and answers empty metrics, so texts show nothing but work.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/GlyphAtlas.h"

struct FT_GlyphSlotRec_;

namespace engine {

struct GlyphMetrics {
    float advance = 0.0f;
    float bearingX = 0.0f;  // left edge from the pen position
    float bearingY = 0.0f;  // top edge above the baseline
    float width = 0.0f;
    float height = 0.0f;
};

struct RasterGlyph {
    GlyphMetrics metrics;  // at the raster size, in pixels
    AtlasSlot slot;        // page -1 for glyphs without pixels (spaces)
};

class Font {
public:
    static constexpr int MAX_PIXEL_SIZE = 256;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // FreeType reads the file for the life of the face (it must stay in place).
    static std::shared_ptr<Font> LoadFromFile(const std::string& path, int faceIndex = 0);
    // Keeps its own copy of the bytes (FreeType reads them for the life of the face).
    static std::shared_ptr<Font> LoadFromMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                int faceIndex = 0);
    // The built-in default font, loaded on first use; null when it is missing.
    static std::shared_ptr<Font> Default();
    // For tests and tools: replace what Default() answers.
    static void SetDefault(std::shared_ptr<Font> font);

    // Puts a face behind the ones already there (see above); meant for right after loading, as it
    // drops what was cached (the atlas keeps the room). FreeType reads the file for the life of
    // the font. False, logged, when the file is not a font.
    bool AddFallback(const std::string& path, int faceIndex = 0);
    // Adds the built-in fallback face "fonts/fallback" when the resources have it.
    void AddBuiltInFallback();
    int FaceCount() const;

    const std::string& Name() const { return _name; }
    // Whether the face FaceOf picks maps the character (if not, it shows the missing-glyph box).
    bool HasGlyph(char32_t code);
    // Index of the face that draws the character: 0 is the font's own, then the fallbacks.
    int FaceOf(char32_t code);

    GlyphMetrics Metrics(char32_t code, int pixelSize);
    // Line advance (ascender − descender + gap) and ascender at a size.
    float LineHeight(int pixelSize);
    float Ascender(int pixelSize);
    // Rasterises into the atlas on first use.
    const RasterGlyph& Glyph(char32_t code, int pixelSize);

    GlyphAtlas& Atlas() { return _atlas; }

private:
    struct Impl;
    Font();
    bool setSize(int face, int pixelSize);
    // Loads the character at a size from the face that draws it (choosing the face on first use);
    // null when FreeType cannot. The slot is valid until the next load.
    FT_GlyphSlotRec_* load(char32_t code, int pixelSize, std::int32_t flags);
    GlyphMetrics metricsAt(char32_t code, int pixelSize);
    std::pair<float, float> lineMetricsAt(int pixelSize);
    static std::uint64_t key(char32_t code, int size) {
        return (static_cast<std::uint64_t>(code) << 16) | static_cast<std::uint64_t>(size);
    }

    std::unique_ptr<Impl> _impl;
    std::string _name;
    std::vector<std::uint8_t> _bytes;
    std::unordered_map<char32_t, std::uint8_t> _faceOf;
    std::unordered_map<std::uint64_t, GlyphMetrics> _metrics;
    std::unordered_map<std::uint64_t, RasterGlyph> _glyphs;
    std::unordered_map<int, std::pair<float, float>> _lineMetrics;
    GlyphAtlas _atlas;
};

using FontPtr = std::shared_ptr<Font>;

// Characters meant to draw nothing: spaces, controls, format and joiner characters, variation
// selectors and the Hangul fillers. Any other character with an empty outline is a font's gap.
bool IsBlankCharacter(char32_t code);

}  // namespace engine
