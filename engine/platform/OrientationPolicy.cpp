/*
 * Derives the window shape, the reported orientation and SDL's hint text from the stored request.
 * The results depend on that request and the shape passed in, so a caller applies ShapeFor first
 * and then asks Reported about the shape the window really got. A system may refuse a resize, and
 * Reported then follows the window rather than the request.
 */
#include "engine/platform/OrientationPolicy.h"

namespace engine {

namespace {

bool IsPortrait(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}  // namespace

// True for AutoRotation and also for Unknown, since neither fixes a shape.
bool OrientationPolicy::AllowsRotation() const {
    return !IsPortrait(_requested) && !IsLandscape(_requested);
}

WindowShape OrientationPolicy::ShapeFor(WindowShape current) const {
    const bool tall = current.height > current.width;
    const bool wide = current.width > current.height;
    // A portrait request turns 1280x720 into 720x1280. A square is neither tall nor wide and stays
    // as it is.
    if ((IsPortrait(_requested) && wide) || (IsLandscape(_requested) && tall)) {
        return {current.height, current.width};
    }
    return current;
}

ScreenOrientation OrientationPolicy::Reported(WindowShape shape) const {
    const bool tall = shape.height > shape.width;
    // A fixed request is reported once the window has its shape (a square fits either).
    if ((IsPortrait(_requested) && shape.width <= shape.height) ||
        (IsLandscape(_requested) && shape.width >= shape.height)) {
        return _requested;
    }
    // Reached with no fixed request, or while the window still has the other shape: 1280x720 under
    // Portrait reports LandscapeLeft. A square without a fixed request counts as landscape.
    return tall ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

const char* OrientationPolicy::SystemHint() const {
    switch (_requested) {
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
        case ScreenOrientation::AutoRotation:
        case ScreenOrientation::Unknown:
            break;
    }
    return "LandscapeLeft LandscapeRight Portrait PortraitUpsideDown";
}

}  // namespace engine
