// ARIntroPanel: the intro window of one AR entry. With the entry's package on the device it
// offers "enter"; otherwise "download", which downloads it with the bar "progress" and enters
// when the download ends. Entering hands over to the application controller, which opens the AR
// model screen; this window closes once that screen is in place. The title "title" shows the
// entry's name and "picture" its card from "Atlas/arCoursePanel".
//
// Back (without entering) stops a running download and returns to the AR entry grid. A failed
// download leaves "download" hidden with a toast: the child goes back and tries again.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "src/app/Window.h"
#include "src/content/BundleOnce.h"
#include "src/course/DownloadProgressBar.h"

namespace engine {
class AssetBundle;
}  // namespace engine

namespace orvella {

class ARIntroPanel : public Window {
    ORVELLA_COMPONENT(ARIntroPanel)

public:
    static constexpr const char* DOWNLOAD_PATH = "download";
    static constexpr const char* ENTER_PATH = "enter";
    static constexpr const char* TITLE_PATH = "title";
    static constexpr const char* PICTURE_PATH = "picture";

    ARIntroPanel();
    ARIntroPanel(const ARIntroPanel& other);

    void Init() override;
    void Back() override;

    // Called by the entry grid right after the window is shown.
    void SetClickARId(const std::string& arId);
    void Download(const std::string& arId);
    void enterAR();
    void goProgress(int progress, bool playAudio) { _progressBar.Report(progress, playAudio); }

    // ---- Queries ----
    const std::string& ClickARId() const { return _clickArId; }
    bool IsDownloading() const { return _isDownloading; }
    bool IsEntering() const { return _bEnter; }
    const DownloadProgressBar& Progress() const { return _progressBar; }

private:
    void showPicture(const std::shared_ptr<engine::AssetBundle>& atlas);

    std::string _clickArId;
    BundleOnce _atlas;  // the entry grid's: it holds the card pictures
    bool _isDownloading = false;
    bool _bEnter = false;
    DownloadProgressBar _progressBar;
};

}  // namespace orvella
