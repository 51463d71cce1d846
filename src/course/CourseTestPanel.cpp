/*
 * Fills a grid with course cards and carries a chosen course through to the quiz window. Startup
 * is a chain of requests: the atlas first, then the sounds, and only then is the grid built. A
 * choice runs a second chain: table check, spoken name, network check, course package, test
 * package, course tables, quiz. From the choice on, the callbacks hold a Ref to the window instead
 * of this, since it may be gone before they run. _bClicked locks out further choices meanwhile, so
 * a failure that returns the user to the grid has to clear it.
 */
#include "src/course/CourseTestPanel.h"

#include <algorithm>
#include <cctype>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/course/CenterOnItem.h"
#include "src/course/CourseChoice.h"
#include "src/course/PackageSizeMark.h"
#include "src/course/QuizGrading.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AnalysisManager.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"

namespace orvella {

namespace {

// Package directories use the lower-cased course name. The cast to unsigned char matters:
// std::tolower has undefined behaviour for a negative char, which a non-ASCII byte can be.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Null while there is no NetServices instance, so callers test the result before they use it.
ResUpdate* resUpdate() {
    NetServices* services = NetServices::Instance();
    return services != nullptr ? &services->Res() : nullptr;
}

std::string courseName(const std::string& id) {
    auto info = ConfigManager::Instance().GetCourseInfoById(id);
    return info ? info->Chinese : std::string();
}

// The name of a card sits on a text below "Image/Text" (the banner behind it is an image).
void setCardName(engine::SceneObject& card, const std::string& name) {
    if (engine::SceneObject* label = card.Find("Image/Text")) {
        if (auto* text = label->GetComponentInChildren<engine::Text>(true)) text->SetText(name);
    }
    // The caption is filled for touch too, although clickAnim shows it only under the remote.
    if (engine::SceneObject* caption = card.Find("Text")) {
        if (auto* text = caption->GetComponent<engine::Text>()) text->SetText(name);
    }
}

}  // namespace

// A copy is a window not yet opened: it keeps the template's settings only.
CourseTestPanel::CourseTestPanel(const CourseTestPanel& other) : Window(other) {}

void CourseTestPanel::Init() {
    Window::Init();
    GameManager& game = GameManager::Instance();
    if (engine::SceneObject* back = FindBack(GetSceneObject())) {
        back->SetActive(!game.RemoteControl);
        if (game.Signal == SignalType::didaduvari) {
            // The listener already on the button goes first, so that under this signal a press
            // only quits the app.
            MyUtils::RemoveButtonListener(*back);
            MyUtils::AddButtonListener(*back, [] { GameManager::QuitApp(); });
        }
    }
    LoadAbList = std::vector<std::string>{ATLAS_BUNDLE, SOUND_BUNDLE};

    engine::SceneObject& root = GetSceneObject();
    _grid = root.Find(GRID_PATH);
    if (engine::SceneObject* grid = _grid.Get(); grid != nullptr && !game.RemoteControl) {
        if (auto* layout = grid->GetComponent<engine::GridLayoutGroup>()) {
            layout->padding.top = 50.0f;
        }
    }
    _progressBar.Bind(root, PROGRESS_PATH);

    _atlas.Request([this](const std::shared_ptr<engine::AssetBundle>& b) { onAtlasLoaded(b); });
    AudioManager::Instance().PlayBgSound(BG_SOUND);
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::OPEN_TEST_PANEL, "");
}

void CourseTestPanel::onAtlasLoaded(const std::shared_ptr<engine::AssetBundle>& bundle) {
    if (!bundle) {
        Toast::Show("资源不存在！");
        Back();
        return;
    }
    // Without sounds the names are not read; the grid works all the same.
    _sounds.Request([this](const std::shared_ptr<engine::AssetBundle>&) { onSoundsLoaded(); });
}

// The id is copied before DirectlyTestId is cleared, or OnClickTest would get an empty string.
// _bDirectTest is set before the choice, so that the last callback of EnterCourse finds it and
// records the quiz window in DirectlyName.
void CourseTestPanel::onSoundsLoaded() {
    initList();
    GameManager& game = GameManager::Instance();
    UserInfoManager* user = UserInfoManager::Instance();
    if (user != nullptr && user->DirectlyOpen && !game.DirectlyTestId.empty()) {
        const std::string id = game.DirectlyTestId;
        game.DirectlyTestId.clear();
        _bDirectTest = true;
        OnClickTest(id);
    }
}

// Clones the template for each listed course that has a picture. The template stays in the grid as
// child 0, so cards start at sibling index 1; _selectIndex and setRemoteControl count that way.
void CourseTestPanel::initList() {
    engine::SceneObject* grid = _grid.Get();
    engine::SceneObject* tpl = grid != nullptr ? grid->Find(CARD_TEMPLATE) : nullptr;
    if (tpl == nullptr) {
        engine::Log::Error("COURSE: CourseTestPanel template has no card at {}/{}", GRID_PATH,
                           CARD_TEMPLATE);
        return;
    }
    tpl->SetActive(false);
    UserInfoManager* user = UserInfoManager::Instance();
    const bool remote = GameManager::Instance().RemoteControl;
    ResUpdate* res = resUpdate();
    engine::Scene& scene = *GetScene();
    engine::Ref<CourseTestPanel> self(this);
    _courses.clear();
    const std::vector<std::string> ids =
        user != nullptr ? user->GetUserAppList() : std::vector<std::string>{};
    for (const std::string& id : ids) {
        auto picture = _atlas.Bundle()->LoadAsset<engine::Sprite>(id);
        if (!picture) {
            continue;  // a course the atlas has no picture for is not offered
        }
        engine::SceneObject* card = scene.Instantiate(*tpl, grid);
        // The object's name is the course id: Card(), onCardClicked and the remote's focus
        // callback read it back from here.
        card->SetName(id);
        card->SetActive(true);
        _courses.push_back(id);
        engine::SceneObject* image = card->Find("Image");
        // Such a card stays in the grid and in _courses, but gets no picture, name, mark, stars or
        // click handler.
        if (image == nullptr) continue;
        if (auto* img = image->GetComponent<engine::Image>()) {
            img->sprite = picture.Lock();
            img->SetVerticesDirty();
        }
        setCardName(*card, courseName(id));
        if (engine::SceneObject* label = card->Find("Image/Text")) label->SetActive(!remote);
        if (engine::SceneObject* mark = card->Find("Image/download")) {
            // With no update service the package counts as missing: the mark is shown, but no size
            // is requested.
            const bool testMissing = res == nullptr || !res->IsExistTestFile(id);
            mark->SetActive(testMissing);
            if (testMissing && res != nullptr) showDownloadSize(*mark, id, *res);
        }
        if (user != nullptr) {
            const auto& grades = user->GetUserInfo().TestScoreDc;
            if (auto grade = grades.find(id); grade != grades.end()) {
                showStars(*card, StarsOfGradeText(grade->second));
            }
        }
        engine::Ref<engine::SceneObject> cardRef(card);
        MyUtils::AddButtonListener(
            *image,
            [self, cardRef] {
                CourseTestPanel* p = self.Get();
                if (p != nullptr && cardRef.Get() != nullptr) p->onCardClicked(cardRef.Get());
            },
            true);
        // EnterCourse stored this id, so a reopened window puts the remote's focus back on that
        // card. If no card matches, _selectIndex keeps its value, which is 1 (the first card) in a
        // new window.
        if (user != nullptr && id == user->SelectedTestId) {
            _selectIndex = card->SiblingIndex();
        }
    }
    if (remote) {
        setRemoteControl();
    }
}

// What a tap on the card downloads: the test package, and the course package when it is missing
// too (the quiz needs its pictures). A course that is not published or needs a newer app
// downloads nothing: its mark shows no size.
void CourseTestPanel::showDownloadSize(engine::SceneObject& mark, const std::string& courseId,
                                       ResUpdate& res) {
    auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
    if (!info || !info->BPutaway || !info->IsSupport()) {
        return;
    }
    // For a course named "Animals" the list is test/animals, plus course/animals when that package
    // is missing; the mark then shows their sum.
    std::vector<std::string> packages{_strCourseTest + lower(info->Name)};
    if (!res.IsExistCourseFile(courseId)) packages.push_back("course/" + lower(info->Name));
    ShowPackageSize(mark, packages);
}

void CourseTestPanel::showStars(engine::SceneObject& card, int stars) {
    engine::SceneObject* panel = card.Find("starPanel");
    if (panel == nullptr) {
        return;
    }
    // The atlas has only the full star: the others show it faded, so a grade reads as "n of 5".
    engine::SpritePtr full;
    if (auto s = _atlas.Bundle()->LoadAsset<engine::Sprite>("star_full")) full = s.Lock();
    // k counts only children with an Image, so other children do not use up a star. With five
    // slots and a grade of 3, slots 0 to 2 are opaque and slots 3 and 4 get alpha 0.35.
    int k = 0;
    for (engine::SceneObject* slot : panel->Children()) {
        auto* img = slot->GetComponent<engine::Image>();
        if (img == nullptr) continue;
        if (full) img->sprite = full;
        img->SetColor(k < stars ? glm::vec4(1.0f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.35f));
        img->SetVerticesDirty();
        ++k;
    }
    panel->SetActive(true);
}

engine::SceneObject* CourseTestPanel::Card(const std::string& courseId) const {
    engine::SceneObject* grid = _grid.Get();
    if (grid == nullptr) {
        return nullptr;
    }
    for (engine::SceneObject* child : grid->Children()) {
        // The active check passes over the template, which initList has hidden.
        if (child->Name() == courseId && child->ActiveSelf()) return child;
    }
    return nullptr;
}

void CourseTestPanel::setRemoteControl() {
    engine::SceneObject* grid = _grid.Get();
    if (grid == nullptr || grid->ChildCount() <= 1) {
        return;
    }
    // Index 0 is the template, and the stored index may not fit this grid. With the template and
    // three cards, 0 becomes 1 and 7 becomes 3.
    const int index = std::clamp(_selectIndex, 1, static_cast<int>(grid->ChildCount()) - 1);
    engine::SceneObject* card = grid->Children()[static_cast<size_t>(index)];
    engine::SceneObject* image = card->Find("Image");
    engine::Ref<CourseTestPanel> self(this);
    RemoteController::Instance().ChangeSelectedTarget(
        image, true, [self](engine::SceneObject* focused) {
            CourseTestPanel* p = self.Get();
            engine::SceneObject* focusedCard = focused != nullptr ? focused->Parent() : nullptr;
            // The focus sits on a card's "Image", so the card is its parent and the grid its
            // grandparent. Focus on anything else is ignored here, or its parent's name would be
            // read as a course id.
            if (p == nullptr || focusedCard == nullptr || focusedCard->Parent() != p->_grid.Get()) {
                return;
            }
            p->clickAnim(focusedCard);
            p->playName(focusedCard->Name(), {});
        });
    clickAnim(card);
    setCentring(true);
}

void CourseTestPanel::setCentring(bool on) {
    engine::SceneObject* scroll = GetSceneObject().Find(SCROLL_PATH);
    CenterOnItem* center = scroll != nullptr ? scroll->GetComponent<CenterOnItem>() : nullptr;
    if (center == nullptr) {
        return;
    }
    if (on) {
        center->StartFitter();
    } else {
        center->AutoFitter = false;
    }
}

// Keeps one card marked at a time: the previous one, remembered in _selectGo, is unmarked first. A
// null card only removes the old marks.
void CourseTestPanel::clickAnim(engine::SceneObject* card) {
    if (engine::SceneObject* previous = _selectGo.Get(); previous != nullptr && previous != card) {
        if (engine::SceneObject* mark = previous->Find("select")) mark->SetActive(false);
        if (engine::SceneObject* caption = previous->Find("Text")) caption->SetActive(false);
    }
    if (card == nullptr) {
        return;
    }
    if (engine::SceneObject* mark = card->Find("select")) mark->SetActive(true);
    // The caption under the card carries the name where the picture shows none (the remote).
    if (engine::SceneObject* caption = card->Find("Text")) {
        caption->SetActive(GameManager::Instance().RemoteControl);
    }
    _selectGo = card;
}

void CourseTestPanel::onCardClicked(engine::SceneObject* card) {
    // OnClickTest tests the flag as well, but without this check a tap during a running choice
    // would move the highlight and _selectIndex to a card that is not being opened.
    if (_bClicked) {
        return;
    }
    _selectIndex = card->SiblingIndex();
    clickAnim(card);
    OnClickTest(card->Name());
}

// With no clip, finished runs before playName returns, so a caller must have its state ready
// before the call. The remote's focus callback passes an empty function, hence the test before
// calling it.
void CourseTestPanel::playName(const std::string& courseId, std::function<void()> finished) {
    engine::AudioClipPtr clip;
    if (const auto& sounds = _sounds.Bundle()) {
        if (auto c = sounds->LoadAsset<const engine::AudioClip>(courseId)) clip = c.Lock();
    }
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    if (!clip) {
        if (finished) finished();  // no name clip: a reading that ended at once
        return;
    }
    audio.PlaySound(clip, std::move(finished));
}

void CourseTestPanel::OnClickTest(const std::string& courseId) {
    // Debug mode enters straight away: no table check, no spoken name, no download, and _bClicked
    // is left alone.
    if (ResourceManager::Instance().DebugMode) {
        EnterCourse(courseId);
        return;
    }
    if (_bClicked) {
        return;
    }
    auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
    CourseChoiceInput in;
    in.downloading = _isDownloading;
    in.courseId = courseId;
    // A borrowed pointer, null for an unknown course; info has to stay alive until ChooseCourse
    // returns.
    in.info = info.get();
    switch (ChooseCourse(in)) {
        case CourseChoice::DownloadRunning:
            Toast::Show("正在下载《" + courseName(_downloadId) + "》,请稍后!");
            return;
        case CourseChoice::Nothing:
            if (!courseId.empty()) {
                engine::Log::Warn("COURSE: course {} is not in the course table", courseId);
            }
            return;
        case CourseChoice::NotPublished:
            Toast::Show("我们即将上线，再等等吧~");
            // This notice is in the same bundle as the course names, so without the sounds only
            // the toast appears.
            if (const auto& sounds = _sounds.Bundle()) {
                if (auto c = sounds->LoadAsset<const engine::AudioClip>("nextTime")) {
                    AudioManager::Instance().PlaySound(c.Lock());
                }
            }
            return;
        case CourseChoice::TooOld:
            Toast::Show("请更新至软件最新版本，即可开启！");
            return;
        default:
            break;  // published and supported: go on below
    }
    // Set for the remote too: a second OK while the packages or the tables load would enter twice.
    _bClicked = true;
    // The flag has to be set before either path below. Without a name clip, afterChecks runs
    // inside playName, and a failure there clears the flag; setting it afterwards would leave the
    // cards locked.
    if (GameManager::Instance().RemoteControl) {
        afterChecks(courseId);  // the name was read when the focus reached the card
        return;
    }
    engine::Ref<CourseTestPanel> self(this);
    playName(courseId, [self, courseId] {
        CourseTestPanel* p = self.Get();
        if (p != nullptr && !p->IsClosed()) p->afterChecks(courseId);
    });
}

// Online, the packages go through downloadRes even when they are on the device, so an outdated
// test package can be replaced. Offline, a test package on the device is enough to enter.
void CourseTestPanel::afterChecks(const std::string& courseId) {
    if (MyUtils::NetAvailable()) {
        downloadRes(courseId);
        return;
    }
    engine::Log::Info("COURSE: 无网络——环境");
    ResUpdate* res = resUpdate();
    if (res != nullptr && res->IsExistTestFile(courseId)) {
        EnterCourse(courseId);
        return;
    }
    setCentring(false);
    engine::Ref<CourseTestPanel> self(this);
    // The cards stay locked until the dialog is answered. Its callback ignores which button was
    // pressed: both answers lead back to the grid.
    WindowManager::Instance().ShowConfirm("没有网络了，请确定连上网络后再试试!", [self](bool) {
        CourseTestPanel* p = self.Get();
        if (p == nullptr || p->IsClosed()) return;
        if (GameManager::Instance().RemoteControl) p->setCentring(true);
        p->_bClicked = false;
    });
}

void CourseTestPanel::downloadRes(const std::string& courseId) {
    auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
    ResUpdate* res = resUpdate();
    if (!info || res == nullptr) {
        Toast::Show("下载课程失败！");
        _bClicked = false;
        return;
    }
    // Set before downloadCourse, which calls back at once when the course package is already
    // there. The one flag covers both downloads.
    _isDownloading = true;
    _downloadId = courseId;
    const std::string testDir = _strCourseTest + lower(info->Name);
    engine::Ref<CourseTestPanel> self(this);
    // The downloads run one after the other: the test package is requested only from this
    // callback, which a failed course download does not run.
    downloadCourse(courseId, [self, courseId, testDir] {
        CourseTestPanel* p = self.Get();
        ResUpdate* r = resUpdate();
        if (p == nullptr || p->IsClosed() || r == nullptr) return;
        r->GoUpdate(
            testDir,
            [self, courseId](bool ok) {
                CourseTestPanel* q = self.Get();
                if (q == nullptr || q->IsClosed()) return;
                // Cleared before EnterCourse, which ends in Back(): with the flag still set,
                // Back() would call StopDownload for a download that is over.
                q->_isDownloading = false;
                if (!ok) {
                    Toast::Show("下载挑战失败！");
                    q->_bClicked = false;
                    return;
                }
                q->EnterCourse(courseId);
            },
            [self](int percent) {
                if (CourseTestPanel* q = self.Get()) q->goProgress(percent, false);
            },
            false);
    });
}

// Runs then only once the course package is on the device. After a failed download it unlocks the
// choice itself, because downloadRes is not told.
void CourseTestPanel::downloadCourse(const std::string& courseId, std::function<void()> then) {
    ResUpdate* res = resUpdate();
    auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
    if (res == nullptr || !info) {
        return;
    }
    if (res->IsExistCourseFile(courseId)) {
        then();
        return;
    }
    engine::Ref<CourseTestPanel> self(this);
    res->GoUpdate(
        "course/" + lower(info->Name),
        [self, then = std::move(then)](bool ok) {
            CourseTestPanel* p = self.Get();
            if (p == nullptr || p->IsClosed()) return;
            if (!ok) {
                Toast::Show("下载课程失败！");
                p->_bClicked = false;
                p->_isDownloading = false;
                return;
            }
            then();
        },
        [self](int percent) {
            // Passes true where the test download passes false, so the bar speaks only when a
            // course package is fetched; a test package alone shows it silently.
            if (CourseTestPanel* p = self.Get()) p->goProgress(percent, true);
        },
        true);
}

void CourseTestPanel::goProgress(int progress, bool playAudio) {
    _progressBar.Report(progress, playAudio);
}

void CourseTestPanel::EnterCourse(const std::string& courseId) {
    if (UserInfoManager* user = UserInfoManager::Instance()) {
        user->SelectedTestId = courseId;
    }
    engine::Ref<CourseTestPanel> self(this);
    GameManager::Instance().LoadCourseData(courseId, [self, courseId](bool) {
        CourseTestPanel* p = self.Get();
        if (p == nullptr || p->IsClosed()) return;
        // Set before the quiz window is shown because Back() reads it: otherwise closing this
        // window as the last one would open the menu.
        p->_enterGame = true;
        WindowManager::Instance().ShowByName("TestPanel", [self, courseId](Window* test) {
            CourseTestPanel* q = self.Get();
            if (q != nullptr && q->_bDirectTest) {
                GameManager::Instance().DirectlyName = "TestPanel";
            }
            // The window may not outlive Back(), so what follows uses the captured courseId and
            // not q.
            if (q != nullptr) q->Back();
            if (test != nullptr && !test->InvokeMethod("InitData", courseId)) {
                engine::Log::Warn("COURSE: TestPanel has no InitData");
            }
        });
    });
}

void CourseTestPanel::Back() {
    if (IsClosed()) {
        return;
    }
    if (!_enterGame && WindowManager::Instance().GetCurWindowCount() == 1) {
        GameManager::Instance().GoMenuPanel();
    }
    // Leaving stops a running download. The completion callbacks also test IsClosed, so a late
    // answer cannot open a quiz.
    if (_isDownloading) {
        if (ResUpdate* res = resUpdate()) res->StopDownload();
        _isDownloading = false;
    }
    _atlas.Reset();
    _sounds.Reset();
    Window::Back();
}

}  // namespace orvella
