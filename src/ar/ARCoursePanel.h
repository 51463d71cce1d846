// ARCoursePanel: the AR entry grid — one picture card per card set the user may open
// ("Scroll View/Viewport/Content", card template "item": picture "bg/Image", name
// "bg/text_bg/Text", and the download mark "bg/download" with the package's size while the
// entry's package is not on the device). Touching a card reads the entry's name (clip <id> of
// "sounds/ar"), then opens it: a package already on the device is first brought up to date (with
// the download bar "progress"), then the intro window ARIntroPanel opens on the entry and this
// window closes. Entries without a picture in "Atlas/arCoursePanel" are not listed.
//
// While a name is read further touches do nothing; while a download runs a touch only reminds
// of it. Back returns to the menu when nothing was opened; closing stops a running download.
// The list reopens centred on the entry chosen last (UserInfoManager::SelectedARCourseId).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/Window.h"
#include "src/content/BundleOnce.h"
#include "src/course/DownloadProgressBar.h"

namespace engine {
class AssetBundle;
class SceneObject;
}  // namespace engine

namespace orvella {

class ARCoursePanel : public Window {
    ORVELLA_COMPONENT(ARCoursePanel)

public:
    static constexpr const char* ATLAS_BUNDLE = "Atlas/arCoursePanel";
    static constexpr const char* SOUND_BUNDLE = "sounds/ar";
    static constexpr const char* GRID_PATH = "Scroll View/Viewport/Content";
    static constexpr const char* SCROLL_PATH = "Scroll View";
    static constexpr const char* CARD_TEMPLATE = "item";
    // On a card whose package is not on the device, with the package's size under it.
    static constexpr const char* DOWNLOAD_MARK = "bg/download";
    static constexpr const char* BG_SOUND = "sounds/main_bg";
    static constexpr float GRID_TOP_INSET = 50.0f;

    ARCoursePanel() = default;
    ARCoursePanel(const ARCoursePanel& other);

    void Init() override;
    void Back() override;

    void initList();
    // Reads the entry's name, then calls `finished` (at once when it has no clip). Ignored while
    // another name is read; cancelled while the "downloading" reminder plays.
    void playSelectARCourseSounds(const std::string& arId, std::function<void()> finished);
    void enterAr(const std::string& arId);
    void goProgress(int progress, bool playAudio) { _progressBar.Report(progress, playAudio); }

    // ---- Queries ----
    // The listed entries' ids in grid order.
    std::vector<std::string> ListedEntries() const;
    engine::SceneObject* Card(const std::string& arId) const;
    bool IsNameReading() const { return _bNameReading; }
    bool IsDownloading() const { return _isDownloading; }
    bool HasEntered() const { return _bEnter; }
    const DownloadProgressBar& Progress() const { return _progressBar; }

private:
    void onAtlasLoaded(const std::shared_ptr<engine::AssetBundle>& bundle);
    void onCardTouched(const std::string& arId);
    void openIntro(const std::string& arId);
    void showDownloadMark(engine::SceneObject& card, const std::string& arId);

    engine::Ref<engine::SceneObject> _grid;
    BundleOnce _atlas{ATLAS_BUNDLE};
    BundleOnce _sounds{SOUND_BUNDLE};
    bool _bNameReading = false;
    bool _isDownloading = false;
    std::string _downloadId;
    bool _bEnter = false;
    DownloadProgressBar _progressBar;
};

}  // namespace orvella
