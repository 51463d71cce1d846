// SceneDump: the hierarchy as text, for golden-file tests and for reading a failed run. One line
// per object, children indented by two spaces:
//
//     MainPanel pos=(0.00, 0.00, 0.00) components: Canvas, CanvasScaler
//       low
//         MenuPanel [inactive] tag=ModelBody layer=5
//
// Positions are world positions with two decimals; tag and layer appear when not the defaults.
#pragma once

#include <string>

#include "engine/core/Scene.h"

namespace engine {

struct SceneDumpOptions {
    bool positions = true;
    bool components = true;
    bool includeInactive = true;
};

std::string DumpScene(const Scene& scene, const SceneDumpOptions& options = {});
std::string DumpObject(const SceneObject& root, const SceneDumpOptions& options = {});

}  // namespace engine
