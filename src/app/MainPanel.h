// MainPanel: the root screen on the scene object "MainPanel" with its three layers — "LowPanel"
// (full screens), "MiddlePanel" and "HighPanel" (windows, toasts, overlays) — the canvas scaler
// whose reference resolution is the interface's design size, and the UI camera.
//
// References are looked up on first use and cached. MainPanel::Find() answers the root screen
// of the active scene (found once by its object name, then cached).
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class CanvasScaler;
}

namespace orvella {

class MainPanel : public engine::Component {
    ORVELLA_COMPONENT(MainPanel)

public:
    static constexpr const char* OBJECT_NAME = "MainPanel";
    static constexpr const char* UI_CAMERA_NAME = "UICamera";

    // The component on the active scene's "MainPanel", or nullptr (logged once per miss).
    static MainPanel* Find();

    engine::SceneObject* GetLowPanel();
    engine::SceneObject* GetMiddlePanel();
    engine::SceneObject* GetHighPanel();

    // The first canvas scaler in the scene.
    engine::CanvasScaler* CanvasScaler();
    // The object "UICamera"; UICamera<T>() its camera component of the renderer's type.
    engine::SceneObject* UICameraObject();
    template <typename CameraT>
    CameraT* UICamera() {
        engine::SceneObject* o = UICameraObject();
        return o != nullptr ? o->GetComponent<CameraT>() : nullptr;
    }

    // Shows or hides the main menu screen, if there is one.
    void ShowMenuPanel(bool show);

    // The shrink factor for screens wider than the design: (w / h) / (W / H) when the screen's
    // W / H is greater than the reference resolution's w / h, else 1.
    float GetScreenAutoSizeRate();
    static float ScreenAutoSizeRate(float designWidth, float designHeight, float screenWidth,
                                    float screenHeight);

private:
    engine::SceneObject* layer(engine::Ref<engine::SceneObject>& cache, const char* name);

    engine::Ref<engine::SceneObject> _low;
    engine::Ref<engine::SceneObject> _middle;
    engine::Ref<engine::SceneObject> _high;
    engine::Ref<engine::CanvasScaler> _scaler;
    engine::Ref<engine::SceneObject> _uiCamera;
};

}  // namespace orvella
