// One offscreen GL window and GL renderer shared by the GL tests of this binary (making a
// context costs more than most tests). SDL's offscreen driver is forced, so no display is needed.
#pragma once

#include <string>

#include "engine/platform/GlWindow.h"
#include "engine/render/GlRenderer.h"

namespace engine::testing {

struct GlTestContext {
    GlWindow* window = nullptr;
    GlRenderer* renderer = nullptr;
};

// Skips the calling test (GTEST_SKIP is not possible from here, so callers check) when no GL
// context can be made; on this project's machines one always can.
GlTestContext& SharedGlContext();

// Folder for screenshots the tests leave for people to look at.
std::string ArtifactPath(const std::string& name);

}  // namespace engine::testing
