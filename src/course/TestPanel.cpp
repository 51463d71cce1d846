/*
 * Runs a quiz from the first question to the saved grade. InitData() starts an attempt, which
 * loads the table and picks the questions; initTitle() then sets up one question at a time,
 * submit() judges the answer, moveOn() slides to the next, and past the last one settle() shows
 * the result and saveScore() sends it. Init() has to come first, since it finds the parts these
 * steps fill. Loads, sounds and tweens finish later, so their callbacks hold a Ref and most
 * compare a copy of _token, which changes with each question and on closing. The flags _bAsking,
 * _bSubmited, _bMovingOn and _bResultShown decide which input counts.
 */
#include "src/course/TestPanel.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/course/QuizGrading.h"
#include "src/course/SharePanel.h"
#include "src/net/Constant.h"
#include "src/net/ServerReply.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

namespace {

// These letters name both the option objects under the grid and the option clips in a question's
// sound bundle, and TestInfo::RightOpt is compared with them, so the three have to agree.
constexpr const char* LETTERS[] = {"A", "B", "C"};

engine::Image* imageOf(engine::SceneObject* o) {
    return o != nullptr ? o->GetComponent<engine::Image>() : nullptr;
}

void setText(engine::SceneObject* o, const std::string& text) {
    if (o == nullptr) return;
    if (auto* t = o->GetComponent<engine::Text>()) t->SetText(text);
}

void setActive(engine::SceneObject* o, bool active) {
    if (o != nullptr) o->SetActive(active);
}

// Looks for the dialog by name on the high panel; a missing main or high panel counts as no
// dialog. While one is open, callers leave the remote's focus alone and store their target for
// later.
bool confirmOpen() {
    MainPanel* main = GameManager::Instance().GetMainPanel();
    engine::SceneObject* high = main != nullptr ? main->GetHighPanel() : nullptr;
    return high != nullptr && high->Find("ConfirmPanel") != nullptr;
}

}  // namespace

// A copy is a window not yet opened: it keeps the template's settings only.
TestPanel::TestPanel(const TestPanel& other) : Window(other), Share(other.Share) {}

void TestPanel::Awake() {
    // The openers start the attempt by name (the selection, the direct launch, the watch layout).
    RegisterMethod("InitData", [this](std::string_view id) { InitData(std::string(id)); });
}

void TestPanel::Init() {
    Window::Init();
    AudioManager::Instance().StopBgSound();
    LoadAbList = std::vector<std::string>{ATLAS_BUNDLE};
    // Has to precede wireButtons(), which attaches its listeners to the parts found here.
    findParts();
    engine::Ref<TestPanel> self(this);
    // The quiz does not wait for the atlas. If it has not arrived when the result is shown,
    // settle() leaves the medal and stars with their present sprites.
    ResourceManager::Instance().Load(ATLAS_BUNDLE, [self](std::shared_ptr<engine::AssetBundle> b) {
        TestPanel* p = self.Get();
        if (p == nullptr || p->IsClosed()) return;
        p->_abAtlas = std::move(b);
        if (!p->_abAtlas)
            engine::Log::Error("COURSE: the quiz has no medal atlas {}", ATLAS_BUNDLE);
    });
    wireButtons();
}

void TestPanel::findParts() {
    GameManager& game = GameManager::Instance();
    engine::SceneObject& root = GetSceneObject();
    // The template carries a card for each layout; the one not in use is switched off, and all
    // later look-ups inside the card go through the chosen one.
    engine::SceneObject* card = root.Find(game.WatchMode ? "window2" : "window");
    setActive(root.Find(game.WatchMode ? "window" : "window2"), false);
    if (card == nullptr) {
        engine::Log::Error("COURSE: TestPanel template has no question card");
        return;
    }
    card->SetActive(true);
    _window = card;
    _quaGrid = card->Find("quation");
    if (engine::SceneObject* raw = card->Find("Image/RawImage")) {
        _img = raw->GetComponent<engine::RawImage>();
    }
    if (engine::SceneObject* t = card->Find("Text")) _text = t->GetComponent<engine::Text>();
    if (engine::SceneObject* p = root.Find("progress")) _progress = p->GetComponent<engine::Text>();
    _play = card->Find("play");
    _btSubmit = card->Find("submit");
    // Remembered as the button's resting look: SelectOption() replaces it with the pressed sprite
    // and submit() puts it back.
    if (engine::Image* img = imageOf(_btSubmit.Get())) _spBtSubmit = img->sprite;
    _settle = root.Find("settlement");
    // A reference set in the template survives copying and wins; the search by name is the
    // fallback.
    if (Share.Get() == nullptr) {
        if (engine::SceneObject* share = root.Find("Share"))
            Share = share->GetComponent<SharePanel>();
    }
    // Back() treats an active share panel as the topmost layer, so one left active in the template
    // would swallow the first press.
    if (SharePanel* share = Share.Get()) share->GetSceneObject().SetActive(false);
    if (engine::SceneObject* s = _settle.Get()) _light = s->Find("light");

    const float rate =
        game.GetMainPanel() != nullptr ? game.GetMainPanel()->GetScreenAutoSizeRate() : 1.0f;
    card->GetTransform().SetLocalScale(glm::vec3(rate));
    if (engine::SceneObject* s = _settle.Get()) {
        s->GetTransform().SetLocalScale(glm::vec3(rate));
        if (game.WatchMode) {
            if (auto* rt = engine::AsRectTransform(s->GetTransform())) {
                rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 600.0f);
                rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, 500.0f);
            }
        }
    }
}

void TestPanel::wireButtons() {
    GameManager& game = GameManager::Instance();
    engine::SceneObject& root = GetSceneObject();
    engine::Ref<TestPanel> self(this);
    if (engine::SceneObject* play = _play.Get()) {
        MyUtils::AddButtonListener(
            *play,
            [self] {
                if (TestPanel* p = self.Get()) p->playTitleAudio();
            },
            true);
    }
    if (engine::SceneObject* s = _settle.Get()) {
        if (engine::SceneObject* back = s->Find("back")) {
            MyUtils::AddButtonListener(
                *back,
                [self] {
                    // Read at the moment of the press. Two signal values leave the app from the
                    // result card, whereas the corner button below does so for one of them; with
                    // the rest both buttons go through Back().
                    const SignalType sig = GameManager::Instance().Signal;
                    if (sig == SignalType::vovozazez || sig == SignalType::didaduvari) {
                        GameManager::QuitApp();
                    } else if (TestPanel* p = self.Get()) {
                        p->Back();
                    }
                },
                true);
        }
        if (engine::SceneObject* again = s->Find("again")) {
            MyUtils::AddButtonListener(
                *again,
                [self] {
                    if (TestPanel* p = self.Get()) p->again();
                },
                true);
        }
    }
    // The parent check passes over a "back" found deeper down, as the result card and the share
    // card have their own with other actions. With the remote the corner button is hidden.
    if (engine::SceneObject* back = root.Find("back"); back != nullptr && back->Parent() == &root) {
        back->SetActive(!game.RemoteControl);
        MyUtils::RemoveButtonListener(*back);
        MyUtils::AddButtonListener(
            *back,
            [self] {
                if (GameManager::Instance().Signal == SignalType::didaduvari) {
                    GameManager::QuitApp();
                } else if (TestPanel* p = self.Get()) {
                    p->Back();
                }
            },
            true);
    }
    for (const char* letter : LETTERS) {
        engine::SceneObject* opt = option(letter);
        if (opt == nullptr) continue;
        const std::string l = letter;
        // With the remote, OK on an option chooses and answers in one step, so the submit button
        // is hidden further down. With touch, a tap merely selects, and the submit button answers
        // with the selection.
        if (game.RemoteControl) {
            MyUtils::AddButtonListener(*opt, [self, l] {
                TestPanel* p = self.Get();
                if (p == nullptr || p->_bSubmited) return;
                // Has to be set before submit(), which refuses to go on while _strCurOpt is empty.
                p->_strCurOpt = l;  // OK answers with the focused option, read or not
                p->submit(l);
            });
        } else {
            MyUtils::RemoveButtonHighPress(*opt);
            MyUtils::AddButtonListener(*opt, [self, l] {
                if (TestPanel* p = self.Get()) p->SelectOption(l);
            });
        }
    }
    if (!game.RemoteControl) {
        if (engine::SceneObject* play = _play.Get()) MyUtils::RemoveButtonHighPress(*play);
        if (engine::SceneObject* submit = _btSubmit.Get()) {
            MyUtils::AddButtonListener(
                *submit,
                [self] {
                    if (TestPanel* p = self.Get()) p->submit(p->_strCurOpt);
                },
                true);
        }
    }
    // Channels whose hosts have no sharing, and the watch, show no share button.
    const SignalType sig = game.Signal;
    const bool shareOffered = !game.WatchMode && Share.Get() != nullptr &&
                              sig != SignalType::duzodAudio && sig != SignalType::rezerar &&
                              sig != SignalType::didaduvari && sig != SignalType::rivereva &&
                              sig != SignalType::darodidud;
    engine::SceneObject* share = root.Find("share");
    setActive(share, shareOffered);
    if (engine::SceneObject* button = share != nullptr ? share->Find("share") : nullptr;
        button != nullptr && shareOffered) {
        MyUtils::AddButtonListener(
            *button,
            [self] {
                if (TestPanel* p = self.Get()) p->onShare();
            },
            true);
    }
    setActive(root.Find("tip"), game.RemoteControl);
    setActive(_btSubmit.Get(), !game.RemoteControl);
}

void TestPanel::onShare() {
    SharePanel* share = Share.Get();
    if (share == nullptr || _testList.empty()) {
        return;
    }
    // Of ten questions, index 9 is the last. Once answered it can still be shared, because no
    // further question replaces it; an answered question before it cannot.
    const bool last = _curIndex + 1 >= static_cast<int>(_testList.size());
    if (_bSubmited && !_bResultShown && !last) {
        return;  // the card is on its way to the next question
    }
    // The result is shared with the values settle() left in the members, so the card repeats what
    // is on the screen.
    if (_bResultShown) {
        share->ShowScoreShare(_score, _comments, _stars, _abAtlas);
        return;
    }
    const TestInfo& q = _testList[static_cast<size_t>(_curIndex)];
    engine::RawImage* img = _img.Get();
    share->ShowTestShare(img != nullptr ? img->texture : nullptr, q.Title, q.Options);
}

engine::SceneObject* TestPanel::option(const std::string& letter) const {
    engine::SceneObject* grid = _quaGrid.Get();
    return grid != nullptr ? grid->Find(letter) : nullptr;
}

// The name found here goes into the bundle paths of the attempt; an unknown id leaves it empty.
// Entering this way is recorded as an event, while a repeat through again() is not.
void TestPanel::InitData(const std::string& courseId) {
    _curCourseId = courseId;
    auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
    _courseName = info ? info->Name : std::string();
    startAttempt(true);
}

void TestPanel::startAttempt(bool recordEvent) {
    engine::Ref<TestPanel> self(this);
    // Captured by value because the callback unloads this bundle before it checks the panel: the
    // table's bundle has to be released even if the quiz was closed while it loaded.
    const std::string configBundle = _strCourseTest + _courseName + "/config";
    ConfigManager::Instance().GetCourseTestDc(
        _curCourseId, [self, configBundle](std::vector<TestInfo> questions) {
            // The table is read: its bundle is not needed for the attempt.
            ResourceManager::Instance().Unload(configBundle);
            TestPanel* p = self.Get();
            if (p == nullptr || p->IsClosed()) return;
            if (questions.empty()) {
                // Nothing to ask: an empty attempt would save a grade of 0.
                engine::Log::Error("COURSE: course {} has no test questions", p->_curCourseId);
                Toast::Show("资源错误或不存在，请重新下载！");
                // Makes Back() close at once, without asking whether to leave a quiz that never
                // began.
                p->_bQuit = true;
                p->Back();
                return;
            }
            // Drawn afresh for each attempt, so a repeat gets a new order and, in a course with
            // more questions than the limit, possibly other questions.
            p->_testList = PickQuestions(questions, p->_random);
            p->initTitle(0);
        });
    if (recordEvent) {
        AnalysisManager::Instance().RecordEvent(AnalyticsEventID::ENTER_TEST, _courseName);
    }
}

// Sets up question `index`, counted from 0; with ten questions, index 10 leads to the result. The
// text and options are filled at once, while the picture and the sounds load independently: the
// picture brings the card in, and the sounds open the question for answers.
void TestPanel::initTitle(int index) {
    if (index >= static_cast<int>(_testList.size())) {
        engine::Log::Info("COURSE: 答题结束");
        settle();
        return;
    }
    // Must run before the two bundle names below are overwritten, since they are the record of
    // what is to be unloaded.
    releaseLastAb();
    const TestInfo& q = _testList[static_cast<size_t>(index)];
    // Splits at the first underscore: "animal_big_cat" gives bundle "animal" and picture
    // "big_cat". Without an underscore the whole text is the bundle and the picture name is empty.
    const size_t us = q.PicPath.find('_');
    const std::string picBundle = q.PicPath.substr(0, us);
    const std::string picName = us == std::string::npos ? std::string() : q.PicPath.substr(us + 1);
    _strAbPic = "course/" + _courseName + "/atlas/knowpoint/" + picBundle;
    _strAbSounds = _strCourseTest + _courseName + "/sounds/" + q.Id;
    // Closes the question to answers and reading until onSounds() opens it again.
    _bAsking = false;
    _bCardIn = false;
    _bMovingOn = false;
    // Raised before the loads are requested, so that their callbacks carry the new value and
    // anything still under way for the previous question no longer matches.
    const int token = ++_token;
    engine::Ref<TestPanel> self(this);
    ResourceManager& res = ResourceManager::Instance();
    res.Load(_strAbPic, [self, token, picName](std::shared_ptr<engine::AssetBundle> b) {
        TestPanel* p = self.Get();
        if (p == nullptr || p->IsClosed() || token != p->_token) return;
        if (engine::RawImage* img = p->_img.Get()) {
            engine::TexturePtr tex;
            if (b) {
                if (auto t = b->LoadAsset<engine::Texture>(picName)) tex = t.Lock();
            }
            if (!tex) engine::Log::Warn("COURSE: question picture {} is missing", picName);
            // Set even when null: a missing picture clears the image instead of leaving the
            // previous question's picture beside the new text, and the card still slides in.
            img->SetTexture(tex);
        }
        p->onPicture(token, std::move(b));
    });
    res.Load(_strAbSounds, [self, token, index](std::shared_ptr<engine::AssetBundle> b) {
        TestPanel* p = self.Get();
        if (p == nullptr || p->IsClosed() || token != p->_token) return;
        p->onSounds(token, index, std::move(b));
    });

    if (engine::Text* t = _text.Get()) t->SetText(q.Title);
    if (engine::Text* c = _progress.Get()) {
        c->SetText(std::to_string(index + 1) + "/" + std::to_string(_testList.size()));
    }
    if (engine::SceneObject* grid = _quaGrid.Get()) {
        size_t k = 0;
        for (engine::SceneObject* child : grid->Children()) {
            // Slots beyond the question's options are hidden, and the mark of the right answer is
            // cleared on every slot, as the grid is reused from question to question.
            const bool used = k < q.Options.size();
            if (used) setText(child->Find("Text"), q.Options[k]);
            setActive(child->Find("right"), false);
            child->SetActive(used);
            ++k;
        }
    }
    if (GameManager::Instance().RemoteControl) {
        // With the remote each question starts on the play button; moving from there onto an
        // option reads that option aloud.
        focusAfterFrame(_play.Get(), true);
    }
    hideSelection();
}

void TestPanel::onPicture(int, std::shared_ptr<engine::AssetBundle>) {
    engine::SceneObject* card = _window.Get();
    if (card == nullptr) {
        return;
    }
    engine::Transform& t = card->GetTransform();
    // Stopped before the position is set, because a slide still running would go on writing x and
    // pull the card away from its starting point.
    engine::KillTweens(card);
    // From the right at the card's own height (the template places it below the counter).
    t.SetLocalPosition(glm::vec3(CARD_OFF_RIGHT, t.LocalPosition().y, 0.0f));
    engine::Ref<TestPanel> self(this);
    const int token = _token;
    engine::DoLocalMoveX(t, 0.0f, SLIDE_SECONDS)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, token] {
            TestPanel* p = self.Get();
            if (p == nullptr || p->IsClosed() || token != p->_token) return;
            // Feeds the log line and nothing else here: answers depend on _bAsking, so an option
            // can be chosen while the card is still sliding in.
            p->_bCardIn = true;
            p->logWhenReady();
        });
}

// Opens the question for answers, even when its sounds are missing. The flags, the bundle and the
// index are all set before playTitleAudio(), which returns early on the old flags and reads the
// clips of _curIndex.
void TestPanel::onSounds(int, int index, std::shared_ptr<engine::AssetBundle> bundle) {
    if (!bundle) engine::Log::Warn("COURSE: question sounds {} are missing", _strAbSounds);
    _bSubmited = false;
    _bAsking = true;
    _curAbSounds = std::move(bundle);
    _curIndex = index;
    playTitleAudio();
    logWhenReady();
}

// One line once a question is on the screen and open for answers (tours and logs wait for it).
void TestPanel::logWhenReady() {
    // The slide and the sounds finish in either order and each calls this once, so the later of
    // the two finds both flags set and the line is logged a single time.
    if (_bCardIn && _bAsking) {
        engine::Log::Info("COURSE: question {}/{} is ready", _curIndex + 1, _testList.size());
    }
}

// Can be called repeatedly: settle() and then close() both do so after the last question. Clearing
// the names makes the later call unload nothing.
void TestPanel::releaseLastAb() {
    ResourceManager& res = ResourceManager::Instance();
    for (std::string* name : {&_strAbPic, &_strAbSounds}) {
        if (!name->empty()) res.Unload(*name);
        name->clear();
    }
    _curAbSounds.reset();
}

void TestPanel::playTitleAudio() {
    if (_bSubmited || !_bAsking) {
        return;
    }
    // Drops the pending step of a reading already under way, so that pressing play again starts
    // from the question instead of running two readings side by side.
    Timing::Instance().RemoveTimingEventsByBelong(AudioManager::TIMER_OWNER);
    readFrom(0);
}

// Reads clip `clip` of the question (0: the question, 1…: its options) and then the next. Only
// the options the question has are read: a two-option question does not ask for a "C".
void TestPanel::readFrom(int clip) {
    if (_bSubmited || !_curAbSounds || _testList.empty()) {
        return;
    }
    const TestInfo& q = _testList[static_cast<size_t>(_curIndex)];
    // The cap of 3 keeps clip − 1 inside LETTERS: with five options clip 3 still reads "C", and
    // clip 4 ends the reading.
    if (clip > static_cast<int>(std::min<size_t>(q.Options.size(), 3))) {
        return;
    }
    const std::string name = clip == 0 ? "question" : LETTERS[clip - 1];
    auto asset = _curAbSounds->LoadAsset<const engine::AudioClip>(name);
    if (!asset) {
        return;  // a missing clip ends the reading
    }
    engine::Ref<TestPanel> self(this);
    const int token = _token;
    // Each clip starts the next from its finish callback. The chain ends when the question
    // changes, through the token, or when an answer is given, through the _bSubmited check at the
    // top.
    AudioManager::Instance().PlaySound(asset.Lock(), [self, token, clip] {
        TestPanel* p = self.Get();
        if (p != nullptr && !p->IsClosed() && token == p->_token) p->readFrom(clip + 1);
    });
}

// Reads one option and makes it the current choice. Touch arrives here through SelectOption(), the
// remote by moving the focus onto an option.
void TestPanel::playOptAudio(const std::string& letter) {
    if (_bSubmited) {
        return;
    }
    AudioManager& audio = AudioManager::Instance();
    // Without this the finish callback of the interrupted question reading could still fire and
    // read the next clip over the option.
    audio.RemoveAudioTimeListener();
    if (_curAbSounds) {
        if (auto clip = _curAbSounds->LoadAsset<const engine::AudioClip>(letter)) {
            audio.PlaySound(clip.Lock());
        }
    }
    // Outside the clip check, so an option without sound can still be chosen.
    _strCurOpt = letter;
}

void TestPanel::SelectOption(const std::string& letter) {
    if (_bSubmited || !_bAsking) {
        return;
    }
    playOptAudio(letter);
    // Switches the earlier mark off before the new one is lit, so one option at most appears
    // selected.
    hideSelection();
    engine::SceneObject* opt = option(letter);
    if (engine::SceneObject* mark = opt != nullptr ? opt->Find("select") : nullptr) {
        mark->SetActive(true);
        _goSelectBg = mark;
    }
    if (engine::Image* img = imageOf(_btSubmit.Get())) {
        if (auto* button = _btSubmit.Get()->GetComponent<engine::Button>()) {
            // The pressed look shows that an answer is ready to be submitted; a button without
            // such a sprite keeps its present one.
            if (button->spriteState.pressedSprite) img->sprite = button->spriteState.pressedSprite;
        }
        img->SetVerticesDirty();
    }
}

void TestPanel::hideSelection() {
    if (engine::SceneObject* mark = _goSelectBg.Get()) mark->SetActive(false);
    _goSelectBg = nullptr;
}

// Judges the answer, shows the right option and hands over to moveOn(). A press before the
// question is open or after it was answered is ignored, so a question is counted once.
void TestPanel::submit(const std::string& letter) {
    if (_bSubmited || !_bAsking) {
        return;
    }
    // Checked before _bSubmited is set: a press without a choice shows the hint and leaves the
    // question open.
    if (_strCurOpt.empty()) {
        Toast::Show(NO_CHOICE_TOAST);
        return;
    }
    _bSubmited = true;
    const TestInfo& q = _testList[static_cast<size_t>(_curIndex)];
    const bool right = letter == q.RightOpt;
    if (right) {
        engine::Log::Info("COURSE: 选择正确");
        ++_rightNum;
    } else {
        engine::Log::Info("COURSE: 选择错误");
    }
    // The right option is marked after a wrong answer as well, so the child sees the solution. The
    // mark is remembered because moveOn() switches it off when the card has left.
    engine::SceneObject* rightOpt = option(q.RightOpt);
    if (engine::SceneObject* mark = rightOpt != nullptr ? rightOpt->Find("right") : nullptr) {
        mark->SetActive(true);
        _goRightMark = mark;
    }
    // The submit button passes _strCurOpt itself by reference, so `letter` is empty after this
    // line; the comparison with RightOpt has to stay above it.
    _strCurOpt.clear();
    if (engine::Image* img = imageOf(_btSubmit.Get())) {
        img->sprite = _spBtSubmit;
        img->SetVerticesDirty();
    }
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    engine::Ref<TestPanel> self(this);
    const int token = _token;
    // The quiz goes on when the answer sound ends, which leaves the mark visible for that long.
    audio.PlaySound(right ? RIGHT_SOUND : WRONG_SOUND, [self, token] {
        TestPanel* p = self.Get();
        if (p != nullptr && !p->IsClosed() && token == p->_token) p->moveOn();
    });
    // Without a clip there is no ending to wait for, so the quiz moves on at once. Should the
    // finish callback come as well, _bMovingOn turns the second call into nothing.
    if (!AudioManager::LoadBuiltinClip(right ? RIGHT_SOUND : WRONG_SOUND)) {
        moveOn();  // no sound to wait for
    }
}

void TestPanel::moveOn() {
    // The finish of the answer sound, a missing sound and a declined leave question can each lead
    // here; without the flag a question could be skipped. initTitle() clears it for the next one.
    if (_bMovingOn) {
        return;
    }
    _bMovingOn = true;
    AudioManager::Instance().PlayAudioOneShot(NEXT_SOUND);
    engine::SceneObject* card = _window.Get();
    if (card == nullptr) {
        return;
    }
    engine::Ref<TestPanel> self(this);
    const int token = _token;
    engine::KillTweens(card);
    // The right mark stays on during the slide and goes off once the card is out of sight. The
    // next index then leads to either another question or the result.
    engine::DoLocalMoveX(card->GetTransform(), CARD_OFF_LEFT, SLIDE_SECONDS)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, token] {
            TestPanel* p = self.Get();
            if (p == nullptr || p->IsClosed() || token != p->_token) return;
            setActive(p->_goRightMark.Get(), false);
            p->initTitle(p->_curIndex + 1);
        });
}

void TestPanel::settle() {
    releaseLastAb();
    _bAsking = false;
    // The question card waits off the screen; on a wide screen its edge would still show.
    setActive(_window.Get(), false);
    // Seven right answers give 70 and three stars, nine give 90 and four. A course of six
    // questions reaches at most 60, which is two stars.
    _score = QUIZ_POINTS_PER_RIGHT * _rightNum;
    const QuizGrade grade = GradeScore(_score);
    _stars = grade.stars;
    if (!grade.comment.empty()) _comments = std::string(grade.comment);
    const std::string result =
        "<size=50>" + std::to_string(_score) + "</size><size=30>分</size>  " + _comments;
    engine::SceneObject* card = _settle.Get();
    // Without a result card there is no slide whose end would send the grade, so it is sent
    // directly.
    if (card == nullptr) {
        saveScore();
        return;
    }
    if (_abAtlas) {
        if (engine::Image* medal = imageOf(card->Find("medal"))) {
            if (auto s = _abAtlas->LoadAsset<engine::Sprite>(std::to_string(_stars))) {
                medal->sprite = s.Lock();
            }
            medal->SetVerticesDirty();
        }
        auto full = _abAtlas->LoadAsset<engine::Sprite>("star_full");
        auto empty = _abAtlas->LoadAsset<engine::Sprite>("star_empty");
        if (engine::SceneObject* stars = card->Find("star")) {
            int k = 0;
            for (engine::SceneObject* slot : stars->Children()) {
                if (engine::Image* img = imageOf(slot)) {
                    // The slots count from 0: with four stars, slots 0 to 3 are full and slot 4 is
                    // empty. A sprite missing from the atlas leaves the slot's image as it was.
                    auto& s = k < _stars ? full : empty;
                    if (s) img->sprite = s.Lock();
                    img->SetVerticesDirty();
                }
                ++k;
            }
        }
    }
    setText(card->Find("Text"), result);
    engine::SceneObject& root = GetSceneObject();
    setActive(root.Find("tip"), false);
    if (engine::Text* c = _progress.Get()) c->GetSceneObject().SetActive(false);
    card->GetTransform().SetLocalPosition(glm::vec3(0.0f, RESULT_START_Y, 0.0f));
    setActive(root.Find("mask"), true);
    card->SetActive(true);
    // Set before the card starts to slide: from here on again() responds, sharing offers the
    // result instead of the question, and close() knows there is a grade to send.
    _bResultShown = true;

    engine::SceneObject* againButton = card->Find("again");
    // Touch users get the highlighted look on the button as a hint, while the remote gets real
    // focus on it, as long as no dialog is in the way.
    if (!GameManager::Instance().RemoteControl) {
        if (engine::Image* img = imageOf(againButton)) {
            auto* button = againButton->GetComponent<engine::Button>();
            if (button != nullptr && button->spriteState.highlightedSprite) {
                img->sprite = button->spriteState.highlightedSprite;
                img->SetVerticesDirty();
            }
        }
    } else if (WindowManager::Instance().GetCurWindowCount() > 1 && confirmOpen()) {
        // The leave question is open and holds the focus, so the button is stored as the place to
        // return to instead of being focused under the dialog.
        RemoteController::Instance().RemoveAllListener();
        RemoteController::Instance().SetLastWindowSelectedGo(againButton);
    } else {
        RemoteController::Instance().ChangeSelectedTarget(againButton, false, {});
    }
    AudioManager::Instance().PlaySound(OVER_SOUND);

    if (engine::SceneObject* light = _light.Get()) {
        // The turning light is for two stars and more. It is switched off explicitly for one star
        // or none, since an earlier attempt may have left it on.
        light->SetActive(_stars > 1);
        engine::KillTweens(light);
        if (_stars > 1) {
            engine::Ref<engine::SceneObject> lightRef(light);
            // Turns the light a full circle from 0 to −360 degrees, repeated without end. The
            // light is passed as the tween's target so that KillTweens(light) in again() and
            // close() can stop it.
            engine::DoValue(
                0.0f, -360.0f, LIGHT_TURN_SECONDS,
                [lightRef](float angle) {
                    if (engine::SceneObject* l = lightRef.Get()) {
                        l->GetTransform().SetLocalRotation(
                            glm::quat(glm::vec3(0.0f, 0.0f, glm::radians(angle))));
                    }
                },
                light)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1);
        }
    }
    engine::Ref<TestPanel> self(this);
    engine::KillTweens(card);
    engine::DoLocalMoveY(card->GetTransform(), 0.0f, SLIDE_SECONDS)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            if (TestPanel* p = self.Get(); p != nullptr && !p->IsClosed()) p->saveScore();
        });
}

void TestPanel::saveScore() {
    // The end of the result card's slide and close() can both ask for the same grade to be sent;
    // the flag lets the first one through.
    if (_bSaveSent) {
        return;
    }
    _bSaveSent = true;
    WebRequest* web = GameManager::Instance().GetWebRequest();
    UserInfoManager* user = UserInfoManager::Instance();
    if (web == nullptr || user == nullptr) {
        engine::Log::Warn("COURSE: no server to save the grade of course {}", _curCourseId);
        return;
    }
    FieldMap fields{
        {"token", user->GetToken()}, {"appId", _curCourseId}, {"grade", std::to_string(_score)}};
    engine::Ref<TestPanel> self(this);
    // Course and score are copied because the reply may come after the panel is gone, and the
    // local store is updated from the callback regardless.
    const std::string course = _curCourseId;
    const int score = _score;
    // The grade is kept when the server accepts it even if the child has left the quiz by then.
    web->HttpRequest(
        std::move(fields), Constant::HTTP_SAVE_USER_TEST_GRADE,
        [self, course, score](const std::string& code, const nlohmann::json& reply) {
            if (code == "1000") {
                engine::Log::Info("COURSE: the grade {} of course {} is saved", score, course);
                if (UserInfoManager* u = UserInfoManager::Instance()) {
                    u->SetTestScore(course, std::to_string(score));
                }
            } else {
                engine::Log::Warn("COURSE: the grade of course {} was refused: {}", course, code);
                Toast::Show(ReplyText(reply, "desc").value_or(""));
            }
            if (TestPanel* p = self.Get()) p->_bQuit = true;
        });
}

void TestPanel::again() {
    // Accepts the button while a result is up and ignores further presses, since the flag is
    // cleared right after.
    if (!_bResultShown) {
        return;
    }
    _bResultShown = false;
    setActive(_settle.Get(), false);
    setActive(_window.Get(), true);
    setActive(GetSceneObject().Find("mask"), false);
    // The light's turn has no end of its own and would keep running on the hidden card.
    if (engine::SceneObject* light = _light.Get()) engine::KillTweens(light);
    if (engine::Text* c = _progress.Get()) c->GetSceneObject().SetActive(true);
    setActive(GetSceneObject().Find("tip"), GameManager::Instance().RemoteControl);
    _rightNum = 0;
    _bSaveSent = false;
    // Until the new table arrives, the empty list keeps sharing and reading from using the
    // previous attempt's questions.
    _testList.clear();
    startAttempt(false);
}

// Moves the remote's focus at the end of the current frame. The target is passed as a Ref because
// it may be destroyed before then.
void TestPanel::focusAfterFrame(engine::SceneObject* target, bool optionsRead) {
    StartCoroutine(focusNextFrame(engine::Ref<engine::SceneObject>(target), optionsRead));
}

engine::Coroutine TestPanel::focusNextFrame(engine::Ref<engine::SceneObject> target,
                                            bool optionsRead) {
    co_await engine::EndOfFrame();
    engine::SceneObject* go = target.Get();
    // Both can change during the wait: the target may have been destroyed or the window closed.
    if (go == nullptr || IsClosed()) {
        co_return;
    }
    RemoteController& remote = RemoteController::Instance();
    if (WindowManager::Instance().GetCurWindowCount() > 1 && confirmOpen()) {
        // The dialog keeps the focus, and the target is stored as the one to go back to.
        remote.SetLastWindowSelectedGo(go);
        co_return;
    }
    engine::Ref<TestPanel> self(this);
    remote.ChangeSelectedTarget(go, false, [self, optionsRead](engine::SceneObject* focused) {
        TestPanel* p = self.Get();
        if (p == nullptr || focused == nullptr || !optionsRead) return;
        const std::string& name = focused->Name();
        // Matching by name leaves the play button silent. Calling playOptAudio() also makes the
        // focused option the current choice, without lighting the mark that touch uses.
        if (name == "A" || name == "B" || name == "C") p->playOptAudio(name);
    });
}

// Works through the layers in order: a closed window ignores the press, a shown share card is
// hidden, a finished quiz closes at once, and otherwise the child is asked whether to leave.
void TestPanel::Back() {
    if (IsClosed()) {
        return;
    }
    // The back key closes what lies on top first: the share card, not the quiz under it.
    if (SharePanel* share = Share.Get(); share != nullptr && share->IsShown()) {
        share->Hide();
        return;
    }
    if (_bQuit) {
        close();
        return;
    }
    // Stops the reading chain, so that the next clip does not start over the leave question.
    Timing::Instance().RemoveTimingEventsByBelong(AudioManager::TIMER_OWNER);
    AudioManager::Instance().PlaySound(QUIT_SOUND);
    engine::Ref<TestPanel> self(this);
    WindowManager::Instance().ShowConfirm(QUIT_QUESTION, [self](bool leave) {
        TestPanel* p = self.Get();
        if (p == nullptr || p->IsClosed()) return;
        if (!leave) {
            // The question asked cancelled the answer sound's finish: an answered question
            // would otherwise never move on.
            if (p->_bSubmited && !p->_bMovingOn && !p->_bResultShown) p->moveOn();
            return;
        }
        if (GameManager::Instance().Signal == SignalType::didaduvari) {
            GameManager::QuitApp();
            return;
        }
        // Recorded before closing, so that the quiz counts as finished from here on.
        p->_bQuit = true;
        p->close();
    });
}

// Brings up the next screen, sends a grade not yet sent, and then releases what the attempt holds.
// Window::Back() comes last, once the tweens are stopped and the bundles given back.
void TestPanel::close() {
    // A shown share card gives the remote's focus back before the next screen takes it.
    if (SharePanel* share = Share.Get(); share != nullptr && share->IsShown()) share->Hide();
    GameManager& game = GameManager::Instance();
    // The watch returns to its selection panel, made active again here, and restarts the
    // background music that Init() stopped. Other devices open the course's test window by name.
    if (game.WatchMode) {
        MainPanel* main = game.GetMainPanel();
        engine::SceneObject* high = main != nullptr ? main->GetHighPanel() : nullptr;
        if (engine::SceneObject* select =
                high != nullptr ? high->Find("ModelSelectPanel") : nullptr) {
            select->SetActive(true);
        }
        AudioManager::Instance().PlayBgSound("sounds/main_bg");
    } else {
        WindowManager::Instance().ShowByName("CourseTestPanel");
    }
    // Left while the result card was still sliding in: its grade goes to the server all the same.
    if (_bResultShown) saveScore();
    ++_token;  // late arrivals of this attempt are dropped
    releaseLastAb();
    // The card, the light and the result card may each still be moving; their tweens are stopped
    // before the window goes.
    if (engine::SceneObject* card = _window.Get()) engine::KillTweens(card);
    if (engine::SceneObject* light = _light.Get()) engine::KillTweens(light);
    if (engine::SceneObject* s = _settle.Get()) engine::KillTweens(s);
    _abAtlas.reset();
    Window::Back();
}

}  // namespace orvella
