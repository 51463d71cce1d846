// The harness demo's scene: a sun with orbiting planets, a narrator driven by a coroutine, a
// receiver for host messages and a touch counter — enough to show every frame phase at work.
#pragma once

#include <string>

#include "engine/testing/HeadlessHarness.h"

namespace orvella::demo {

// Builds the scene into the harness's scene.
void BuildDemoScene(engine::HeadlessHarness& harness);

}  // namespace orvella::demo
