// CourseTestPanel: the test selection window — a grid of the user's courses ("Scroll View/
// Viewport/Content", card template "item", its first child), each card with the course picture
// ("Image", the button), its name ("Image/Text"), a mark when the test package is not on the
// device ("Image/download", its pill "size" telling what a tap downloads) and the stars of the
// saved grade ("starPanel"). Choosing a course reads its name, runs the course browser's checks
// (CourseChoice), brings the course package (when missing) and the test package (always compared
// with the server's version) onto the device with the progress bar ("progress", fill
// "progress/bg/go"), loads the course's tables and opens the quiz on it.
//
// Touch: a second choice while the first is read or downloaded is ignored (during a download it
// reminds of it). Remote: the focus starts on the course chosen last, moving it marks the card and
// reads its name; OK chooses without reading again.
//
// A direct launch with a test id chooses that course as soon as the grid is built, once: the id
// is used up then, so the selection the quiz reopens on its way back does not start it again.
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
class RectTransform;
class SceneObject;
}  // namespace engine

namespace orvella {

class ResUpdate;

class CourseTestPanel : public Window {
    ORVELLA_COMPONENT(CourseTestPanel)

public:
    static constexpr const char* ATLAS_BUNDLE = "Atlas/courseTestPanel";
    static constexpr const char* SOUND_BUNDLE = "sounds/course";
    static constexpr const char* GRID_PATH = "Scroll View/Viewport/Content";
    static constexpr const char* SCROLL_PATH = "Scroll View";
    static constexpr const char* CARD_TEMPLATE = "item";
    static constexpr const char* PROGRESS_PATH = "progress";
    static constexpr const char* BG_SOUND = "sounds/main_bg";
    static constexpr int STAR_COUNT = 5;

    CourseTestPanel() = default;
    CourseTestPanel(const CourseTestPanel& other);

    void Init() override;
    void Back() override;

    void OnClickTest(const std::string& courseId);
    void EnterCourse(const std::string& courseId);
    void goProgress(int progress, bool playAudio);

    // ---- Queries ----
    // The course ids of the cards, in grid order.
    const std::vector<std::string>& Courses() const { return _courses; }
    engine::SceneObject* Card(const std::string& courseId) const;
    bool IsHandlingChoice() const { return _bClicked; }
    bool IsDownloading() const { return _isDownloading; }
    bool HasEnteredGame() const { return _enterGame; }
    int SelectIndex() const { return _selectIndex; }

private:
    void onAtlasLoaded(const std::shared_ptr<engine::AssetBundle>& bundle);
    void onSoundsLoaded();
    void initList();
    void setRemoteControl();
    void clickAnim(engine::SceneObject* card);
    void onCardClicked(engine::SceneObject* card);
    void playName(const std::string& courseId, std::function<void()> finished);
    void afterChecks(const std::string& courseId);
    void downloadRes(const std::string& courseId);
    void downloadCourse(const std::string& courseId, std::function<void()> then);
    void showDownloadSize(engine::SceneObject& mark, const std::string& courseId, ResUpdate& res);
    void showStars(engine::SceneObject& card, int stars);
    void setCentring(bool on);

    std::string _strCourseTest = "test/";
    engine::Ref<engine::SceneObject> _grid;
    BundleOnce _atlas{ATLAS_BUNDLE};
    BundleOnce _sounds{SOUND_BUNDLE};
    engine::Ref<engine::SceneObject> _selectGo;
    int _selectIndex = 1;
    bool _bClicked = false;
    bool _isDownloading = false;
    std::string _downloadId;
    bool _enterGame = false;
    bool _bDirectTest = false;
    DownloadProgressBar _progressBar;
    std::vector<std::string> _courses;
};

}  // namespace orvella
