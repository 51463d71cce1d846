/*
 * Runs the course browser from opening to entering a course. Init requests the atlas, whose
 * arrival builds the list; one end of frame later the last chosen course is centred. Each snap
 * change marks the selected card and starts the delayed name reading, and a choice goes through
 * ChooseCourse to a message, a download or an entry. Entry waits for the reading by way of two
 * shared flags, _bNameReading and _bCanEnterCourse. Callbacks that can outlive the window mostly
 * hold a Ref and check it before use.
 */
#include "src/course/CoursePanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/Selectable.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/course/CourseCarousel.h"
#include "src/course/CourseChoice.h"
#include "src/course/CourseItem.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AnalysisManager.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"

namespace orvella {

namespace {

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string courseName(const std::string& id) {
    auto info = ConfigManager::Instance().GetCourseInfoById(id);
    return info ? info->Chinese : std::string();
}

// Null until NetServices exists, so callers check it before use.
ResUpdate* resUpdate() {
    NetServices* services = NetServices::Instance();
    return services != nullptr ? &services->Res() : nullptr;
}

}  // namespace

// A copy is a window not yet opened: it keeps the template's settings only.
CoursePanel::CoursePanel(const CoursePanel& other) : Window(other) {}

void CoursePanel::Awake() {
    // The controller chooses a course of a direct launch by name.
    RegisterMethod("OnClickCourse",
                   [this](std::string_view id) { OnClickCourse(std::string(id)); });
}

void CoursePanel::Init() {
    Window::Init();
    GameManager& game = GameManager::Instance();
    if (engine::SceneObject* back = FindBack(GetSceneObject())) {
        if (game.RemoteControl || game.WatchMode) {
            back->SetActive(false);
        }
        // For this signal the back button's listener is replaced, so a press quits the app instead
        // of closing the window.
        if (game.Signal == SignalType::didaduvari) {
            MyUtils::RemoveButtonListener(*back);
            MyUtils::AddButtonListener(*back, [] { GameManager::QuitApp(); });
        }
    }
    LoadAbList = std::vector<std::string>{ATLAS_BUNDLE, SOUND_BUNDLE};

    engine::SceneObject& root = GetSceneObject();
    _progressBar.Bind(root, PROGRESS_PATH);

    _atlas.Request([this](const std::shared_ptr<engine::AssetBundle>& b) { onAtlasLoaded(b); });
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::OPEN_COURSE_PANEL, "");
}

void CoursePanel::onAtlasLoaded(const std::shared_ptr<engine::AssetBundle>& bundle) {
    // Without the atlas the cards have no pictures, so the window closes itself before any list or
    // key listener is set up.
    if (!bundle) {
        Toast::Show("资源不存在！");
        Back();
        return;
    }
    // −1 is passed on as the list's item count, giving the endless list; CourseIdForIndex folds
    // whatever index it asks for back onto the courses.
    initList(-1);
    StartCoroutine(installKeysNextFrame());
}

engine::Coroutine CoursePanel::installKeysNextFrame() {
    // The listener is added a frame later, so a key handled in the frame that builds the list does
    // not reach onKey.
    co_await engine::NextFrame();
    engine::Ref<CoursePanel> self(this);
    RemoteController::Instance().AddKeyDownListener([self](int key) {
        if (CoursePanel* p = self.Get()) p->onKey(key);
    });
}

void CoursePanel::initList(int count) {
    _courses.clear();
    if (UserInfoManager* user = UserInfoManager::Instance()) {
        _courses = user->GetUserAppList();
    }
    engine::SceneObject* listObject = GetSceneObject().Find(LIST_PATH);
    engine::RecyclingListView* list =
        listObject != nullptr ? listObject->GetComponent<engine::RecyclingListView>() : nullptr;
    if (list == nullptr) {
        engine::Log::Error("COURSE: CoursePanel template has no list at {}", LIST_PATH);
        return;
    }
    _list = list;
    engine::Ref<CoursePanel> self(this);
    // Attached before InitListView, so a snap change raised while the list is being built is not
    // missed.
    list->onSnapNearestChanged.AddListener(
        [self](engine::RecyclingListView& l, engine::RecyclingListItem& item) {
            if (CoursePanel* p = self.Get()) p->OnSnapTargetChanged(l, item);
        });
    // An empty course list shows no cards: the provider is never asked.
    list->InitListView(_courses.empty() ? 0 : count,
                       [self](engine::RecyclingListView& l, int index) {
                           CoursePanel* p = self.Get();
                           return p != nullptr ? p->OnGetItemByIndex(l, index) : nullptr;
                       });
    // LateUpdate does nothing until this is set, and Back clears it again.
    _updateList = true;
    StartCoroutine(afterListBuilt());
}

engine::Coroutine CoursePanel::afterListBuilt() {
    // selectLastCourse searches only the shown cards, so it waits until the frame that built the
    // list has ended.
    co_await engine::EndOfFrame();
    selectLastCourse();
}

// Centres the course stored in SelectedCourseId if one of the shown cards carries it. Otherwise
// only the remote gets a substitute; under touch the list stays where it is.
void CoursePanel::selectLastCourse() {
    engine::RecyclingListView* list = _list.Get();
    UserInfoManager* user = UserInfoManager::Instance();
    if (list == nullptr || user == nullptr) {
        return;
    }
    // Snap target, _curIndex and remote focus are set together: onKey steps from _curIndex, so a
    // stale value would make the first arrow jump from another card.
    auto focus = [this, list](engine::RecyclingListItem& item) {
        list->SetSnapTargetItemIndex(item.ItemIndex);
        _curIndex = item.ItemIndex;
        focusCard(item.ItemIndex);
    };
    bool found = false;
    // The search does not stop at the first match. In an endless list a course can be shown twice,
    // for example at indices −1 and 2 with three courses, and the later card in shown order
    // becomes the target.
    for (int i = 0; i < list->ShownItemCount(); ++i) {
        engine::RecyclingListItem* item = list->GetShownItemByIndex(i);
        if (item != nullptr && item->UserStringData == user->SelectedCourseId) {
            focus(*item);
            found = true;
        }
    }
    if (found || !GameManager::Instance().RemoteControl) {
        return;
    }
    // No course chosen before (or it is not among the first cards): the remote needs a focused
    // card all the same, or OK would press nothing. The card nearest the centre takes it.
    list->UpdateAllShownItemSnapData();
    engine::RecyclingListItem* nearest = nullptr;
    for (int i = 0; i < list->ShownItemCount(); ++i) {
        engine::RecyclingListItem* item = list->GetShownItemByIndex(i);
        if (item != nullptr &&
            (nearest == nullptr || std::fabs(item->DistanceWithViewPortSnapCenter) <
                                       std::fabs(nearest->DistanceWithViewPortSnapCenter))) {
            nearest = item;
        }
    }
    if (nearest != nullptr) {
        focus(*nearest);
    }
}

// Provides the card for a list index, which may be negative or beyond the course count. With three
// courses, index −1 gets the third course and index 3 the first.
engine::RecyclingListItem* CoursePanel::OnGetItemByIndex(engine::RecyclingListView& listView,
                                                         int index) {
    const std::string id = CourseIdForIndex(_courses, index);
    engine::RecyclingListItem* item = listView.NewListViewItem(CARD_TEMPLATE);
    if (item == nullptr) {
        return nullptr;
    }
    // The name is more than a label: OnListViewSnapTargetChanged reads the selected course id back
    // from it, while selectLastCourse compares UserStringData. Both must hold the id.
    item->GetSceneObject().SetName(id);
    item->UserStringData = id;
    item->IsInitHandlerCalled = true;
    CourseItem* card = item->GetSceneObject().GetComponent<CourseItem>();
    if (card == nullptr) {
        card = item->GetSceneObject().AddComponent<CourseItem>();
    }
    // Every time, not only for a new card: a card the list reuses shows another course now
    // (CourseItem does its own one-time set-up once).
    engine::Ref<CoursePanel> self(this);
    card->Init(id, index, _atlas.Bundle(), [self](const std::string& courseId, int i) {
        if (CoursePanel* p = self.Get()) p->onCardClicked(courseId, i);
    });
    // Both id and index must match, since the same course can stand at several indices and only
    // the centred one takes the select look. Before the first snap change _selectCourseId is
    // empty, so a card with a course id starts as a side card.
    if (id == _selectCourseId && index == _selectIndex) {
        card->SelectItem();
    } else {
        card->LostItem();
    }
    if (GameManager::Instance().RemoteControl) {
        // The remote's arrows move the carousel and the focus with it (onKey). Left to the UI's
        // own navigation, a held arrow would repeat and run the focus ahead of the carousel,
        // and OK would choose a card off centre.
        if (engine::SceneObject* button = item->GetSceneObject().Find("Button")) {
            if (auto* selectable = button->GetComponent<engine::Selectable>()) {
                selectable->navigation.mode = engine::Selectable::Navigation::Mode::Explicit;
                selectable->navigation.selectOnLeft = nullptr;
                selectable->navigation.selectOnRight = nullptr;
                selectable->navigation.selectOnUp = nullptr;
                selectable->navigation.selectOnDown = nullptr;
            }
        }
    }
    return item;
}

void CoursePanel::LateUpdate() {
    engine::RecyclingListView* list = _list.Get();
    if (!_updateList || list == nullptr) {
        return;
    }
    // The distances must be refreshed before the loop, as each card's size and opacity follow from
    // them every frame.
    list->UpdateAllShownItemSnapData();
    for (int i = 0; i < list->ShownItemCount(); ++i) {
        engine::RecyclingListItem* item = list->GetShownItemByIndex(i);
        if (item == nullptr) {
            continue;
        }
        // At distance 0 a card has scale 1.1 and alpha 1; at 200 either side, s is 0.9, giving
        // scale 0.99 and alpha 0.9; from 400 outwards it stays at 0.88 and 0.8.
        const CardLook look = CardLookAt(item->DistanceWithViewPortSnapCenter);
        item->GetTransform().SetLocalScale(glm::vec3(look.scale));
        if (engine::SceneObject* button = item->GetSceneObject().Find("Button")) {
            if (auto* image = button->GetComponent<engine::Image>()) {
                image->SetColor(glm::vec4(1.0f, 1.0f, 1.0f, look.alpha));
            }
        }
    }
}

void CoursePanel::OnSnapTargetChanged(engine::RecyclingListView& listView,
                                      engine::RecyclingListItem& item) {
    // A negative position means the item is not among the shown cards, so there is no card to
    // select and the event is dropped.
    if (listView.GetIndexInShownItemList(&item) >= 0) {
        OnListViewSnapTargetChanged(listView, item.ItemIndex);
    }
}

void CoursePanel::OnListViewSnapTargetChanged(engine::RecyclingListView& listView,
                                              int targetIndex) {
    engine::RecyclingListItem* target = nullptr;
    // Walks all shown cards, not just the old and new one, so no other shown card keeps the select
    // look.
    for (int i = 0; i < listView.ShownItemCount(); ++i) {
        engine::RecyclingListItem* item = listView.GetShownItemByIndex(i);
        CourseItem* card =
            item != nullptr ? item->GetSceneObject().GetComponent<CourseItem>() : nullptr;
        if (card == nullptr) {
            continue;
        }
        if (item->ItemIndex == targetIndex) {
            target = item;
            card->SelectItem();
        } else {
            card->LostItem();
        }
    }
    if (target == nullptr) {
        return;
    }
    // Drawn on top of its neighbours.
    target->GetSceneObject().SetAsLastSibling();
    _selectCourseId = target->GetSceneObject().Name();
    _selectIndex = target->ItemIndex;

    Timing& timing = Timing::Instance();
    // Removing the pending timer restarts the delay. When the carousel passes several cards
    // quickly, only the one it rests on for READ_DELAY gets its name read.
    timing.RemoveTimingEvent(READ_TIMER);
    // Set now, not when the clip starts, so a choice made during the delay also waits. For
    // example, a press at 0.2 s sets _bCanEnterCourse, the clip starts at 0.5 s and the entry
    // follows its end. Clearing _bCanEnterCourse drops an entry that was waiting on the previous
    // card.
    _bNameReading = true;
    _bCanEnterCourse = false;
    engine::Ref<CoursePanel> self(this);
    timing.AddTimingEvent(
        READ_TIMER, READ_DELAY,
        [self] {
            CoursePanel* p = self.Get();
            if (p == nullptr) return;
            p->playSelectCourseSounds([self] {
                CoursePanel* q = self.Get();
                if (q == nullptr) return;
                // A waiting entry takes the course selected when the reading ends.
                if (q->_bCanEnterCourse) {
                    q->EnterCourse(q->_selectCourseId);
                }
                q->_bNameReading = false;
            });
        },
        TIMER_OWNER);
}

void CoursePanel::playSelectCourseSounds(std::function<void()> finished) {
    AudioManager& audio = AudioManager::Instance();
    // A clip named "downloading" is not cut off by a course name. No reading takes place, so the
    // flag is cleared and the next choice enters without waiting.
    if (audio.IsSoundPlaying() && audio.GetSoundName() == "downloading") {
        _bNameReading = false;
        return;
    }
    _sounds.Request(
        [this, finished = std::move(finished)](const std::shared_ptr<engine::AssetBundle>& sounds) {
            AudioManager& a = AudioManager::Instance();
            a.RemoveAudioTimeListener();
            engine::AudioClipPtr clip;
            if (sounds) {
                // The id is read when the bundle arrives, not when it was requested, so the clip
                // fits the selection at that moment.
                if (auto c = sounds->LoadAsset<const engine::AudioClip>(_selectCourseId)) {
                    clip = c.Lock();
                }
            }
            if (!clip) {
                // No name clip: a reading that ended at once.
                if (finished) finished();
                return;
            }
            a.PlaySound(clip, finished);
        });
}

void CoursePanel::onCardClicked(const std::string& courseId, int index) {
    // Compares the index, not the id: another card of the same course away from the centre is
    // still a side card, and a touch on it only moves the carousel.
    if (GameManager::Instance().RemoteControl || index == _selectIndex) {
        OnClickCourse(courseId);
    } else if (engine::RecyclingListView* list = _list.Get()) {
        list->SetSnapTargetItemIndex(index);
    }
}

// Either enters at once or leaves a mark that the end of the reading picks up.
void CoursePanel::enterWhenRead(const std::string& courseId) {
    if (_bNameReading) {
        _bCanEnterCourse = true;
    } else {
        EnterCourse(courseId);
    }
}

// Gathers the state the decision needs and leaves the order of the checks to ChooseCourse; the
// switch only carries out the result.
void CoursePanel::OnClickCourse(const std::string& courseId) {
    auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
    ResUpdate* res = resUpdate();
    CourseChoiceInput in;
    in.downloading = _isDownloading;
    in.courseId = courseId;
    // Borrowed pointer: info stays in scope for the whole switch.
    in.info = info.get();
    in.debugMode = ResourceManager::Instance().DebugMode;
    in.network = MyUtils::NetAvailable();
    // Without the update service the package counts as not on the device.
    in.packageOnDevice = res != nullptr && res->IsExistCourseFile(courseId);

    switch (ChooseCourse(in)) {
        case CourseChoice::DownloadRunning:
            // Names the course being downloaded, which may differ from the one just pressed.
            Toast::Show("正在下载《" + courseName(_downloadId) + "》,请稍后!");
            break;
        case CourseChoice::Nothing:
            if (!courseId.empty()) {
                engine::Log::Warn("COURSE: course {} is not in the course table", courseId);
            }
            break;
        case CourseChoice::NotPublished:
            Toast::Show("我们即将上线，再等等吧~");
            if (!_sounds.Bundle()) {
                _sounds.Request([](const std::shared_ptr<engine::AssetBundle>& sounds) {
                    if (!sounds) return;
                    if (auto c = sounds->LoadAsset<const engine::AudioClip>("nextTime")) {
                        AudioManager::Instance().PlaySound(c.Lock());
                    }
                });
            }
            break;
        case CourseChoice::EnterUnchecked:
            enterWhenRead(courseId);
            break;
        case CourseChoice::TooOld:
            Toast::Show("请更新至软件最新版本，即可开启！");
            break;
        case CourseChoice::Update:
            engine::Log::Info("COURSE: 检测是否需要下载最新版 {}", courseId);
            // No entry here: downloadRes enters from its completion callback, once the package is
            // up to date.
            downloadRes(courseId);
            break;
        case CourseChoice::EnterLocal:
            engine::Log::Info("COURSE: 无网络——环境");
            enterWhenRead(courseId);
            break;
        case CourseChoice::NoPackageOffline:
            engine::Log::Info("COURSE: 无网络——环境");
            WindowManager::Instance().ShowConfirm("没有网络了，请确定连上网络后再试试!",
                                                  [](bool) {});
            break;
    }
}

void CoursePanel::downloadRes(const std::string& courseId) {
    auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
    ResUpdate* res = resUpdate();
    if (!info || res == nullptr) {
        Toast::Show("下载课程失败！");
        return;
    }
    // Both are set before GoUpdate, so a completion that arrives during the call clears the flag
    // last and cannot leave it stuck on.
    _isDownloading = true;
    _downloadId = courseId;
    engine::Ref<CoursePanel> self(this);
    // The package path is the fixed prefix plus the record's Name in lower case, so a Name of
    // "Abc" gives "course/abc"; the id is not part of it.
    res->GoUpdate(
        _strCourse + lower(info->Name),
        [self, courseId](bool ok) {
            CoursePanel* p = self.Get();
            // A window that was closed in the meantime must neither show the failure toast nor
            // enter the course.
            if (p == nullptr || p->IsClosed()) return;
            p->_isDownloading = false;
            if (!ok) {
                Toast::Show("下载课程失败！");
                return;
            }
            // The download may finish while a name is still being read, so entry goes through the
            // same wait as a direct choice.
            p->enterWhenRead(courseId);
        },
        [self](int percent) {
            if (CoursePanel* p = self.Get()) p->goProgress(percent);
        },
        true);
}

void CoursePanel::goProgress(int progress) { _progressBar.Report(progress, true); }

// Only shown cards need it; a card that scrolls in later gets its marks from CourseItem::Init.
void CoursePanel::RefreshCourseDownloadState() {
    engine::RecyclingListView* list = _list.Get();
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < list->ShownItemCount(); ++i) {
        engine::RecyclingListItem* item = list->GetShownItemByIndex(i);
        if (CourseItem* card =
                item != nullptr ? item->GetSceneObject().GetComponent<CourseItem>() : nullptr) {
            card->SetDownload();
        }
    }
}

void CoursePanel::EnterCourse(const std::string& courseId) {
    if (courseId.empty()) {
        return;
    }
    UserInfoManager* user = UserInfoManager::Instance();
    if (user != nullptr) {
        // Stored before loading, so selectLastCourse can find the course when the browser is
        // opened again, even if this load fails.
        user->SelectedCourseId = courseId;
    }
    engine::Ref<CoursePanel> self(this);
    GameManager::Instance().LoadCourseData(courseId, [self, courseId](bool ok) {
        CoursePanel* p = self.Get();
        if (p == nullptr || p->IsClosed()) return;
        if (!ok) {
            Toast::Show("资源错误或不存在，请重新下载！");
            return;
        }
        // Must be set before any of the Back calls below; otherwise Back could open the menu on
        // top of the entry.
        p->_enterGame = true;
        GameManager& game = GameManager::Instance();
        UserInfoManager* u = UserInfoManager::Instance();
        const bool direct = u != nullptr && u->DirectlyOpen;
        // A direct launch that names a model skips the model selection. This window closes only in
        // the callback of GoModelPanel.
        if (direct && !game.DirectlyModelId.empty()) {
            game.GoModelPanel(courseId, game.DirectlyModelId, [self] {
                GameManager::Instance().DirectlyName = "ModelPanel";
                if (CoursePanel* q = self.Get()) q->Back();
            });
            return;
        }
        if (direct) {
            if (game.DirectlyName != "CoursePanel") {
                // Compares the part of the message before the first underscore:
                // "ModelSelectPanel_7" yields "ModelSelectPanel". Without an underscore find
                // returns npos and the whole text is compared. If it does not match, DirectlyName
                // stays "CoursePanel".
                game.DirectlyName = "ModelSelectPanel";
            } else if (game.StrInitedMsg.substr(0, game.StrInitedMsg.find('_')) ==
                       "ModelSelectPanel") {
                game.DirectlyName = "ModelSelectPanel";
            }
        }
        WindowManager::Instance().ShowByName("ModelSelectPanel", [self](Window*) {
            if (CoursePanel* q = self.Get()) q->Back();
        });
    });
    if (user != nullptr) {
        // Does not depend on the outcome of the load, which is handled in the callback above.
        user->SetCourseCreateTime(courseId);
    }
}

void CoursePanel::onKey(int key) {
    engine::RecyclingListView* list = _list.Get();
    // With no courses there are no cards to move to, and during a download the carousel stays put.
    if (_isDownloading || list == nullptr || _courses.empty()) {
        return;
    }
    if (key == RemoteController::KEY_RIGHT) {
        ++_curIndex;
    } else if (key == RemoteController::KEY_LEFT) {
        // No lower or upper limit: left from index 0 gives −1, which shows the last course.
        --_curIndex;
    } else {
        return;
    }
    list->SetSnapTargetItemIndex(_curIndex);
    focusCard(_curIndex);
}

// The remote's focus goes with the carousel's index at once, so an OK right after an arrow
// chooses the card the carousel is moving to.
void CoursePanel::focusCard(int itemIndex) {
    engine::RecyclingListView* list = _list.Get();
    // A card that is not shown at the moment yields null, and the focus stays where it was.
    engine::RecyclingListItem* item =
        list != nullptr ? list->GetShownItemByItemIndex(itemIndex) : nullptr;
    engine::SceneObject* button = item != nullptr ? item->GetSceneObject().Find("Button") : nullptr;
    if (button != nullptr) {
        RemoteController::Instance().ChangeSelectedTarget(button, false, {});
    }
}

void CoursePanel::Back() {
    if (IsClosed()) {
        return;
    }
    // Leaving without having entered a course, with one window open, goes to the menu. The count
    // is taken before Window::Back closes this window.
    if (!_enterGame && WindowManager::Instance().GetCurWindowCount() == 1) {
        GameManager::Instance().GoMenuPanel();
    }
    if (_isDownloading) {
        // Stopped while the window is still open; a second call to Back returns at the top, so
        // this runs once.
        if (ResUpdate* res = resUpdate()) res->StopDownload();
        _isDownloading = false;
    }
    // The bundle holders are reset and the per-frame update is switched off before the base class
    // closes the window.
    _atlas.Reset();
    _sounds.Reset();
    _updateList = false;
    Window::Back();
}

}  // namespace orvella
