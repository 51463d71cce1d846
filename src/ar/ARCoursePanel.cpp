/*
 * Lists the user's AR entries as cards and leads a touched card to its intro window. Init requests
 * the picture atlas, and the list is built once that arrives. A touch first plays the entry's
 * name; when the clip ends, enterAr either opens the intro at once or first updates a package
 * already on the device. The touch, clip-end and download callbacks hold a Ref, because the panel
 * can be closed and destroyed before they run. _bEnter tells Back() whether the panel is left
 * towards an entry or should fall back to the main menu.
 */
#include "src/ar/ARCoursePanel.h"

#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/ar/ARIntroPanel.h"
#include "src/ar/ArDownload.h"
#include "src/content/ConfigManager.h"
#include "src/course/CenterOnItem.h"
#include "src/course/PackageSizeMark.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

namespace {

std::string entryName(const std::string& arId) {
    auto info = ConfigManager::Instance().GetARInfoById(arId);
    return info ? info->Chinese : std::string();
}

}  // namespace

// A copy is a window not yet opened: it keeps the template's settings only.
ARCoursePanel::ARCoursePanel(const ARCoursePanel& other) : Window(other) {}

void ARCoursePanel::Init() {
    Window::Init();
    // Both bundles are named here so that the base's Back() releases them, although the sound
    // bundle is not requested until a card is touched.
    LoadAbList = std::vector<std::string>{ATLAS_BUNDLE, SOUND_BUNDLE};
    engine::SceneObject& root = GetSceneObject();
    _grid = root.Find(GRID_PATH);
    if (engine::SceneObject* grid = _grid.Get();
        grid != nullptr && !GameManager::Instance().RemoteControl) {
        // Room under the title and the back button for touch; the remote's focus frame needs none.
        if (auto* layout = grid->GetComponent<engine::GridLayoutGroup>()) {
            layout->padding.top = GRID_TOP_INSET;
        }
    }
    _progressBar.Bind(root);

    // _grid has to be found before this request, since its callback builds the cards under it.
    _atlas.Request([this](const std::shared_ptr<engine::AssetBundle>& b) { onAtlasLoaded(b); });
    AudioManager::Instance().PlayBgSound(BG_SOUND);
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::OPEN_SELECT_AR_PANEL, "");
}

void ARCoursePanel::onAtlasLoaded(const std::shared_ptr<engine::AssetBundle>& bundle) {
    if (!bundle) {
        // Without pictures there is nothing to list: back rather than an empty grid.
        Toast::Show("资源不存在！");
        // With _bEnter unset, this also brings up the main menu when the panel is the only open
        // window.
        Back();
        return;
    }
    initList();
}

void ARCoursePanel::initList() {
    engine::SceneObject* grid = _grid.Get();
    engine::SceneObject* tpl = grid != nullptr ? grid->Find(CARD_TEMPLATE) : nullptr;
    const std::shared_ptr<engine::AssetBundle>& atlas = _atlas.Bundle();
    if (tpl == nullptr || !atlas) {
        engine::Log::Error("AR: ARCoursePanel template has no card at {}/{}", GRID_PATH,
                           CARD_TEMPLATE);
        return;
    }
    // The template stays in the grid as a hidden child; each copy is switched on separately below.
    tpl->SetActive(false);
    UserInfoManager* user = UserInfoManager::Instance();
    if (user == nullptr) {
        return;
    }
    engine::Scene& scene = *GetScene();
    engine::Ref<ARCoursePanel> self(this);
    for (const CatalogAR& entry : user->GetUserARList()) {
        auto sprite = atlas->LoadAsset<engine::Sprite>(entry.Id);
        // The entry's id is also its sprite name in the atlas; an entry without a picture gets no
        // card.
        if (!sprite) {
            continue;
        }
        engine::SceneObject* card = scene.Instantiate(*tpl, grid);
        // Card() and ListedEntries() identify cards by this name, so it must stay the bare entry
        // id.
        card->SetName(entry.Id);
        card->SetActive(true);
        if (engine::SceneObject* picture = card->Find("bg/Image")) {
            if (auto* image = picture->GetComponent<engine::Image>()) {
                image->sprite = sprite.Lock();
                image->SetVerticesDirty();
            }
        }
        if (engine::SceneObject* name = card->Find("bg/text_bg/Text")) {
            if (auto* text = name->GetComponent<engine::Text>()) text->SetText(entry.Chinese);
        }
        showDownloadMark(*card, entry.Id);
        // The listeners run long after this loop, so they take their own copy of the id.
        const std::string id = entry.Id;
        for (const char* part : {"bg/Image", "bg/text_bg/bg"}) {
            if (engine::SceneObject* button = card->Find(part)) {
                MyUtils::AddButtonListener(*button, [self, id] {
                    if (ARCoursePanel* p = self.Get()) p->onCardTouched(id);
                });
            }
        }
    }
    // Returns the list to the entry chosen last time. If that entry has no card now, Card() gives
    // nullptr and the list keeps its position.
    if (!user->SelectedARCourseId.empty()) {
        engine::SceneObject* scroll = GetSceneObject().Find(SCROLL_PATH);
        auto* center = scroll != nullptr ? scroll->GetComponent<CenterOnItem>() : nullptr;
        engine::SceneObject* last = Card(user->SelectedARCourseId);
        if (center != nullptr && last != nullptr) center->Center(last->Find("bg/Image"));
    }
}

void ARCoursePanel::showDownloadMark(engine::SceneObject& card, const std::string& arId) {
    engine::SceneObject* mark = card.Find(DOWNLOAD_MARK);
    if (mark == nullptr) {
        return;
    }
    // Entries in the debug content come with the app: nothing to download.
    auto info = ConfigManager::Instance().GetARInfoById(arId);
    // The test for info comes first and also guards the *info below. An entry that is in the
    // table, with debug mode off and no package on the device, gets the mark and its size; if any
    // of the three fails, the mark is hidden.
    const bool toDownload =
        info && !GameManager::Instance().DebugMode && !IsArPackageOnDevice(arId);
    mark->SetActive(toDownload);
    if (toDownload) {
        ShowPackageSize(*mark, ArPackageFolder(*info));
    }
}

std::vector<std::string> ARCoursePanel::ListedEntries() const {
    std::vector<std::string> ids;
    if (engine::SceneObject* grid = _grid.Get()) {
        for (engine::SceneObject* child : grid->Children()) {
            // Reads the cards actually built, so entries skipped for lack of a picture are absent.
            if (child->ActiveSelf() && child->Name() != CARD_TEMPLATE) ids.push_back(child->Name());
        }
    }
    return ids;
}

engine::SceneObject* ARCoursePanel::Card(const std::string& arId) const {
    engine::SceneObject* grid = _grid.Get();
    if (grid == nullptr) {
        return nullptr;
    }
    for (engine::SceneObject* child : grid->Children()) {
        if (child->Name() == arId && child->ActiveSelf()) return child;
    }
    return nullptr;
}

void ARCoursePanel::onCardTouched(const std::string& arId) {
    engine::Ref<ARCoursePanel> self(this);
    playSelectARCourseSounds(arId, [self, arId] {
        // The name clip takes time to play, and the window may have been closed meanwhile.
        if (ARCoursePanel* p = self.Get(); p != nullptr && !p->IsClosed()) p->enterAr(arId);
    });
}

void ARCoursePanel::playSelectARCourseSounds(const std::string& arId,
                                             std::function<void()> finished) {
    // A touch during a reading is dropped: finished is not called, so the second card is not
    // entered afterwards either.
    if (_bNameReading) {
        return;
    }
    AudioManager& audio = AudioManager::Instance();
    // The touch is likewise dropped while the "downloading" sound plays, so that sound is not cut
    // off by a name.
    if (audio.IsSoundPlaying() && audio.GetSoundName() == "downloading") {
        _bNameReading = false;
        return;
    }
    // Set before the request rather than at playback, so touches made while the bundle loads are
    // ignored too.
    _bNameReading = true;
    _sounds.Request([this, arId, finished = std::move(finished)](
                        const std::shared_ptr<engine::AssetBundle>& sounds) {
        AudioManager& a = AudioManager::Instance();
        a.RemoveAudioTimeListener();
        engine::AudioClipPtr clip;
        if (sounds) {
            if (auto c = sounds->LoadAsset<const engine::AudioClip>(arId)) clip = c.Lock();
        }
        engine::Ref<ARCoursePanel> self(this);
        auto ended = [self, finished] {
            // Cleared before finished runs, because finished can lead through enterAr and
            // openIntro to this panel's Back().
            if (ARCoursePanel* q = self.Get()) q->_bNameReading = false;
            if (finished) finished();
        };
        if (!clip) {
            ended();  // no name clip: a reading that ended at once
            return;
        }
        a.PlaySound(clip, ended);
    });
}

void ARCoursePanel::enterAr(const std::string& arId) {
    auto info = ConfigManager::Instance().GetARInfoById(arId);
    if (!info) {
        engine::Log::Warn("AR: entry {} is not in the AR table", arId);
        return;
    }
    // While entry A updates, touching B plays B's name, then shows a toast naming A and stops
    // here. SelectedARCourseId is set further down, so it still holds A.
    if (_isDownloading) {
        Toast::Show(ArDownloadingToast(entryName(_downloadId)));
        return;
    }
    if (UserInfoManager* user = UserInfoManager::Instance()) user->SelectedARCourseId = arId;
    if (GameManager::Instance().DebugMode) {
        _bEnter = true;
        openIntro(arId);
        return;
    }
    // A package not on the device is not fetched here; the intro opens straight away.
    if (!IsArPackageOnDevice(arId)) {
        openIntro(arId);
        return;
    }
    // On the device: brought up to date first, so the intro window offers the current cards.
    engine::Ref<ARCoursePanel> self(this);
    const std::string chinese = info->Chinese;
    _isDownloading = StartArDownload(
        *info,
        [self, arId, chinese](bool ok) {
            ARCoursePanel* p = self.Get();
            // After Back() a late result must not open an intro or show a toast over another
            // screen.
            if (p == nullptr || p->IsClosed()) return;
            p->_isDownloading = false;
            // A failed update keeps the panel open with _isDownloading cleared, so the card can be
            // touched again.
            if (!ok) {
                Toast::Show(ArDownloadFailedToast(chinese));
                return;
            }
            p->_bEnter = true;
            p->openIntro(arId);
        },
        [self](int percent) {
            if (ARCoursePanel* p = self.Get()) p->goProgress(percent, true);
        });
    if (_isDownloading) {
        _downloadId = arId;
    } else {
        openIntro(arId);  // no update service (a local run): the intro offers what is there
    }
}

void ARCoursePanel::openIntro(const std::string& arId) {
    // Entering the intro is leaving towards an entry: closing here must not fall back to the menu.
    _bEnter = true;
    engine::Ref<ARCoursePanel> self(this);
    WindowManager::Instance().Show<ARIntroPanel>([self, arId](ARIntroPanel* intro) {
        if (intro != nullptr) intro->SetClickARId(arId);
        // Runs after the intro is on the window stack, so closing this panel does not leave the
        // stack empty in between.
        if (ARCoursePanel* p = self.Get()) p->Back();
    });
}

void ARCoursePanel::Back() {
    if (IsClosed()) {
        return;
    }
    // Must come before Window::Back(), which takes this window off the stack: a count of 1 means
    // that no other window is open. With the intro already pushed the count is at least 2.
    if (!_bEnter && WindowManager::Instance().GetCurWindowCount() == 1) {
        GameManager::Instance().GoMenuPanel();
    }
    if (_isDownloading) {
        StopArDownload();
        _isDownloading = false;
    }
    _atlas.Reset();
    _sounds.Reset();
    Window::Back();
}

}  // namespace orvella
