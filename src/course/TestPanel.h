// TestPanel: the quiz window. Up to ten picture questions of one course, in a fresh random order
// each attempt; each slides in from the right with its picture ("Image/RawImage"), question
// ("Text") and up to three options ("quation/A", "B", "C", each with "Text", a selection mark
// "select" and a right-answer mark "right"). The question and its options are read aloud.
//
// Touch: pressing an option reads it and marks it; "submit" answers with the marked option.
// Remote: moving the focus onto an option reads it; OK on it answers at once.
// An answer shows the right option's mark, plays the right or wrong sound and then slides the
// card out to the left; the next question's sounds arriving opens it for answers again, so
// presses during the slides do nothing.
//
// After the last question the result card ("settlement") slides down with the score (ten points
// a right answer), the medal and stars of GradeScore, its comment and, above one star, a turning
// light; the score goes to the server. The course's grade is kept (UserInfoManager) only when
// the server accepts it — also when the child has left the quiz by then — and a refusal shows the
// server's message. Leaving asks first unless the server answered the save (or the child already
// confirmed once); "again" starts a new attempt and keeps that.
//
// The question card is "window", or "window2" in the watch layout.
//
// Timers: the readings run on the audio manager's finish timers (owner "AudioManager").
// Main thread only.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Ref.h"
#include "src/app/Window.h"
#include "src/content/ContentRecords.h"

namespace engine {
class AssetBundle;
class Button;
class RawImage;
class SceneObject;
class Text;
}  // namespace engine

namespace orvella {

class SharePanel;

class TestPanel : public Window {
    ORVELLA_COMPONENT(TestPanel)

public:
    static constexpr const char* ATLAS_BUNDLE = "Atlas/testPanel";
    static constexpr float SLIDE_SECONDS = 0.3f;
    static constexpr float CARD_OFF_RIGHT = 1200.0f;
    static constexpr float CARD_OFF_LEFT = -1200.0f;
    static constexpr float RESULT_START_Y = 700.0f;
    static constexpr float LIGHT_TURN_SECONDS = 5.0f;
    static constexpr const char* RIGHT_SOUND = "sounds/test/right";
    static constexpr const char* WRONG_SOUND = "sounds/test/wrong";
    static constexpr const char* NEXT_SOUND = "sounds/test/next";
    static constexpr const char* OVER_SOUND = "sounds/test/over";
    static constexpr const char* QUIT_SOUND = "sounds/test/quit";
    static constexpr const char* QUIT_QUESTION = "小朋友,你要退出挑战吗？";
    static constexpr const char* NO_CHOICE_TOAST = "请选择一个答案!";

    // The share card over the quiz (the template's "Share"; found by name when not set).
    engine::Ref<SharePanel> Share;

    TestPanel() = default;
    TestPanel(const TestPanel& other);

    void Init() override;
    void Back() override;

    // Starts an attempt on a course (the opener calls it once the window is shown).
    void InitData(const std::string& courseId);
    // Touch: reads and marks an option. Remote and "submit": answers.
    void SelectOption(const std::string& letter);
    void submit(const std::string& letter);

    // ---- Queries ----
    const std::vector<TestInfo>& Questions() const { return _testList; }
    int CurrentIndex() const { return _curIndex; }
    int RightCount() const { return _rightNum; }
    bool IsAnswered() const { return _bSubmited; }
    bool IsAsking() const { return _bAsking; }
    // The question's card has slid in and its sounds are there: it takes answers.
    bool IsReady() const { return _bCardIn && _bAsking; }
    bool CanLeaveWithoutAsking() const { return _bQuit; }
    bool IsResultShown() const { return _bResultShown; }
    int Score() const { return _score; }
    int Stars() const { return _stars; }
    const std::string& Comment() const { return _comments; }
    const std::string& SelectedOption() const { return _strCurOpt; }
    engine::SceneObject* Card() const { return _window.Get(); }
    engine::SceneObject* ResultCard() const { return _settle.Get(); }

protected:
    void Awake() override;

private:
    void findParts();
    void wireButtons();
    void startAttempt(bool recordEvent);
    void initTitle(int index);
    void onPicture(int token, std::shared_ptr<engine::AssetBundle> bundle);
    void onSounds(int token, int index, std::shared_ptr<engine::AssetBundle> bundle);
    void releaseLastAb();
    void logWhenReady();
    void playTitleAudio();
    void playOptAudio(const std::string& letter);
    void readFrom(int clip);
    void moveOn();
    void settle();
    void saveScore();
    void again();
    void close();
    void focusAfterFrame(engine::SceneObject* target, bool optionsRead);
    engine::Coroutine focusNextFrame(engine::Ref<engine::SceneObject> target, bool optionsRead);
    engine::SceneObject* option(const std::string& letter) const;
    void hideSelection();
    void onShare();

    std::string _strCourseTest = "test/";
    std::string _curCourseId;
    std::string _courseName;
    std::vector<TestInfo> _testList;
    int _curIndex = 0;
    int _token = 0;  // the question being shown; late bundle arrivals of older ones are dropped
    std::string _strAbPic;
    std::string _strAbSounds;
    std::shared_ptr<engine::AssetBundle> _curAbSounds;
    std::shared_ptr<engine::AssetBundle> _abAtlas;
    std::string _strCurOpt;
    bool _bSubmited = false;
    bool _bAsking = false;
    bool _bMovingOn = false;
    bool _bCardIn = false;  // the card has slid in
    bool _bResultShown = false;
    int _rightNum = 0;
    int _score = 0;
    int _stars = 0;
    std::string _comments;
    bool _bQuit = false;
    bool _bSaveSent = false;  // this attempt's grade was sent (once per attempt)
    std::mt19937 _random{std::random_device{}()};

    engine::Ref<engine::SceneObject> _window;
    engine::Ref<engine::SceneObject> _quaGrid;
    engine::Ref<engine::RawImage> _img;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Text> _progress;
    engine::Ref<engine::SceneObject> _play;
    engine::Ref<engine::SceneObject> _settle;
    engine::Ref<engine::SceneObject> _light;
    engine::Ref<engine::SceneObject> _btSubmit;
    engine::SpritePtr _spBtSubmit;
    engine::Ref<engine::SceneObject> _goSelectBg;
    engine::Ref<engine::SceneObject> _goRightMark;
};

}  // namespace orvella
