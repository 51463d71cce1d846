// ScreenRectCapture: pictures of screen rectangles as the frame drew them. A request is served at
// the end of the next frame drawn — by a render pass after every other (the 3D cameras, the UI) —
// so the picture holds exactly what the screen shows, overlays included.
//
// Rectangles are in screen pixels with the origin at the bottom left (the UI's screen points);
// the part outside the screen is cut off, and a rectangle wholly outside gives an empty picture.
// Pictures are Rgba8, rows top to bottom.
//
// Main thread only. A request still waiting when the capture is destroyed is dropped (its
// callback never runs).
#pragma once

#include <functional>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class ScreenRectCapture {
public:
    using Done = std::function<void(TexturePtr picture)>;

    ScreenRectCapture();
    ~ScreenRectCapture();
    ScreenRectCapture(const ScreenRectCapture&) = delete;
    ScreenRectCapture& operator=(const ScreenRectCapture&) = delete;

    void Request(IntRect rect, Done done);
    size_t PendingCount() const { return _pending.size(); }

private:
    struct Waiting {
        IntRect rect;
        Done done;
    };
    std::vector<Waiting> _pending;
    RenderPipeline::PassId _pass = 0;
};

}  // namespace engine
