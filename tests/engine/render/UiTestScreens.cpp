/*
 * Builds UI scenes out of real components for tests and benchmarks. MakeCanvas supplies the scaled
 * root, MakeRect creates each object below it, and small helpers attach an Image or a Text.
 * BuildProbeScreen places a fixed set of widgets at known design coordinates, so changing a number
 * there also moves what pixel probes look at. BuildBusyScreen fills a grid with as many widgets as
 * asked. Both create the background first, and the later widgets show on top of it.
 */
#include "UiTestScreens.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::testing {

namespace {

// Appends one code point as UTF-8 in two or three bytes, for values from 0x80 to 0xFFFF. For
// example, 0x4E00 takes the second branch and becomes E4 B8 80.
void PutCodePoint(std::string& out, char32_t c) {
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Image* AddImage(SceneObject* obj, glm::vec4 colour, SpritePtr sprite = {},
                Image::Type type = Image::Type::Simple) {
    auto* image = obj->AddComponent<Image>();
    image->SetColor(colour);
    // The type is applied only together with a sprite; without one the image keeps its default
    // type and serves as a flat coloured rectangle.
    if (sprite) {
        image->SetSprite(std::move(sprite));
        image->type = type;
    }
    return image;
}

Text* AddText(SceneObject* obj, std::string text, int size, glm::vec4 colour,
              TextAnchor alignment = TextAnchor::UpperLeft) {
    auto* label = obj->AddComponent<Text>();
    label->fontSize = size;
    label->alignment = alignment;
    label->SetColor(colour);
    label->SetText(std::move(text));
    return label;
}

glm::vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

}  // namespace

std::string ChineseText(int count, int offset) {
    // Walk the common CJK block with a stride so the text uses many distinct characters, with
    // a comma or full stop every so often as real prose has.
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Every 17th position is punctuation, alternating between the two marks: a comma at 16, a
        // full stop at 33, a comma at 50.
        if (i % 17 == 16) {
            PutCodePoint(out, i % 34 == 33 ? U'。' : U'，');
            continue;
        }
        // The results stay within 0x4E00 to 0x8DFF. Since 37 is odd and 0x4000 is a power of two,
        // a character repeats only after 16384 positions. Positions 0 and 1 give 0x4E00 and
        // 0x4E25.
        PutCodePoint(out, static_cast<char32_t>(0x4E00 + ((i + offset) * 37) % 0x4000));
    }
    return out;
}

// The size is a delta on top of the anchored area. With equal anchors it is the size itself; with
// anchors from zero to one, a zero size fills the parent, which is how backgrounds, panels and
// labels are made here.
SceneObject* MakeRect(Scene& scene, const std::string& name, SceneObject* parent,
                      glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size,
                      glm::vec2 pivot) {
    SceneObject* obj = scene.CreateObject(name, parent);
    auto& rect = obj->ReplaceTransform<RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return obj;
}

SceneObject* MakeCanvas(Scene& scene, const std::string& name) {
    SceneObject* obj = scene.CreateObject(name);
    obj->ReplaceTransform<RectTransform>();
    auto* scaler = obj->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1280.0f, 720.0f});
    // A match of 1 scales by height alone. A 2400 x 1080 screen gets the scale 1080 / 720 = 1.5
    // and is therefore 1600 design units wide, so right-hand widgets must be anchored to the right
    // edge.
    scaler->SetMatchWidthOrHeight(1.0f);
    obj->AddComponent<Canvas>();
    return obj;
}

SpritePtr MakeButtonSprite(glm::u8vec4 frame, glm::u8vec4 fill) {
    auto texture = std::make_shared<Texture>(64, 64);
    std::span<uint8_t> pixels = texture->MutablePixels();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool edge = x < 8 || y < 8 || x >= 56 || y >= 56;
            const glm::u8vec4 c = edge ? frame : fill;
            // Rows are stored one after another at four bytes per pixel, so pixel (1, 2) starts at
            // (2 * 64 + 1) * 4 = 516.
            uint8_t* p = &pixels[(y * 64 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    // The pixels were written straight through the span, so the texture has to be told that they
    // changed.
    texture->MarkDirty();
    texture->SetName("button");
    SpritePtr sprite = Sprite::FromTexture(texture, "button");
    // Each 16-pixel border takes in the 8-pixel frame and 8 pixels of fill. The part that
    // stretches is thus pure fill, and the frame keeps its thickness at any button size.
    sprite->border = {16.0f, 16.0f, 16.0f, 16.0f};
    return sprite;
}

ProbeScreen BuildProbeScreen(Scene& scene) {
    ProbeScreen screen;
    SceneObject* canvas = MakeCanvas(scene, "ProbeCanvas");
    screen.canvas = canvas;
    const glm::vec2 zero(0.0f), one(1.0f);

    AddImage(MakeRect(scene, "Background", canvas, zero, one, zero, zero), Rgb(20, 30, 60));

    // Quadrants, rows top to bottom as Texture stores them.
    auto quadrants = std::make_shared<Texture>(2, 2);
    const uint8_t q[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    quadrants->WritePixels(0, 0, 2, 2, q);
    // Without linear filtering each of the four pixels becomes a flat 100-unit square; with it,
    // the colours would blend into each other across the picture.
    quadrants->bFilterLinear = false;
    SceneObject* picture =
        MakeRect(scene, "Picture", canvas, {0, 1}, {0, 1}, {40, -40}, {200, 200}, {0, 1});
    picture->AddComponent<RawImage>()->SetTexture(quadrants);

    const SpritePtr button = MakeButtonSprite({255, 255, 255, 255}, {255, 140, 0, 255});
    for (int i = 0; i < 3; ++i) {
        SceneObject* b = MakeRect(scene, fmt::format("Button{}", i), canvas, zero, zero,
                                  {40, 40 + 120.0f * i}, {300, 100}, {0, 0});
        AddImage(b, glm::vec4(1.0f), button, Image::Type::Sliced);
    }

    SceneObject* title =
        MakeRect(scene, "Title", canvas, {0.5f, 1}, {0.5f, 1}, {0, -30}, {520, 80}, {0.5f, 1});
    AddText(title, "<size=56>恐龙</size>的<color=#FF0000>世界</color>", 40, Rgb(255, 255, 255),
            TextAnchor::MiddleCenter);

    screen.story =
        MakeRect(scene, "Story", canvas, {0.5f, 1}, {0.5f, 1}, {0, -130}, {460, 300}, {0.5f, 1});
    AddText(screen.story, ChineseText(260), 24, Rgb(255, 255, 255));

    // A white panel at half alpha through its group, centred 100 units above the bottom.
    SceneObject* faded =
        MakeRect(scene, "Faded", canvas, {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 80}, {0.5f, 0.5f});
    // The alpha sits on the parent and the image on a child, so the panel fades only if the
    // group's alpha reaches its descendants.
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    AddImage(MakeRect(scene, "Panel", faded, zero, one, zero, zero), glm::vec4(1.0f));

    SceneObject* view = MakeRect(scene, "ScrollView", canvas, {1, 0.5f}, {1, 0.5f}, {-40, 0},
                                 {360, 300}, {1, 0.5f});
    SceneObject* viewport = MakeRect(scene, "Viewport", view, zero, one, zero, zero);
    AddImage(viewport, Rgb(200, 200, 200));
    viewport->AddComponent<Mask>();
    // Content anchored at the viewport's top, scrolled up by 150 units.
    SceneObject* content =
        MakeRect(scene, "Content", viewport, {0.5f, 1}, {0.5f, 1}, {0, 150}, {600, 900}, {0.5f, 1});
    // Item i starts 150 - 150 * i units above the viewport's top. Item 0 is scrolled out of sight,
    // items 1 and 2 are visible with a 10-unit gap after each, and item 3 begins exactly at the
    // bottom edge, 300 units down.
    for (int i = 0; i < 6; ++i) {
        SceneObject* item = MakeRect(scene, fmt::format("Item{}", i), content, {0.5f, 1}, {0.5f, 1},
                                     {0, -150.0f * i}, {600, 140}, {0.5f, 1});
        AddImage(item, i % 2 == 0 ? Rgb(255, 0, 255) : Rgb(0, 255, 255));
    }
    return screen;
}

void BuildBusyScreen(Scene& scene, int widgets, int glyphs) {
    SceneObject* canvas = MakeCanvas(scene, "BusyCanvas");
    const glm::vec2 zero(0.0f), one(1.0f);
    AddImage(MakeRect(scene, "Background", canvas, zero, one, zero, zero), Rgb(20, 30, 60));
    const SpritePtr button = MakeButtonSprite({255, 255, 255, 255}, {255, 140, 0, 255});
    const SpritePtr icon = MakeButtonSprite({0, 0, 0, 255}, {40, 200, 90, 255});
    // A grid of cells; every fourth widget is a labelled button, so labels carry the glyphs.
    const int labelled = std::max(1, widgets / 4);
    // Both minimums matter for small inputs: fewer than four widgets would otherwise divide by
    // zero here, and few glyphs would leave labels empty. With 500 widgets and 4000 glyphs, 125
    // labels get 32 characters each.
    const int perLabel = std::max(1, glyphs / labelled);
    const int columns = 25;
    // Rounds up, so 26 widgets need 2 rows. With 500 widgets there are 20 rows and a cell measures
    // 51.2 x 36 units; the minimum of one row below covers a count of zero.
    const int rows = (widgets + columns - 1) / columns;
    const glm::vec2 cell(1280.0f / columns, 720.0f / std::max(rows, 1));
    int label = 0;
    for (int i = 0; i < widgets; ++i) {
        const glm::vec2 position(cell.x * (i % columns), cell.y * (i / columns));
        SceneObject* w = MakeRect(scene, fmt::format("W{}", i), canvas, zero, zero, position,
                                  cell - glm::vec2(2.0f), {0, 0});
        if (i % 4 == 0) {
            AddImage(w, glm::vec4(1.0f), button, Image::Type::Sliced);
            SceneObject* text = MakeRect(scene, "Label", w, zero, one, zero, zero);
            // Each label continues the character sequence where the previous one stopped: with 32
            // per label, the offsets are 0, 32, 64. This keeps the labels from repeating the same
            // glyphs.
            Text* t = AddText(text, ChineseText(perLabel, label++ * perLabel), 9, Rgb(0, 0, 0));
            t->verticalOverflow = VerticalWrapMode::Overflow;  // every glyph is drawn
        } else if (i % 4 == 1) {
            AddImage(w, glm::vec4(1.0f), icon, Image::Type::Simple);
        } else {
            AddImage(w, Rgb(60 + i % 120, 90, 160));
        }
    }
}

}  // namespace engine::testing
