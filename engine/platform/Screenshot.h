// Screenshots: the `--screenshot FILE --after SECONDS` option of the app and of test runs, and
// a one-call capture for test code.
//
// The picture is the screen after every render pass of the frame in which the real time since
// start first reached SECONDS (default 0: the first frame), read back before the buffer swap
// and written as PNG or JPEG by the file's extension. With quitAfter (the default for the
// option) the app quits once the file is written, so scripts can wait for it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/Renderer.h"

namespace engine {

struct ScreenshotRequest {
    std::string path;
    double afterSeconds = 0.0;
    bool quitAfter = true;
};

// Reads "--screenshot FILE" / "--screenshot=FILE" and "--after SECONDS" / "--after=SECONDS"
// from the arguments (others are left alone). No --screenshot: nullopt with no error. A missing
// file, a bad or negative number, or --after without --screenshot: nullopt and *error is set.
std::optional<ScreenshotRequest> ParseScreenshotOption(std::span<const std::string_view> args,
                                                       std::string* error);

// Reads the whole current target (the screen unless a target is bound) and saves it.
bool CaptureScreenshot(Renderer& renderer, const std::string& path);

class ScreenshotScheduler {
public:
    explicit ScreenshotScheduler(ScreenshotRequest request) : _request(std::move(request)) {}

    // After a frame's passes: takes the picture when it is due. Answers true in the frame it
    // was taken (whether or not the file could be written; see Succeeded()).
    bool OnFrameRendered(Renderer& renderer, double secondsSinceStart);

    bool Taken() const { return _taken; }
    bool Succeeded() const { return _succeeded; }
    const ScreenshotRequest& Request() const { return _request; }

private:
    ScreenshotRequest _request;
    bool _taken = false;
    bool _succeeded = false;
};

}  // namespace engine
