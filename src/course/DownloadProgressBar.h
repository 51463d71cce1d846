// The download bar of the course browser, the test selection and the AR windows: "progress"
// (hidden until the first report; under another path in the course browser), its background
// "<bar>/bg" (whose width is the bar's length) and fill "<bar>/bg/go". The first report
// shows the bar, gives the remote's focus back to the window's default target and, when asked,
// says "downloading"; every report sets the fill to (length − 5) / 100 × max(percent, 1).
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

namespace orvella {

class DownloadProgressBar {
public:
    static constexpr const char* PATH = "progress";
    static constexpr const char* DOWNLOADING_SOUND = "sounds/menu/downloading";

    // Reads the parts of the bar at `barPath` under the window's root (missing parts make the bar
    // draw nothing).
    void Bind(engine::SceneObject& windowRoot, const std::string& barPath = PATH);
    void Report(int percent, bool playAudio);

    bool IsShown() const;
    float FillWidth() const;
    int Length() const { return _length; }

private:
    int _length = 0;
    engine::Ref<engine::SceneObject> _bar;
    engine::Ref<engine::RectTransform> _go;
};

}  // namespace orvella
