/*
 * Takes one AR entry from its intro to the model screen. Init wires the download button before any
 * entry is known; SetClickARId then fills in the entry and shows either "download" or "enter".
 * Both routes meet in enterAR, which a finished download calls itself, and the controller's
 * callback there ends in Back. _isDownloading and _bEnter keep the steps from running twice, and
 * Back reads both to decide what to stop and which window follows.
 */
#include "src/ar/ARIntroPanel.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/ar/ARCoursePanel.h"
#include "src/ar/ArDownload.h"
#include "src/content/ConfigManager.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

ARIntroPanel::ARIntroPanel() : _atlas(ARCoursePanel::ATLAS_BUNDLE) {}

// A copy is a window not yet opened.
ARIntroPanel::ARIntroPanel(const ARIntroPanel& other)
    : Window(other), _atlas(ARCoursePanel::ATLAS_BUNDLE) {}

void ARIntroPanel::Init() {
    Window::Init();
    engine::SceneObject& root = GetSceneObject();
    _progressBar.Bind(root);
    engine::Ref<ARIntroPanel> self(this);
    if (engine::SceneObject* download = root.Find(DOWNLOAD_PATH)) {
        // The listener looks up _clickArId at touch time, because Init runs before SetClickARId
        // has stored an entry.
        MyUtils::AddButtonListener(*download, [self] {
            if (ARIntroPanel* p = self.Get()) p->Download(p->_clickArId);
        });
    }
}

void ARIntroPanel::SetClickARId(const std::string& arId) {
    _clickArId = arId;
    auto info = ConfigManager::Instance().GetARInfoById(arId);
    // An id without a table row gives an empty name, so the title is blanked rather than left
    // showing the previous entry.
    const std::string chinese = info ? info->Chinese : std::string();
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::CLICK_PLAY_AR_INTRO, chinese);
    engine::SceneObject& root = GetSceneObject();
    if (engine::SceneObject* title = root.Find(TITLE_PATH)) {
        if (auto* text = title->GetComponent<engine::Text>()) text->SetText(chinese);
    }
    // The entry's card picture; the grid that opened this window loaded the atlas already.
    _atlas.Request([this](const std::shared_ptr<engine::AssetBundle>& b) { showPicture(b); });
    engine::Ref<ARIntroPanel> self(this);
    // DebugMode counts as "on device", so "enter" is offered without looking for a package.
    const bool onDevice = GameManager::Instance().DebugMode || IsArPackageOnDevice(arId);
    engine::SceneObject* download = root.Find(DOWNLOAD_PATH);
    engine::SceneObject* enter = root.Find(ENTER_PATH);
    if (download != nullptr) download->SetActive(!onDevice);
    if (enter != nullptr) {
        enter->SetActive(onDevice);
        if (onDevice) {
            // The old listener goes first: a second call for another entry would otherwise stack
            // listeners on the same button.
            MyUtils::RemoveButtonListener(*enter);
            MyUtils::AddButtonListener(*enter, [self] {
                if (ARIntroPanel* p = self.Get()) p->enterAR();
            });
        }
    }
}

void ARIntroPanel::showPicture(const std::shared_ptr<engine::AssetBundle>& atlas) {
    if (!atlas) {
        return;
    }
    engine::SceneObject* picture = GetSceneObject().Find(PICTURE_PATH);
    auto* image = picture != nullptr ? picture->GetComponent<engine::Image>() : nullptr;
    if (image == nullptr) {
        return;
    }
    // Card pictures are stored under the entry's id; without a matching sprite the image keeps
    // what it shows.
    if (auto sprite = atlas->LoadAsset<engine::Sprite>(_clickArId)) {
        image->sprite = sprite.Lock();
        image->SetVerticesDirty();
    }
}

void ARIntroPanel::Download(const std::string& arId) {
    if (arId.empty()) {
        engine::Log::Warn("AR: 输入的AR ID为空！！！");
        return;
    }
    if (_isDownloading || _bEnter) {
        return;  // a second touch while the first download runs
    }
    if (GameManager::Instance().DebugMode) {
        enterAR();
        return;
    }
    auto info = ConfigManager::Instance().GetARInfoById(arId);
    if (!info) {
        engine::Log::Warn("AR: entry {} is not in the AR table", arId);
        return;
    }
    // Hidden before the download starts, so the button cannot be touched while the bar runs.
    if (engine::SceneObject* download = GetSceneObject().Find(DOWNLOAD_PATH)) {
        download->SetActive(false);
    }
    engine::Ref<ARIntroPanel> self(this);
    const std::string chinese = info->Chinese;
    _isDownloading = StartArDownload(
        *info,
        [self, chinese](bool ok) {
            ARIntroPanel* p = self.Get();
            // The window may be gone or closed by the time the download ends; entering AR from
            // here would then open a screen nobody asked for.
            if (p == nullptr || p->IsClosed()) return;
            p->_isDownloading = false;
            if (!ok) {
                Toast::Show(ArDownloadFailedToast(chinese));
                return;
            }
            p->enterAR();
        },
        [self](int percent) {
            if (ARIntroPanel* p = self.Get()) p->goProgress(percent, true);
        });
    // A false result means the download never started, so the failure toast is shown here instead
    // of by the callback.
    if (!_isDownloading) {
        Toast::Show(ArDownloadFailedToast(chinese));
    }
}

void ARIntroPanel::enterAR() {
    if (_bEnter) {
        return;
    }
    _bEnter = true;
    engine::Ref<ARIntroPanel> self(this);
    GameManager::Instance().GoARModelPanel(_clickArId, [self] {
        if (ARIntroPanel* p = self.Get()) p->Back();
    });
}

// Serves both ways out: the user leaving, and the callback of enterAR. IsClosed makes a second
// call do nothing. A running download is stopped first, and the grid is shown before this window
// closes.
void ARIntroPanel::Back() {
    if (IsClosed()) {
        return;
    }
    if (_isDownloading) {
        StopArDownload();
        _isDownloading = false;
    }
    _atlas.Reset();
    // Back to the grid unless the AR screen took over: an entry that never opened (its tables
    // missing) must not leave the child on an empty screen.
    if (!_bEnter || GameManager::Instance().GetARModelPanel() == nullptr) {
        WindowManager::Instance().Show<ARCoursePanel>();
    }
    Window::Back();
}

}  // namespace orvella
