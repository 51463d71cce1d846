/*
 * Shows download progress by resizing a fill inside a bar that stays untouched until the first
 * report. Bind must run first, as it finds the parts and measures the background; Report does
 * nothing without a bar.
 */
#include "src/course/DownloadProgressBar.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "src/app/AudioManager.h"
#include "src/app/RemoteController.h"
#include "src/course/CourseChoice.h"

namespace orvella {

void DownloadProgressBar::Bind(engine::SceneObject& windowRoot, const std::string& barPath) {
    _bar = windowRoot.Find(barPath);
    if (engine::SceneObject* go = windowRoot.Find(barPath + "/bg/go")) {
        _go = engine::AsRectTransform(go->GetTransform());
    }
    if (engine::SceneObject* bg = windowRoot.Find(barPath + "/bg")) {
        if (auto* rt = engine::AsRectTransform(bg->GetTransform())) {
            // Measured once, here, so a later change of the background's width is not followed.
            // The fraction is dropped: 300.7 becomes 300.
            _length = static_cast<int>(rt->Rect().width);
        }
    }
}

void DownloadProgressBar::Report(int percent, bool playAudio) {
    engine::SceneObject* bar = _bar.Get();
    if (bar == nullptr) {
        return;
    }
    // The bar's own active state tells the first report from later ones, so the focus reset and
    // the sound are not repeated while it is shown.
    if (!bar->ActiveSelf()) {
        RemoteController::Instance().ResetFirstTarget();
        bar->SetActive(true);
        if (playAudio) AudioManager::Instance().PlaySound(DOWNLOADING_SOUND);
    }
    if (engine::RectTransform* go = _go.Get()) {
        go->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                      ProgressFillWidth(static_cast<float>(_length), percent));
    }
}

bool DownloadProgressBar::IsShown() const {
    const engine::SceneObject* bar = _bar.Get();
    return bar != nullptr && bar->ActiveSelf();
}

float DownloadProgressBar::FillWidth() const {
    const engine::RectTransform* go = _go.Get();
    return go != nullptr ? go->Rect().width : 0.0f;
}

}  // namespace orvella
