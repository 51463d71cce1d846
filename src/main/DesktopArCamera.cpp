/*
 * Turns the AR targets into virtual cards with pictures loaded from disk, and registers that maker
 * with the tracking manager.
 */
#include "src/main/DesktopArCamera.h"

#include <filesystem>
#include <system_error>

#include "engine/ar/ImageTargetNode.h"
#include "engine/ar/desktop/CameraFactory.h"
#include "engine/assets/ImageDecode.h"
#include "src/ar/ARTrackingManager.h"

namespace orvella {

std::unique_ptr<engine::ar::CameraSource> MakeDesktopArCamera(
    const std::vector<engine::ar::ImageTargetNode*>& targets) {
    std::vector<engine::ar::VirtualCard> cards;
    for (const engine::ar::ImageTargetNode* node : targets) {
        engine::ar::VirtualCard card;
        card.name = node->targetName;
        // A colouring page comes with a coloured-in copy beside it: that is what a child holds up.
        const std::filesystem::path page(node->picturePath);
        // For "pages/cat.png" this gives "pages/coloured/cat.png".
        const std::filesystem::path coloured = page.parent_path() / "coloured" / page.filename();
        // With an error code, exists reports a failed lookup as false instead of throwing, and the
        // plain page is used.
        std::error_code error;
        card.picture = engine::LoadImageFile(
            std::filesystem::exists(coloured, error) ? coloured.string() : node->picturePath);
        card.width = node->width;
        card.height = node->height;
        // A target whose picture cannot be loaded is left out, so there may be fewer cards than
        // targets.
        if (card.picture) cards.push_back(std::move(card));
    }
    return engine::ar::MakeCameraSource(engine::ar::PreferredCamera(), cards);
}

void UseDesktopArCamera() { ARTrackingManager::SetPlatformCameraMaker(MakeDesktopArCamera); }

}  // namespace orvella
