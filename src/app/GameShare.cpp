/*
 * Hands pictures and links to the platform's share service and reports the outcome in a toast. PNG
 * bytes are first saved as a local file and then follow the same path as a picture already on
 * disk. Both kinds of share end in onResult, which receives the success text to show. The
 * component sits on GameManager's scene object and is added there on first use.
 */
#include "src/app/GameShare.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/ShareService.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/Toast.h"

namespace orvella {

GameShare* GameShare::Instance() {
    engine::SceneObject& owner = GameManager::Instance().GetSceneObject();
    GameShare* share = owner.GetComponent<GameShare>();
    return share != nullptr ? share : owner.AddComponent<GameShare>();
}

void GameShare::SaveImgAndShare(std::span<const std::uint8_t> png) {
    // When saving yields no path, nothing is shared.
    if (auto path = MyUtils::SavePhotoToLocal(png, ".png")) {
        ShareImg(*path);
    }
}

void GameShare::ShareImg(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // A platform without a share service is answered like a failed share.
    if (_service == nullptr) {
        engine::Log::Warn("SHARE: no sharing on this platform");
        Toast::Show(FAILED_TOAST);
        return;
    }
    engine::Ref<GameShare> self(this);
    // The result may arrive after this component is destroyed, so the callback holds a Ref and
    // drops the result if it is empty.
    _service->SharePicture(path, {TITLE, PICTURE_TEXT}, [self](const engine::ShareResult& r) {
        if (GameShare* s = self.Get()) s->onResult(r, SHARED_PICTURE_TOAST);
    });
}

void GameShare::ShareAppUrl(const std::string& url) {
    if (url.empty()) {
        return;
    }
    if (_service == nullptr) {
        engine::Log::Warn("SHARE: no sharing on this platform");
        Toast::Show(FAILED_TOAST);
        return;
    }
    engine::Ref<GameShare> self(this);
    _service->ShareLink(url, ShareIconUrl, {TITLE, PAGE_TEXT},
                        [self](const engine::ShareResult& r) {
                            if (GameShare* s = self.Get()) s->onResult(r, SHARED_LINK_TOAST);
                        });
}

void GameShare::onResult(const engine::ShareResult& result, const char* sharedToast) {
    using Status = engine::ShareResult::Status;
    switch (result.status) {
        case Status::Shared:
            engine::Log::Info("SHARE: share successfully - share result :{}", result.detail);
            // Without confirm, a successful share is only logged.
            if (result.confirm) {
                Toast::Show(sharedToast);
            }
            break;
        case Status::Failed:
            engine::Log::Warn("SHARE: fail! throwable stack = ; error msg = {}", result.detail);
            Toast::Show(FAILED_TOAST);
            break;
        // Cancelling shows no toast, unlike a failure.
        case Status::Cancelled:
            engine::Log::Info("SHARE: cancel !");
            break;
    }
}

}  // namespace orvella
