// Screens of real widgets (canvas and scaler, images, raw images, sliced buttons, Chinese rich
// text, a stencil-masked scroll view) built in code, for the GL screenshot tests and the UI
// benchmark. Colours are chosen so that pixel probes can tell every widget apart.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/Sprite.h"
#include "engine/core/Scene.h"

namespace engine::testing {

// A UI object with a rect transform.
SceneObject* MakeRect(Scene& scene, const std::string& name, SceneObject* parent,
                      glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size,
                      glm::vec2 pivot = {0.5f, 0.5f});

// A root canvas scaled from a 1280 × 720 design, matching the height (the app's screens).
SceneObject* MakeCanvas(Scene& scene, const std::string& name);

// A 64 × 64 button picture with a 16-pixel slicing border: an 8-pixel `frame` edge around
// `fill`.
SpritePtr MakeButtonSprite(glm::u8vec4 frame, glm::u8vec4 fill);

// The probe screen (design units, 1280 × 720 reference, origin bottom-left):
//   background   flat (20, 30, 60) over the whole canvas
//   picture      RawImage of four quadrants (red top-left, green top-right, blue bottom-left,
//                yellow bottom-right), 200 × 200 with its top-left corner 40 units from the
//                canvas's top-left
//   buttons      three sliced 300 × 100 buttons (white frame, orange fill), left edge at 40,
//                bottoms at 40, 160, 280
//   title        rich text "<size=56>恐龙</size>的<color=#FF0000>世界</color>" centred at the top
//   story        a long Chinese paragraph (several hundred distinct glyphs) wrapped in 460 × 300
//                below the title, white
//   faded panel  a white 200 × 80 panel under a canvas group of alpha 0.5, centred 100 units
//                above the canvas's bottom
//   scroll view  a 360 × 300 viewport (grey, Mask) whose right edge is 40 units from the canvas's
//                right, centred vertically; its content is scrolled 150 units and holds rows of
//                magenta and cyan 600-unit-wide items that overflow the viewport on every side
struct ProbeScreen {
    SceneObject* canvas = nullptr;
    SceneObject* story = nullptr;
};
ProbeScreen BuildProbeScreen(Scene& scene);

// The benchmark screen: `widgets` widgets (sliced buttons with a label, icons, panels) and
// Chinese labels of `glyphs` characters in total.
void BuildBusyScreen(Scene& scene, int widgets, int glyphs);

// A long Chinese text of `count` characters drawn from many distinct characters.
std::string ChineseText(int count, int offset = 0);

}  // namespace engine::testing
