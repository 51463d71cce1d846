/*
 * Reads the screenshot options from the command line and saves the rendered picture once, when its
 * time has come. ParseScreenshotOption first collects both options in whatever order they appear
 * and checks them afterwards. The scheduler is then called after each frame's passes, and in the
 * frame that is due it unbinds the render target and hands over to CaptureScreenshot.
 */
#include "engine/platform/Screenshot.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/detail/CommandLine.h"
#include "engine/render/ImageEncoding.h"

namespace engine {

std::optional<ScreenshotRequest> ParseScreenshotOption(std::span<const std::string_view> args,
                                                       std::string* error) {
    std::optional<std::string_view> file;
    std::optional<std::string_view> after;
    bool sawScreenshot = false, sawAfter = false;
    auto fail = [&](std::string message) -> std::optional<ScreenshotRequest> {
        if (error != nullptr) {
            *error = std::move(message);
        }
        return std::nullopt;
    };
    if (error != nullptr) {
        error->clear();
    }
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string_view> value;
        if (detail::TakeOption(args, i, "--screenshot", value)) {
            sawScreenshot = true;
            // A repeated option overwrites the earlier value, so the last one counts.
            file = value;
        } else if (detail::TakeOption(args, i, "--after", value)) {
            sawAfter = true;
            after = value;
        }
    }
    if (!sawScreenshot) {
        return sawAfter ? fail("--after needs --screenshot FILE") : std::nullopt;
    }
    // A value that starts with "--" is taken for another option; a file really named so can be
    // given as "./--name".
    if (!file || file->empty() || file->starts_with("--")) {
        return fail("--screenshot needs a file name");
    }
    ScreenshotRequest request;
    request.path = std::string(*file);
    if (sawAfter) {
        double seconds = -1.0;
        const char* begin = after ? after->data() : nullptr;
        const char* end = after ? after->data() + after->size() : nullptr;
        const auto result = after ? std::from_chars(begin, end, seconds) : std::from_chars_result{};
        // The number must use up the whole text, so "2.5" passes and "2s" does not. from_chars
        // also accepts "inf" and "nan", which the finite check turns away.
        if (!after || result.ec != std::errc() || result.ptr != end || !std::isfinite(seconds) ||
            seconds < 0.0) {
            return fail("--after needs a number of seconds (0 or more)");
        }
        request.afterSeconds = seconds;
    }
    return request;
}

bool CaptureScreenshot(Renderer& renderer, const std::string& path) {
    const IntRect viewport = renderer.Viewport();
    // The rectangle starts at the target's corner, not the viewport's: a viewport of 800x600 at x
    // = 100, y = 0 reads 900x600.
    const TexturePtr image =
        renderer.ReadPixels({0, 0, viewport.x + viewport.width, viewport.y + viewport.height});
    if (image->Empty()) {
        Log::Error("PLATFORM: nothing to capture for {}", path);
        return false;
    }
    if (!SaveImage(*image, path)) {
        return false;
    }
    Log::Info("PLATFORM: screenshot {}x{} saved to {}", image->Width(), image->Height(), path);
    return true;
}

bool ScreenshotScheduler::OnFrameRendered(Renderer& renderer, double secondsSinceStart) {
    // The small tolerance absorbs rounding in the clock: 1.9999999999 seconds already counts as 2.
    if (_taken || secondsSinceStart + 1e-9 < _request.afterSeconds) {
        return false;
    }
    // Set before the capture, so a failed write is not tried again in every later frame.
    _taken = true;
    // A pass may have left a texture bound; the capture reads the current target, so the screen is
    // bound first.
    renderer.SetRenderTarget({});
    _succeeded = CaptureScreenshot(renderer, _request.path);
    return true;
}

}  // namespace engine
