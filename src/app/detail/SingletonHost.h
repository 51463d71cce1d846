// Where the scene-object single instances (Timing, PersistentSingleton, ComponentSingleton)
// live. Internal to src/app.
#pragma once

#include <string_view>

namespace engine {
class SceneObject;
}

namespace orvella::detail {

// A new root object named `name` in the active scene. Without an active scene — a programmer
// error, logged — the object is made detached and kept here, and AdoptIntoScene moves it into
// the scene as soon as there is one, so the caller still gets a usable instance.
engine::SceneObject& MakeSingletonObject(std::string_view name);

// Moves a detached object made by MakeSingletonObject into the active scene, if there is one
// now. Objects already in a scene are left alone.
void AdoptIntoScene(engine::SceneObject& object);

// Keeps the object's root across scene changes.
void MarkRootPersistent(engine::SceneObject& object);

}  // namespace orvella::detail
