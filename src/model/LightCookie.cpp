/*
 * Picks the light's cookie texture from the running clock rather than from a counter, so a slow
 * frame skips pictures instead of delaying the cycle.
 */
#include "src/model/LightCookie.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Light.h"

namespace orvella {

// At 2.5 s with 10 frames per second and 8 textures: floor(25) = 25, and 25 mod 8 shows texture 1.
int LightCookie::FrameAt(double seconds, int framesPerSec, std::size_t count) {
    if (count == 0) return -1;
    const double frame = std::floor(seconds * static_cast<double>(std::max(framesPerSec, 0)));
    // Time only grows, but a content value must not make a negative index.
    const auto whole = static_cast<long long>(std::max(frame, 0.0));
    return static_cast<int>(whole % static_cast<long long>(count));
}

void LightCookie::Start() { _light = GetSceneObject().GetComponent<engine::Light>(); }

void LightCookie::Update() {
    engine::Light* light = _light.Get();
    const int i = FrameAt(GetTime().TimeSinceStartPrecise(), FramesPerSec, TextureList.size());
    if (light == nullptr || i < 0) return;
    light->cookie = TextureList[static_cast<std::size_t>(i)];
}

}  // namespace orvella
