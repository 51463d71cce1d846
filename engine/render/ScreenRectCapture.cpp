/*
 * Queues rectangle requests and serves them from one pass registered at the highest possible
 * order, which reads the pixels back from the screen target.
 */
#include "engine/render/ScreenRectCapture.h"

#include <limits>

#include "engine/render/Renderer.h"

namespace engine {

ScreenRectCapture::ScreenRectCapture() {
    _pass = RenderPipeline::AddPass(std::numeric_limits<int>::max(), [this](Renderer& renderer) {
        if (_pending.empty()) {
            return;
        }
        // Emptied before the callbacks run, so a request made inside one waits for the next frame.
        std::vector<Waiting> due = std::move(_pending);
        _pending.clear();
        renderer.SetRenderTarget({});
        for (Waiting& p : due) {
            p.done(renderer.ReadPixels(p.rect));
        }
    });
}

ScreenRectCapture::~ScreenRectCapture() { RenderPipeline::RemovePass(_pass); }

void ScreenRectCapture::Request(IntRect rect, Done done) {
    _pending.push_back({rect, std::move(done)});
}

}  // namespace engine
