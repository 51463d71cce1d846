// Canvas: the root of a UI hierarchy. A root canvas in screen space sizes its rect to the screen
// (in canvas units: pixels / scale factor, the factor from a CanvasScaler on the same object), so
// world coordinates below it are screen pixels with the origin at the bottom-left corner.
//
// Each frame, in the layout phase (FramePhase::Layout), an enabled root canvas
//   1. takes the screen size and its scale factor,
//   2. runs the layout groups and content size fitters below it,
//   3. re-places every rect transform,
//   4. lists its graphics in draw order (depth first, children in order) with their clip rects,
//      stencil levels and canvas-group alpha — the order the draw list and the ray casts use.
// Canvases draw by sortingOrder (higher on top; equal orders keep scene order). A canvas below
// another canvas is part of that one's hierarchy.
//
// ScreenSpaceCamera is laid out like ScreenSpaceOverlay (the UI camera looks at the canvas
// straight on); WorldSpace canvases keep their own transform and size.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Scene;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
    ORVELLA_COMPONENT(Canvas)

public:
    Canvas() = default;
    Canvas(const Canvas& other);
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;

    float ScaleFactor() const;
    // Used when there is no CanvasScaler (ConstantPixelSize by hand).
    void SetScaleFactor(float f) { _scaleFactor = f > 0.0f ? f : 1.0f; }
    bool IsRootCanvas() const;
    Canvas* RootCanvas();

    struct DrawItem {
        enum class Kind { Graphic, MaskPush, MaskPop };
        Kind kind = Kind::Graphic;
        Ref<Graphic> graphic;
        std::optional<ScissorRect> clip;
        // Screen-pixel bounds pointers must be inside to reach this graphic (masks above it).
        std::optional<UiRect> hitClip;
        // A ray-cast target's screen-pixel bounds at layout: ray casts skip graphics whose
        // bounds do not hold the point before asking the graphic itself.
        std::optional<UiRect> bounds;
        int stencil = 0;
        float alpha = 1.0f;
        bool bBlocksRaycasts = true;
        bool bVisible = true;       // false for a mask graphic that only clips
        std::size_t pushIndex = 0;  // MaskPop: the matching push
    };
    const std::vector<DrawItem>& DrawItems() const { return _items; }

    // The layout pass for this root canvas (the frame loop calls it; tests may too).
    void UpdateLayout(int screenWidth, int screenHeight);

    // Enabled root canvases of a scene, lowest sortingOrder first (equal orders in hierarchy
    // order). Enabled canvases are listed as they enable, so this does not walk the scene.
    static std::vector<Canvas*> RootCanvases(const Scene& scene);
    // Runs every root canvas's layout pass now with the current screen size.
    static void ForceUpdateCanvases(const Scene& scene);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void collect(SceneObject& obj, std::optional<ScissorRect> clip, std::optional<UiRect> hit,
                 int stencil, float alpha, bool blocks, int& depth);

    float _scaleFactor = 1.0f;
    float _appliedScale = 1.0f;
    std::vector<DrawItem> _items;
    Engine::HookId _hook = 0;
    Engine* _hookEngine = nullptr;
};

}  // namespace engine
