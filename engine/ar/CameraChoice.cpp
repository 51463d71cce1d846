/*
 * Turns the text of a camera option into a CameraChoice and keeps one such choice for the whole
 * process. The setter and getter share a function-local static, so a reference handed out earlier
 * shows a later set.
 */
#include "engine/ar/CameraChoice.h"

#include <charconv>
#include <system_error>

namespace engine::ar {

namespace {
CameraChoice& Preferred() {
    static CameraChoice choice;
    return choice;
}
}  // namespace

void SetPreferredCamera(const CameraChoice& choice) { Preferred() = choice; }
const CameraChoice& PreferredCamera() { return Preferred(); }

bool ParseCameraChoice(const std::string& text, CameraChoice& choice) {
    choice = {};
    if (text.empty() || text == "auto") return true;
    if (text == "virtual") {
        choice.kind = CameraChoice::Kind::Virtual;
        return true;
    }
    if (text == "webcam" || text.rfind("webcam:", 0) == 0) {
        choice.kind = CameraChoice::Kind::Webcam;
        // A bare "webcam" or "webcam:" keeps device 0; "webcam:2" gives 2, while "webcam:2x" and
        // "webcam:-1" are refused.
        if (text.size() > 7) {
            const char* first = text.data() + 7;
            const char* last = text.data() + text.size();
            auto [end, error] = std::from_chars(first, last, choice.device);
            if (error != std::errc() || end != last || choice.device < 0) return false;
        }
        return true;
    }
    choice.kind = CameraChoice::Kind::Recorded;
    choice.path = text;
    return true;
}

}  // namespace engine::ar
