/*
 * Finds the interface's root component and hands out its layers, canvas scaler and UI camera to
 * the other screens. The accessors share one pattern: try the cached reference, search the scene
 * or the children when it yields nothing, then store the result. A miss gives nullptr, so callers
 * must test for it. The size rate builds on the scaler lookup and falls back to 1, which leaves a
 * layout unchanged.
 */
#include "src/app/MainPanel.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasScaler.h"
#include "src/app/GameManager.h"

namespace orvella {
namespace {

// One reference shared by all callers of Find, kept in a function so that it is created on first
// use.
engine::Ref<MainPanel>& CachedMainPanel() {
    static engine::Ref<MainPanel> cached;
    return cached;
}

}  // namespace

MainPanel* MainPanel::Find() {
    if (MainPanel* cached = CachedMainPanel().Get()) {
        return cached;
    }
    engine::Scene* scene = engine::Scene::Active();
    engine::SceneObject* object = scene != nullptr ? scene->FindObject(OBJECT_NAME, true) : nullptr;
    MainPanel* panel = object != nullptr ? object->GetComponent<MainPanel>() : nullptr;
    // Covers three misses at once: no active scene, no object of that name, or an object without
    // the component. Nothing is cached then, so the next call searches again.
    if (panel == nullptr) {
        engine::Log::Error("APP: the scene has no MainPanel");
        return nullptr;
    }
    CachedMainPanel() = panel;
    return panel;
}

// The cache passed in must belong to the name, since a filled cache is returned without looking at
// the name.
engine::SceneObject* MainPanel::layer(engine::Ref<engine::SceneObject>& cache, const char* name) {
    if (engine::SceneObject* o = cache.Get()) {
        return o;
    }
    engine::SceneObject* o = GetSceneObject().Find(name);
    if (o == nullptr) {
        engine::Log::Error("APP: MainPanel has no layer {}", name);
        return nullptr;
    }
    cache = o;
    return o;
}

engine::SceneObject* MainPanel::GetLowPanel() { return layer(_low, "LowPanel"); }
engine::SceneObject* MainPanel::GetMiddlePanel() { return layer(_middle, "MiddlePanel"); }
engine::SceneObject* MainPanel::GetHighPanel() { return layer(_high, "HighPanel"); }

engine::CanvasScaler* MainPanel::CanvasScaler() {
    if (engine::CanvasScaler* s = _scaler.Get()) {
        return s;
    }
    engine::Scene* scene = GetScene();
    // A failed search stores an empty reference, so a later call tries again; unlike the layers,
    // this miss is not logged.
    _scaler = scene != nullptr ? scene->FindObjectOfType<engine::CanvasScaler>(true) : nullptr;
    return _scaler.Get();
}

engine::SceneObject* MainPanel::UICameraObject() {
    if (engine::SceneObject* o = _uiCamera.Get()) {
        return o;
    }
    engine::Scene* scene = GetScene();
    _uiCamera = scene != nullptr ? scene->FindObject(UI_CAMERA_NAME, true) : nullptr;
    return _uiCamera.Get();
}

void MainPanel::ShowMenuPanel(bool show) {
    if (engine::SceneObject* menu = GameManager::Instance().GetMenuPanelObject()) {
        menu->SetActive(show);
    }
}

// Compares aspect ratios, not pixel sizes. A 1280 x 720 design (1.778) on a 2400 x 1080 screen
// (2.222) gives 0.8; on a 1024 x 768 screen (1.333) it gives 1, as narrower screens are not
// shrunk.
float MainPanel::ScreenAutoSizeRate(float designWidth, float designHeight, float screenWidth,
                                    float screenHeight) {
    if (designWidth <= 0.0f || designHeight <= 0.0f || screenWidth <= 0.0f ||
        screenHeight <= 0.0f) {
        return 1.0f;  // no screen yet (or no design size): nothing to shrink
    }
    const float design = designWidth / designHeight;
    const float screen = screenWidth / screenHeight;
    return screen > design ? design / screen : 1.0f;
}

float MainPanel::GetScreenAutoSizeRate() {
    engine::CanvasScaler* scaler = CanvasScaler();
    if (scaler == nullptr) {
        return 1.0f;
    }
    const glm::vec2 design = scaler->ReferenceResolution();
    return ScreenAutoSizeRate(design.x, design.y, static_cast<float>(engine::Screen::Width()),
                              static_cast<float>(engine::Screen::Height()));
}

}  // namespace orvella
