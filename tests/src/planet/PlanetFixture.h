// The planet views on the app shell: course "9" of the model screen's fixture (relation view and
// size show) over a small solar system — bodies "1" (scale 1.5, placed at (0, 1, 2) turned
// (10, 20, 30)), "2" (scale 4), "3" (scale 1, the body the relation view shows in the overview)
// and the moon "4" under "3", each a ball with a ring "circle", moons "satellites" and the hidden
// markers "zf1", "zf2". Their planet records:
//   1: bigger bodies "2" then "3", timers 4 and 9, sizes 6 and 16, idle 10, orbit 8;
//   2: smaller bodies "1", timers 4 and 9, idle 12;
//   3: bigger body "1" (the body is more than half its size), timers 4 and 9, idle 3;
//   4: the marker show with "3", timers 3 and 8, idle 0.5, a moon of "3".
// The opening lines last 0.3 s, the size and relation narrations 12 s.
// The background scene holds the group "SolarSystem" (the bodies and "arrow") and "sunLight";
// the course has the opening lines, every body's narrations and the sky box.
#pragma once

#include <string>

#include "ModelShellFixture.h"
#include "engine/scene3d/Camera.h"

namespace orvella::testing {

class PlanetFixture : public ModelShellFixture {
protected:
    void SetUp() override;
    // The screen on a body of course "9", once the body is in and its introduction began; none
    // (and a failure) otherwise.
    ModelPanel* OpenBody(const std::string& bodyId);
    engine::Camera* MainCamera();
    // Presses a function button of the screen ("planet_bt", "relative_bt") and steps a frame.
    void PressFunction(const std::string& button);
    // Steps until a log line holds `text` (bundles arrive from workers: bounded by the wall clock).
    bool AwaitLog(const std::string& text);
};

}  // namespace orvella::testing
