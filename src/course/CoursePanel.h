// CoursePanel: the course browser window — an endless carousel of the user's courses on the
// engine's recycling list ("selectPanel/ScrollView", card template "item"). The card that snaps
// to the centre is selected: it is drawn largest, shows its title and, half a second later, its
// name is read (clip <course id> of "sounds/course"). Choosing the centred card runs the checks of
// CourseChoice; a package that is missing or outdated is downloaded with the progress bar
// ("selectPanel/progress", fill "progress/bg/go"), then the course's tables are loaded and the
// model selection window opens. A side card chosen by touch is only centred.
//
// Choosing while the name is read enters the course when the reading ends; a new snap change
// before that cancels the entry. While a download runs the remote's keys are ignored and a new
// choice only reminds of the download; closing the window stops the download.
//
// Remote control: left and right move the carousel one card per press and the focus with it
// (the cards take no arrow navigation of their own); OK presses the focused card, and under the
// remote a pressed card always chooses its course. With no course chosen before, the card nearest
// the centre takes the focus when the list is built.
//
// Timers: "playsounds", owned by "CoursePanel" (cancelled when the window closes).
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
class RecyclingListItem;
class RecyclingListView;
class RectTransform;
class SceneObject;
}  // namespace engine

namespace orvella {

class CoursePanel : public Window {
    ORVELLA_COMPONENT(CoursePanel)

public:
    static constexpr const char* ATLAS_BUNDLE = "Atlas/coursePanel";
    static constexpr const char* SOUND_BUNDLE = "sounds/course";
    static constexpr const char* TIMER_OWNER = "CoursePanel";
    static constexpr const char* READ_TIMER = "playsounds";
    static constexpr float READ_DELAY = 0.5f;
    static constexpr const char* LIST_PATH = "selectPanel/ScrollView";
    static constexpr const char* PROGRESS_PATH = "selectPanel/progress";
    static constexpr const char* CARD_TEMPLATE = "item";

    CoursePanel() = default;
    CoursePanel(const CoursePanel& other);

    void Init() override;
    void Back() override;

    void initList(int count);
    engine::RecyclingListItem* OnGetItemByIndex(engine::RecyclingListView& listView, int index);
    void OnSnapTargetChanged(engine::RecyclingListView& listView, engine::RecyclingListItem& item);
    void OnListViewSnapTargetChanged(engine::RecyclingListView& listView, int targetIndex);
    void playSelectCourseSounds(std::function<void()> finished);
    void OnClickCourse(const std::string& courseId);
    void EnterCourse(const std::string& courseId);
    void downloadRes(const std::string& courseId);
    void goProgress(int progress);
    void RefreshCourseDownloadState();

    // ---- Queries ----
    const std::vector<std::string>& Courses() const { return _courses; }
    const std::string& SelectedCourse() const { return _selectCourseId; }
    int SelectedIndex() const { return _selectIndex; }
    bool IsNameReading() const { return _bNameReading; }
    bool CanEnterCourse() const { return _bCanEnterCourse; }
    bool IsDownloading() const { return _isDownloading; }
    bool HasEnteredCourse() const { return _enterGame; }
    engine::RecyclingListView* List() const { return _list.Get(); }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void onAtlasLoaded(const std::shared_ptr<engine::AssetBundle>& bundle);
    void onCardClicked(const std::string& courseId, int index);
    void onKey(int key);
    void selectLastCourse();
    void focusCard(int itemIndex);
    void enterWhenRead(const std::string& courseId);
    engine::Coroutine afterListBuilt();
    engine::Coroutine installKeysNextFrame();

    std::string _strCourse = "course/";
    std::string _selectCourseId;
    int _selectIndex = 0;
    int _curIndex = 0;
    DownloadProgressBar _progressBar;
    engine::Ref<engine::RecyclingListView> _list;
    BundleOnce _atlas{ATLAS_BUNDLE};
    BundleOnce _sounds{SOUND_BUNDLE};
    std::vector<std::string> _courses;
    bool _updateList = false;
    bool _bNameReading = false;
    bool _bCanEnterCourse = false;
    std::string _downloadId;
    bool _isDownloading = false;
    bool _enterGame = false;
};

}  // namespace orvella
