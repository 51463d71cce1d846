/*
 * Builds UI objects directly in a scene, without templates. MakeRect does the placing and MakeBox
 * narrows it to a fixed lower-left corner; the image and text helpers then add components to the
 * objects made. BuildBusyScreen combines them all into a grid whose size and glyph count the
 * caller sets. Nothing random is used, so equal arguments describe equal screens.
 */
#include "UiTestScene.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine::uitest {

SceneObject* MakeRect(Scene& scene, const std::string& name, SceneObject* parent,
                      glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size,
                      glm::vec2 pivot) {
    SceneObject* obj = scene.CreateObject(name, parent);
    // The plain transform must be swapped for a RectTransform before a placement can be set.
    auto& rect = obj->ReplaceTransform<RectTransform>();
    RectPlacement p;
    p.anchorMin = anchorMin;
    p.anchorMax = anchorMax;
    p.pivot = pivot;
    p.anchoredPosition = position;
    p.sizeDelta = size;
    rect.SetPlacement(p);
    return obj;
}

SceneObject* MakeBox(Scene& scene, const std::string& name, SceneObject* parent, glm::vec2 pos,
                     glm::vec2 size) {
    // With both anchors in one point the size delta is the size itself, and pivot 0 puts the
    // anchored position at the lower-left corner.
    return MakeRect(scene, name, parent, glm::vec2(0.0f), glm::vec2(0.0f), pos, size,
                    glm::vec2(0.0f));
}

SceneObject* MakeCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    SceneObject* obj = scene.CreateObject(name);
    obj->ReplaceTransform<RectTransform>();
    auto* scaler = obj->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1280.0f, 720.0f});
    scaler->SetMatchWidthOrHeight(1.0f);
    obj->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return obj;
}

Image* AddImage(SceneObject* obj, glm::vec4 colour) {
    auto* image = obj->AddComponent<Image>();
    image->SetColor(colour);
    return image;
}

Text* AddText(SceneObject* obj, std::string text, int size) {
    auto* t = obj->AddComponent<Text>();
    t->fontSize = size;
    t->SetText(std::move(text));
    return t;
}

std::string ChineseText(int count, int offset) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Every 17th character is punctuation: index 16 gives a comma, index 33 a full stop. The
        // offset shifts only the ideographs.
        if (i % 17 == 16) {
            AppendUtf8(out, i % 34 == 33 ? U'。' : U'，');
            continue;
        }
        // Steps of 37 share no factor with 0x4000, so ideographs repeat only after 16,384
        // positions. Offsets from 0 up stay within 0x4E00 to 0x8DFF.
        AppendUtf8(out, static_cast<char32_t>(0x4E00 + ((i + offset) * 37) % 0x4000));
    }
    return out;
}

SceneObject* BuildBusyScreen(Scene& scene, int widgets, int glyphs) {
    SceneObject* canvas = MakeCanvas(scene, "BusyCanvas");
    const glm::vec2 zero(0.0f), one(1.0f);
    // Without this the background would answer every ray cast, even where no widget lies.
    AddImage(MakeRect(scene, "Background", canvas, zero, one, zero, zero))->raycastTarget = false;
    // For 500 widgets and 2,000 glyphs: 125 labels of 16 glyphs, in 20 rows. The lower bounds of 1
    // prevent a division by zero on tiny screens.
    const int labelled = std::max(1, widgets / 4);
    const int perLabel = std::max(1, glyphs / labelled);
    const int columns = 25;
    const int rows = (widgets + columns - 1) / columns;
    const glm::vec2 cell(1280.0f / columns, 720.0f / static_cast<float>(std::max(rows, 1)));
    int label = 0;
    for (int i = 0; i < widgets; ++i) {
        const glm::vec2 pos(cell.x * static_cast<float>(i % columns),
                            cell.y * static_cast<float>(i / columns));
        // A gap between neighbours of 2 units, or a tenth of the cell where cells are small
        // (10,000 widgets leave 1.8 units of height each).
        const glm::vec2 gap = glm::min(glm::vec2(2.0f), cell * 0.1f);
        SceneObject* w = MakeBox(scene, fmt::format("W{}", i), canvas, pos, cell - gap);
        AddImage(w, glm::vec4(0.3f, 0.4f, 0.6f, 1.0f));
        if (i % 4 == 0) {
            w->AddComponent<Button>();
            SceneObject* t = MakeRect(scene, "Label", w, zero, one, zero, zero);
            // Each label continues where the last one ended (offsets 0, 16, 32 and so on), so
            // labels differ in their glyphs.
            Text* text = AddText(t, ChineseText(perLabel, label++ * perLabel), 9);
            // Labels can be taller than their tiny widgets; overflow keeps their glyphs from being
            // cut.
            text->verticalOverflow = VerticalWrapMode::Overflow;
            text->raycastTarget = false;
        }
    }
    return canvas;
}

}  // namespace engine::uitest
