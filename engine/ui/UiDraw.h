// Turns the laid-out canvases of a scene into a DrawList (see DrawList.h for its contract). The
// renderer calls BuildUiDrawList in its render hook, after the layout phase of the frame; it only
// reads what the canvases prepared, so it costs a walk over the visible graphics.
//
// Screen-space canvases only: world-space canvases are 3D geometry for the 3D passes and are not
// part of the overlay list.
#pragma once

#include "engine/ui/DrawList.h"

namespace engine {

class Scene;
class Canvas;

void BuildUiDrawList(const Scene& scene, DrawList& out, int screenWidth, int screenHeight);
// Appends one root canvas's items.
void AppendCanvasToDrawList(const Canvas& canvas, DrawList& out);

}  // namespace engine
