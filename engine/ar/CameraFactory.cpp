/*
 * Turns a camera choice into a camera source, and lays out the cards and the looping camera path
 * that the virtual camera films. The preferred choice and the video opener live in function-local
 * statics, so an opener has to be set before a source is made for a video file.
 */
#include "engine/ar/CameraFactory.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/ar/RecordedCameraSource.h"
#include "engine/ar/WebcamSource.h"

namespace engine::ar {

namespace {
CameraChoice& Preferred() {
    static CameraChoice choice;
    return choice;
}
VideoFileOpener& VideoOpener() {
    static VideoFileOpener opener;
    return opener;
}
}  // namespace

void SetVideoFileOpener(VideoFileOpener opener) { VideoOpener() = std::move(opener); }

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

VirtualCameraOptions DemoTableOptions(std::vector<VirtualCard> cards) {
    VirtualCameraOptions options;
    // Side by side with a hand's width between them.
    float x = 0.0f;
    // With widths 1.0 and 2.0 the cards get x = 0 and 1.6, and a third would get 4.2.
    for (auto& card : cards) {
        card.position = {x, 0.0f};
        x += card.width + 0.6f;
    }
    options.cards = std::move(cards);
    options.bLoopPath = true;
    // With no cards a single default shot stands in for the path, and front() below is never
    // called on an empty list.
    if (options.cards.empty()) {
        options.path = {VirtualShot{}};
        return options;
    }
    double time = 0.0;
    // Two shots a card, 3 seconds apart, then 1.5 seconds to reach the next: two cards give times
    // 0, 3, 4.5 and 7.5, and the closing shot comes at 9.
    for (const auto& card : options.cards) {
        options.path.push_back(ShotOfCard(card, 3.2f, 25.0f, time));
        options.path.push_back(ShotOfCard(card, 2.8f, 35.0f, time + 3.0, 15.0f));
        time += 4.5;
    }
    // Back to the first card, so the loop has no jump.
    options.path.push_back(ShotOfCard(options.cards.front(), 3.2f, 25.0f, time));
    return options;
}

std::unique_ptr<CameraSource> MakeCameraSource(const CameraChoice& choice,
                                               const std::vector<VirtualCard>& cards) {
    switch (choice.kind) {
        case CameraChoice::Kind::Webcam:
            return std::make_unique<WebcamSource>();
        case CameraChoice::Kind::Recorded: {
            std::error_code error;
            // The error_code overload does not throw: a path that cannot be examined counts as no
            // directory and goes to the opener. Without an opener, RecordedCameraSource gets every
            // path.
            if (VideoOpener() && !std::filesystem::is_directory(choice.path, error))
                return VideoOpener()(choice.path);
            return std::make_unique<RecordedCameraSource>(choice.path);
        }
        case CameraChoice::Kind::Virtual:
            return std::make_unique<VirtualCamera>(DemoTableOptions(cards));
        case CameraChoice::Kind::Auto:
            break;
    }
    // Auto counts the webcams at each call, so the outcome can differ between calls.
    if (WebcamSource::CountDevices() > 0) return std::make_unique<WebcamSource>();
    return std::make_unique<VirtualCamera>(DemoTableOptions(cards));
}

}  // namespace engine::ar
