// The app's one scene, from the template "prefabs/RootScene": the root screen "MainPanel" with
// its layers and canvas scaler, "UICamera", "Main Camera", the UI event system and the objects of
// the long-lived managers (GameManager, WindowManager, AudioManager, AnalysisManager,
// InitAndroidSDK, RemoteController). Each child of the template's root becomes a root of the
// scene.
#pragma once

namespace engine {
class Scene;
}

namespace orvella {

inline constexpr const char* ROOT_SCENE_TEMPLATE = "prefabs/RootScene";

// Registers the app's components (once) and loads the root scene into `scene`. Answers false
// (logged) when the template is missing.
bool LoadRootScene(engine::Scene& scene);

}  // namespace orvella
