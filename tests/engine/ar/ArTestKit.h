// The demo's AR cards for the tracker's tests, drawn in process by the demo content generator
// (the same pictures content authors print), and a virtual camera filming them.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "engine/ar/desktop/VirtualCamera.h"

namespace engine::ar::testing {

// The cards of the demo entry "AnimalCards", in target list order: name, picture (RGB).
struct DemoCard {
    std::string name;
    cv::Mat rgb;
    float width = 2.5f;  // world units, as the demo's target list gives them
    float height = 1.66f;
};
const std::vector<DemoCard>& DemoCards();
// The first colouring page of the demo entry "Painting" (RGB).
cv::Mat DemoColouringPage();

// A card of random confetti in the demo cards' style (1024 × 680, RGB), one per seed: stand-ins
// for the cards of a large entry, or for prints that are not loaded.
cv::Mat ConfettiCard(int seed);

// A card of the virtual table showing demo card `index` at `position`.
VirtualCard TableCard(std::size_t index, glm::vec2 position = {0.0f, 0.0f}, float yaw = 0.0f);

// Options for a 640×480 virtual camera with the usual noise and blur and a fixed seed.
VirtualCameraOptions TableOptions(std::vector<VirtualCard> cards, std::vector<VirtualShot> path);

// Folder for pictures the tests leave for people to look at.
std::string ArtifactPath(const std::string& name);

}  // namespace engine::ar::testing
