// Registers the course module's component types with the component registry, so the window
// templates ("prefabs/windows/CoursePanel" …) carry them. Call once at start-up, after the app's
// own components and before templates load; calling again is harmless.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterCourseComponents(engine::ComponentRegistry& registry);

}  // namespace orvella
