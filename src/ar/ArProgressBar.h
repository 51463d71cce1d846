// The download bar of the AR windows: "progress" (hidden until the first report), its background
// "progress/bg" (whose width is the bar's length) and fill "progress/bg/go". The first report
// shows the bar, gives the remote's focus back to the window's default target and, when asked,
// says "downloading"; every report sets the fill to (length − 5) / 100 × max(percent, 1).
//
// Main thread only.
#pragma once

#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

namespace orvella {

class ArProgressBar {
public:
    static constexpr const char* PATH = "progress";
    static constexpr const char* BG_PATH = "progress/bg";
    static constexpr const char* GO_PATH = "progress/bg/go";
    static constexpr const char* DOWNLOADING_SOUND = "sounds/menu/downloading";

    // Reads the parts under the window's root (missing parts make the bar draw nothing).
    void Bind(engine::SceneObject& windowRoot);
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
