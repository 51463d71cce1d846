// DesktopArCamera: the AR screens' camera on desktops — the `--camera` choice (a webcam, a
// folder of pictures, the virtual camera), the virtual camera filming the entry's own cards.
#pragma once

#include <memory>
#include <vector>

#include "engine/ar/CameraSource.h"

namespace engine::ar {
class ImageTargetNode;
}

namespace orvella {

std::unique_ptr<engine::ar::CameraSource> MakeDesktopArCamera(
    const std::vector<engine::ar::ImageTargetNode*>& targets);

// Makes it the AR screens' camera (ARTrackingManager::SetPlatformCameraMaker).
void UseDesktopArCamera();

}  // namespace orvella
