/*
 * Queues picture requests and serves them while a frame is drawn. Request stores a path and a
 * callback; the render pass added by the constructor later empties the queue, writes the files and
 * answers the callbacks. The pass works on this object's queue, so the destructor has to remove
 * it.
 */
#include "src/main/TourScriptCapture.h"

#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Screenshot.h"
#include "engine/render/Renderer.h"

namespace orvella {

TourScriptCapture::TourScriptCapture(std::filesystem::path folder) : _folder(std::move(folder)) {
    _pass = engine::RenderPipeline::AddPass(
        std::numeric_limits<int>::max(), [this](engine::Renderer& renderer) {
            if (_pending.empty()) {
                return;
            }
            // Taken out of the queue first, so a `done` that calls Request again queues for a
            // later frame and does not grow the list being walked.
            std::vector<Pending> due = std::move(_pending);
            _pending.clear();
            renderer.SetRenderTarget({});
            for (Pending& p : due) {
                std::error_code ec;
                if (p.file.has_parent_path()) {
                    std::filesystem::create_directories(p.file.parent_path(), ec);
                }
                // When the folder could not be made the capture is skipped, yet `done` still gets
                // its answer: false.
                const bool ok = !ec && engine::CaptureScreenshot(renderer, p.file.string());
                if (ec) {
                    engine::Log::Error("TOUR: cannot make the folder of {}: {}", p.file.string(),
                                       ec.message());
                }
                p.done(ok);
            }
        });
}

TourScriptCapture::~TourScriptCapture() { engine::RenderPipeline::RemovePass(_pass); }

void TourScriptCapture::Request(const std::string& path, std::function<void(bool)> done) {
    std::filesystem::path file(path);
    if (file.is_relative() && !_folder.empty()) {
        file = _folder / file;
    }
    _pending.push_back({std::move(file), std::move(done)});
}

}  // namespace orvella
