// A small software renderer for the generated models: perspective camera, one directional light
// plus ambient, Gouraud lighting, textured materials, z-buffer and supersampling. It draws the
// contact sheet and the pictures that show a model, before the engine's GL renderer exists and
// without a display.
#pragma once

#include "tools/demo-content/Image.h"
#include "tools/demo-content/Model.h"

#include <glm/glm.hpp>

namespace orvella {

struct RenderView {
    int width = 256;
    int height = 256;
    glm::vec3 eye{0.0f, 1.0f, 4.0f};
    glm::vec3 target{0.0f, 0.5f, 0.0f};
    float fovDeg = 35.0f;
    glm::vec4 background{0.0f};               // alpha 0 leaves the picture transparent
    glm::vec3 lightDir{-0.4f, -0.8f, -0.5f};  // direction the light travels
    float ambient = 0.5f;
    int supersample = 3;
    bool outline = true;        // dark edges where depth jumps: a drawn, toy-like look
    float outlineWidth = 1.0f;  // in output pixels
    bool outlineInk = false;    // pure black lines (colouring pages) instead of shading, also
                                // where one material meets another
};

// Draws the model's nodes in their rest pose (animations are not applied).
Image Render(const Model& model, const RenderView& view);

// A camera placed so that the model's bounds fill the view from the front-left-above.
RenderView FramedView(const Model& model, int width, int height, float yawDeg = 25.0f,
                      float pitchDeg = 15.0f);

// Pixel position (x right, y down) of a world point seen by the view.
glm::vec2 Project(const RenderView& view, glm::vec3 world);

// World-space bounds of every mesh of the model.
void ModelBounds(const Model& model, glm::vec3& mn, glm::vec3& mx);

}  // namespace orvella
