// Text: a UI text drawn with a FreeType font (the built-in CJK font unless set) — size, colour,
// alignment, line spacing, rich text (<size=N>, <color=#RRGGBB>, <b>, <i>, nested), horizontal
// wrapping with Chinese line breaking, vertical truncation or overflow.
//
// The layout of the last build is kept: Lines() are its line records with each line's first
// character index in `text` (code points, markup included) — what text fitting reads to find
// lines that begin with punctuation. Layout() lays out again when the text, a setting or the
// rect's size changed since the last time, so it is always current when read.
//
// Glyphs are rasterised at the font size times the canvas scale, so text is sharp on every
// screen; layout itself is in canvas units and does not change with the screen.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text : public Graphic {
    ORVELLA_COMPONENT(Text)

public:
    Text();

    FontPtr font;  // null: Font::Default()
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Keep punctuation from starting a line (see TextLayout.h). Off by default: screens that
    // want it use their own fitting pass.
    bool bAvoidLeadingPunctuation = false;

    const std::string& GetText() const { return text; }
    void SetText(std::string t) {
        text = std::move(t);
        SetVerticesDirty();
    }

    // Current layout for the rect's size (lays out when anything changed).
    const TextLayoutResult& Layout();
    // Lays out for an explicit size (the rect's size unless given), replacing the cached layout.
    const TextLayoutResult& LayoutFor(glm::vec2 extents);
    const std::vector<UILineInfo>& Lines() { return Layout().lines; }
    int LineCount() { return static_cast<int>(Layout().lines.size()); }

    float PreferredWidth() override;
    float PreferredHeight() override;
    void PopulateMesh(std::vector<UiMeshPart>& parts) override;
    bool ContentChanged() override;

    Font* ResolvedFont() const;

protected:
    // After the mesh was rebuilt (text fitting starts its pass here).
    virtual void OnMeshBuilt() {}

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        glm::vec4 color{0.0f};
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 1.0f;
        bool rich = true;
        HorizontalWrapMode h = HorizontalWrapMode::Wrap;
        VerticalWrapMode v = VerticalWrapMode::Truncate;
        bool avoid = false;
        glm::vec2 extents{0.0f};
        bool operator==(const Key&) const = default;
    };
    Key currentKey(glm::vec2 extents) const;
    glm::vec2 rectSize() const;

    Key _layoutKey;
    bool _bHasLayout = false;
    TextLayoutResult _layout;
    Key _meshKey;
};

}  // namespace engine
