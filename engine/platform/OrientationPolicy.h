// OrientationPolicy: what the app asked of the screen's orientation (Screen::SetOrientation)
// and what that means for a desktop window, which has no sensor to turn it.
//
// - A fixed request (portrait, landscape left/right, upside down) turns the window: a window of
//   the other shape gets its width and height swapped, as a phone's picture turns when the app
//   locks it. Screen then reports the requested orientation.
// - AutoRotation lets the "device" turn: the user rotates the window (Ctrl+R on the desktop) and
//   Screen reports landscape left for a wide window and portrait for a tall one, as a phone does
//   when it turns freely.
//
// Pure logic; the desktop driver applies it.
#pragma once

#include "engine/core/Application.h"

namespace engine {

struct WindowShape {
    int width = 0;
    int height = 0;
    bool operator==(const WindowShape&) const = default;
};

class OrientationPolicy {
public:
    void Request(ScreenOrientation orientation) { _requested = orientation; }
    ScreenOrientation Requested() const { return _requested; }
    bool AllowsRotation() const;

    // The window shape the request needs, starting from `current`.
    WindowShape ShapeFor(WindowShape current) const;
    // What Screen should report for a window of `shape`.
    ScreenOrientation Reported(WindowShape shape) const;
    // The value for SDL's orientation hint (phones): the orientations the system may show.
    const char* SystemHint() const;

private:
    ScreenOrientation _requested = ScreenOrientation::AutoRotation;
};

}  // namespace engine
