// TourScriptCapture: the tour's screenshots, taken through the platform's real frame. A render
// pass that runs after every other (the 3D cameras, the UI) reads the screen back when a picture
// is asked for, so the file shows exactly what the frame drew.
//
// Relative paths are taken from `folder` (the working folder when it is empty); missing parent
// folders are made.
//
// Main thread only; lives while the render pipeline runs (removes its pass when gone).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderPipeline.h"

namespace orvella {

class TourScriptCapture {
public:
    explicit TourScriptCapture(std::filesystem::path folder);
    ~TourScriptCapture();
    TourScriptCapture(const TourScriptCapture&) = delete;
    TourScriptCapture& operator=(const TourScriptCapture&) = delete;

    // Writes the next frame drawn to `path`; `done` gets whether the file was written.
    void Request(const std::string& path, std::function<void(bool)> done);

private:
    struct Pending {
        std::filesystem::path file;
        std::function<void(bool)> done;
    };

    std::filesystem::path _folder;
    std::vector<Pending> _pending;
    engine::RenderPipeline::PassId _pass = 0;
};

}  // namespace orvella
