/*
 * Turns a camera choice into a source that is not opened yet, and lays out the demo table for the
 * virtual one. A Recorded choice that is no folder goes to the opener set through
 * SetVideoFileOpener, when there is one.
 */
#include "engine/ar/desktop/CameraFactory.h"

#include <filesystem>
#include <system_error>

#include "engine/ar/RecordedCameraSource.h"
#include "engine/ar/desktop/WebcamSource.h"

namespace engine::ar {

namespace {
// Built at the first call, so an opener can be set even during static initialisation.
VideoFileOpener& VideoOpener() {
    static VideoFileOpener opener;
    return opener;
}
}  // namespace

void SetVideoFileOpener(VideoFileOpener opener) { VideoOpener() = std::move(opener); }

VirtualCameraOptions DemoTableOptions(std::vector<VirtualCard> cards) {
    VirtualCameraOptions options;
    // Side by side with a hand's width between them.
    float x = 0.0f;
    for (auto& card : cards) {
        card.position = {x, 0.0f};
        // Two cards of width 1 get centres at 0 and 1.6, which leaves 0.6 between them.
        x += card.width + 0.6f;
    }
    options.cards = std::move(cards);
    options.bLoopPath = true;
    if (options.cards.empty()) {
        options.path = {VirtualShot{}};
        return options;
    }
    double time = 0.0;
    for (const auto& card : options.cards) {
        options.path.push_back(ShotOfCard(card, 3.2f, 25.0f, time));
        options.path.push_back(ShotOfCard(card, 2.8f, 35.0f, time + 3.0, 15.0f));
        // Each card gets 3 s of sweep and 1.5 s of glide to the next: two cards are shot at 0, 3,
        // 4.5 and 7.5 s, and the loop closes at 9 s.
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
            if (VideoOpener() && !std::filesystem::is_directory(choice.path, error))
                return VideoOpener()(choice.path);
            return std::make_unique<RecordedCameraSource>(choice.path);
        }
        case CameraChoice::Kind::Virtual:
            return std::make_unique<VirtualCamera>(DemoTableOptions(cards));
        case CameraChoice::Kind::Auto:
            break;
    }
    if (WebcamSource::CountDevices() > 0) return std::make_unique<WebcamSource>();
    return std::make_unique<VirtualCamera>(DemoTableOptions(cards));
}

}  // namespace engine::ar
