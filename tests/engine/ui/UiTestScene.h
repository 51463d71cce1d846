// Small builders for UI test scenes: rect objects, a scaled canvas, images and texts.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace engine::uitest {

// A rect object under `parent` (anchors, anchored position, size delta, pivot).
SceneObject* MakeRect(Scene& scene, const std::string& name, SceneObject* parent,
                      glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size,
                      glm::vec2 pivot = glm::vec2(0.5f));
// A rect of `size` placed with its lower-left corner at `pos` in the parent (anchors 0, 0).
SceneObject* MakeBox(Scene& scene, const std::string& name, SceneObject* parent, glm::vec2 pos,
                     glm::vec2 size);
// A root canvas with a scaler for a 1280 × 720 design, matching the height.
SceneObject* MakeCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
Image* AddImage(SceneObject* obj, glm::vec4 colour = glm::vec4(1.0f));
Text* AddText(SceneObject* obj, std::string text, int size);

// `count` CJK characters from the common block, with a comma or full stop now and then.
std::string ChineseText(int count, int offset = 0);

// A screen of `widgets` widgets (every fourth a button with a label) whose labels hold `glyphs`
// CJK characters in all. Answers the canvas object.
SceneObject* BuildBusyScreen(Scene& scene, int widgets, int glyphs);

}  // namespace engine::uitest
