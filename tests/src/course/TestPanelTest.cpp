// The quiz on the shell against orvella-server in process: questions shown, read and answered by
// touch (a submit without a choice, presses during the slides, right and wrong marks), the result
// card (score, medal, stars, comment, light) and the grade on the server and in the app; a
// refused save shows the server's message and keeps nothing; an offline save keeps nothing and
// leaving asks; leaving during an attempt asks (and a refusal goes on with the quiz), after the
// save it does not, also after "again"; a grade the server accepted but the app never wrote comes
// back at the next sign-in; the remote (also on the share card); the watch layout; sharing.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "QuizFixture.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Ref.h"
#include "engine/platform/ShareService.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/GameShare.h"
#include "src/app/WindowManager.h"
#include "src/content/ResourceManager.h"
#include "src/course/CourseTestPanel.h"
#include "src/course/TestPanel.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"

namespace orvella {
namespace {

class TestPanelTest : public testing::QuizFixture {
protected:
    void TearDown() override {
        GameManager::Instance().RemoteControl = false;
        GameManager::Instance().WatchMode = false;
        QuizFixture::TearDown();
    }
    TestPanel* OpenQuiz(const std::string& courseId) {
        TestPanel* quiz = nullptr;
        WindowManager::Instance().ShowByName("TestPanel", [&](Window* w) {
            quiz = dynamic_cast<TestPanel*>(w);
            if (quiz != nullptr) quiz->InitData(courseId);
        });
        if (quiz == nullptr) {
            ADD_FAILURE() << harness.Log().Text();
            return nullptr;
        }
        EXPECT_TRUE(WaitForQuestion(quiz, 0));
        return quiz;
    }
    // Question `index` is asked and its card has slid in. (The card's place alone does not
    // tell: before its picture arrives the card still sits where the template put it.)
    bool WaitForQuestion(TestPanel* quiz, int index) {
        return Until([&] {
            return quiz->IsReady() && quiz->CurrentIndex() == index &&
                   quiz->Card()->GetTransform().LocalPosition().x == 0.0f;
        });
    }
    // A closed quiz's window is destroyed a frame later: it is asked through a reference.
    static bool Closed(const engine::Ref<TestPanel>& quiz) {
        return quiz.Get() == nullptr || quiz.Get()->IsClosed();
    }
    engine::SceneObject* Option(TestPanel* quiz, const std::string& letter) {
        return quiz->Card()->Find("quation/" + letter);
    }
    std::string WrongLetter(const TestInfo& q) { return q.RightOpt == "A" ? "B" : "A"; }
    // Answers the current question by touch: the option, then "submit"; waits for the next
    // question or the result card.
    void Answer(TestPanel* quiz, bool right) {
        const int index = quiz->CurrentIndex();
        const TestInfo& q = quiz->Questions()[static_cast<size_t>(index)];
        TapObject(Option(quiz, right ? q.RightOpt : WrongLetter(q)));
        harness.Step(1);
        TapObject(quiz->Card()->Find("submit"));
        harness.Step(1);
        ASSERT_TRUE(quiz->IsAnswered());
        if (index + 1 < static_cast<int>(quiz->Questions().size())) {
            ASSERT_TRUE(WaitForQuestion(quiz, index + 1));
        } else {
            ASSERT_TRUE(Until([&] { return quiz->IsResultShown(); }));
        }
    }
    void AnswerAll(TestPanel* quiz, int rightCount) {
        const int n = static_cast<int>(quiz->Questions().size());
        for (int i = 0; i < n; ++i) ASSERT_NO_FATAL_FAILURE(Answer(quiz, i < rightCount));
    }
    bool ConfirmShown() { return Find("ConfirmPanel") != nullptr; }
    bool DialogSays(const std::string& text) {
        engine::SceneObject* dialog = Find("ConfirmPanel");
        if (dialog == nullptr) return false;
        for (auto* t : dialog->GetComponentsInChildren<engine::Text>(true)) {
            if (t->GetText() == text) return true;
        }
        return false;
    }
    std::string Text(engine::SceneObject* o) { return o->GetComponent<engine::Text>()->GetText(); }
};

TEST_F(TestPanelTest, AQuestionIsShownReadAndAnsweredByTouchAndPressesDuringTheSlideDoNothing) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    ASSERT_EQ(quiz->Questions().size(), 10u);
    const TestInfo q = quiz->Questions()[0];
    EXPECT_EQ(Text(quiz->Card()->Find("Text")), q.Title);
    EXPECT_EQ(Text(Find("TestPanel/progress")), "1/10");
    EXPECT_TRUE(harness.Log().Contains("question 1/10 is ready"));
    EXPECT_EQ(Text(Option(quiz, "B")->Find("Text")), q.Options[1]);
    EXPECT_NE(quiz->Card()->Find("Image/RawImage")->GetComponent<engine::RawImage>()->texture,
              nullptr);
    EXPECT_TRUE(Find("TestPanel/share")->ActiveSelf());

    // Submitting with no option chosen only asks for one.
    TapObject(quiz->Card()->Find("submit"));
    harness.Step(1);
    EXPECT_TRUE(Toasted("请选择一个答案!"));
    EXPECT_FALSE(quiz->IsAnswered());

    // A wrong option: chosen, marked, answered; the right option gets the mark.
    const std::string wrong = WrongLetter(q);
    TapObject(Option(quiz, wrong));
    harness.Step(1);
    EXPECT_EQ(quiz->SelectedOption(), wrong);
    EXPECT_TRUE(Option(quiz, wrong)->Find("select")->ActiveSelf());
    TapObject(quiz->Card()->Find("submit"));
    harness.Step(1);
    EXPECT_TRUE(quiz->IsAnswered());
    EXPECT_TRUE(Option(quiz, q.RightOpt)->Find("right")->ActiveSelf());
    EXPECT_FALSE(Option(quiz, wrong)->Find("right")->ActiveSelf());
    EXPECT_TRUE(harness.Log().Contains("选择错误"));
    EXPECT_EQ(quiz->RightCount(), 0);

    // While the card moves on, options and submit do nothing.
    ASSERT_TRUE(Until([&] { return quiz->Card()->GetTransform().LocalPosition().x < -1.0f; }));
    TapObject(Option(quiz, q.RightOpt));
    TapObject(quiz->Card()->Find("submit"));
    harness.Step(1);
    EXPECT_EQ(quiz->SelectedOption(), "");
    EXPECT_EQ(quiz->RightCount(), 0);
    ASSERT_TRUE(WaitForQuestion(quiz, 1));
    EXPECT_EQ(Text(Find("TestPanel/progress")), "2/10");
    EXPECT_FALSE(quiz->IsAnswered());
    EXPECT_FALSE(Option(quiz, q.RightOpt)->Find("right")->ActiveSelf());
}

TEST_F(TestPanelTest, TheResultShowsScoreMedalStarsAndLightAndTheServerKeepsTheGrade) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    const engine::Ref<TestPanel> ref(quiz);
    ASSERT_NO_FATAL_FAILURE(AnswerAll(quiz, 9));
    EXPECT_EQ(quiz->Score(), 90);
    EXPECT_EQ(quiz->Stars(), 4);
    engine::SceneObject* result = quiz->ResultCard();
    EXPECT_EQ(Text(result->Find("Text")),
              "<size=50>90</size><size=30>分</size>  非常优秀，争取满分");
    EXPECT_TRUE(Find("TestPanel/mask")->ActiveSelf());
    EXPECT_FALSE(Find("TestPanel/progress")->ActiveSelf());
    // The medal and the stars are the atlas's pictures (the same bundle, opened once more here).
    std::shared_ptr<engine::AssetBundle> atlas;
    ResourceManager::Instance().Load(TestPanel::ATLAS_BUNDLE, [&](auto b) { atlas = b; });
    ASSERT_TRUE(Until([&] { return atlas != nullptr; }));
    auto sprite = [&](const char* name) { return atlas->LoadAsset<engine::Sprite>(name).Lock(); };
    std::vector<engine::SpritePtr> stars;
    for (engine::SceneObject* star : result->Find("star")->Children()) {
        stars.push_back(star->GetComponent<engine::Image>()->sprite);
    }
    EXPECT_EQ(stars, (std::vector<engine::SpritePtr>{sprite("star_full"), sprite("star_full"),
                                                     sprite("star_full"), sprite("star_full"),
                                                     sprite("star_empty")}));
    EXPECT_EQ(result->Find("medal")->GetComponent<engine::Image>()->sprite, sprite("4"));
    atlas.reset();
    ResourceManager::Instance().Unload(TestPanel::ATLAS_BUNDLE);
    engine::SceneObject* light = result->Find("light");
    EXPECT_TRUE(light->ActiveSelf());
    const glm::quat before = light->GetTransform().LocalRotation();
    harness.StepSeconds(1.0);
    EXPECT_NE(light->GetTransform().LocalRotation(), before);  // it turns

    // Saved on the server; kept in the app and on the device; leaving does not ask.
    ASSERT_TRUE(Until([&] { return quiz->CanLeaveWithoutAsking(); }));
    EXPECT_EQ(services->User().GetUserInfo().TestScoreDc["1"], "90");
    EXPECT_EQ(ServerGrade("1"), "90");
    services->User().GetUserInfo().TestScoreDc.clear();
    services->User().GetAppLocalData();
    EXPECT_EQ(services->User().GetUserInfo().TestScoreDc["1"], "90");

    Press("TestPanel/settlement/back");
    harness.Step(2);
    EXPECT_FALSE(ConfirmShown());
    EXPECT_TRUE(Closed(ref));
    ASSERT_TRUE(
        Until([&] { return Find("CourseTestPanel/Scroll View/Viewport/Content/1") != nullptr; }));
}

TEST_F(TestPanelTest, ARefusedSaveShowsTheServersMessageAndKeepsNothing) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    services->User().GetUserInfo().Token = std::string(64, 'a');  // the server knows no such user
    ASSERT_NO_FATAL_FAILURE(AnswerAll(quiz, 10));
    ASSERT_TRUE(Until([&] { return quiz->CanLeaveWithoutAsking(); }));
    EXPECT_TRUE(harness.Log().Contains("TOAST: 登录已过期，请重新登录"));  // the server's desc
    EXPECT_EQ(services->User().GetUserInfo().TestScoreDc.count("1"), 0u);
    EXPECT_TRUE(quiz->IsResultShown());  // the result stays
}

TEST_F(TestPanelTest, AnOfflineSaveKeepsNothingAndLeavingAsks) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    const engine::Ref<TestPanel> ref(quiz);
    SetOnline(false);
    ASSERT_NO_FATAL_FAILURE(AnswerAll(quiz, 10));
    harness.StepSeconds(1.0);
    EXPECT_FALSE(quiz->CanLeaveWithoutAsking());
    EXPECT_EQ(services->User().GetUserInfo().TestScoreDc.count("1"), 0u);
    EXPECT_FALSE(prompts.toasts.empty());  // the network layer's own message
    Press("TestPanel/settlement/back");
    harness.Step(2);
    EXPECT_TRUE(ConfirmShown());
    EXPECT_FALSE(Closed(ref));
}

TEST_F(TestPanelTest, LeavingDuringAnAttemptAsksAndStayingGoesOnWithTheQuiz) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    const engine::Ref<TestPanel> ref(quiz);
    const TestInfo q = quiz->Questions()[0];
    TapObject(Option(quiz, q.RightOpt));
    harness.Step(1);
    TapObject(quiz->Card()->Find("submit"));
    harness.Step(1);
    // Back while the answer's sound plays: the question; staying moves on to the next question.
    Press("TestPanel/back");
    harness.Step(2);
    ASSERT_TRUE(ConfirmShown());
    EXPECT_TRUE(DialogSays(TestPanel::QUIT_QUESTION));
    Press("ConfirmPanel/bg/normal/cancel");
    ASSERT_TRUE(WaitForQuestion(quiz, 1));
    EXPECT_EQ(quiz->RightCount(), 1);

    Press("TestPanel/back");
    harness.Step(2);
    ASSERT_TRUE(ConfirmShown());
    Press("ConfirmPanel/bg/normal/sure");
    ASSERT_TRUE(Until([&] { return Closed(ref); }));
    EXPECT_NE(Find("CourseTestPanel"), nullptr);
    EXPECT_EQ(ServerGrade("1"), "");  // nothing was saved
}

TEST_F(TestPanelTest, LeavingWhileTheResultSlidesInStillSavesTheGrade) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    const engine::Ref<TestPanel> ref(quiz);
    ASSERT_NO_FATAL_FAILURE(AnswerAll(quiz, 7));
    ASSERT_FALSE(quiz->CanLeaveWithoutAsking());
    Press("TestPanel/settlement/back");
    harness.Step(2);
    ASSERT_TRUE(ConfirmShown());
    Press("ConfirmPanel/bg/normal/sure");
    ASSERT_TRUE(Until([&] { return Closed(ref); }));
    ASSERT_TRUE(Until([&] { return services->User().GetUserInfo().TestScoreDc.count("1") == 1; }));
    EXPECT_EQ(services->User().GetUserInfo().TestScoreDc["1"], "70");
    EXPECT_EQ(ServerGrade("1"), "70");
}

TEST_F(TestPanelTest, AgainStartsANewAttemptAndLeavingAfterTheSaveStillDoesNotAsk) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    const engine::Ref<TestPanel> ref(quiz);
    ASSERT_NO_FATAL_FAILURE(AnswerAll(quiz, 6));
    EXPECT_EQ(quiz->Stars(), 2);
    ASSERT_TRUE(Until([&] { return quiz->CanLeaveWithoutAsking(); }));
    Press("TestPanel/settlement/again");
    ASSERT_TRUE(WaitForQuestion(quiz, 0));
    EXPECT_FALSE(quiz->IsResultShown());
    EXPECT_FALSE(Find("TestPanel/mask")->ActiveSelf());
    EXPECT_EQ(quiz->RightCount(), 0);
    EXPECT_EQ(Text(Find("TestPanel/progress")), "1/10");
    Press("TestPanel/back");
    harness.Step(2);
    EXPECT_FALSE(ConfirmShown());
    EXPECT_TRUE(Closed(ref));
}

TEST_F(TestPanelTest, AGradeTheServerAcceptedButTheAppNeverWroteComesBackAtTheNextStart) {
    // The server accepts; the app is killed before it writes the grade (the reply never arrives).
    bool sent = false;
    services->Web().HttpRequest(
        {{"token", services->User().GetToken()}, {"appId", "4"}, {"grade", "100"}},
        Constant::HTTP_SAVE_USER_TEST_GRADE,
        [&](const std::string&, const nlohmann::json&) { sent = true; });
    ASSERT_TRUE(Until([&] { return sent; }));
    services->User().GetUserInfo().TestScoreDc.clear();
    services->Settings().SetString(Constant::PLAYER_KEY_TEST_SCORES, "");

    StartApp();  // the next start signs in and receives the grade list
    EXPECT_EQ(services->User().GetUserInfo().TestScoreDc["4"], "100");
    CourseTestPanel* p = WindowManager::Instance().Show<CourseTestPanel>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Until([&] { return p->Card("4") != nullptr; }));
    EXPECT_TRUE(p->Card("4")->Find("starPanel")->ActiveSelf());
}

// A course with fewer than ten questions asks them all, each right answer still worth ten
// points: a short quiz cannot reach the top grades.
TEST_F(TestPanelTest, AShortCourseAsksEveryQuestionAndHidesTheMissingOptionSlot) {
    struct Case {
        int questions;
        int right;
        int score;
        int stars;
        const char* comment;
    };
    for (const Case c :
         {Case{4, 4, 40, 1, "不太理想，为你加油哦"}, Case{8, 8, 80, 3, "感觉不错，再接再厉"},
          Case{8, 6, 60, 2, "有进步了，继续努力"}}) {
        SCOPED_TRACE(std::to_string(c.questions) + " questions, " + std::to_string(c.right));
        writeCourse("insect", testing::MakeQuestions(c.questions, 3), root);
        TestPanel* quiz = OpenQuiz("4");
        ASSERT_NE(quiz, nullptr);
        const engine::Ref<TestPanel> ref(quiz);
        ASSERT_EQ(quiz->Questions().size(), static_cast<size_t>(c.questions));
        for (int i = 0; i < c.questions; ++i) {
            const TestInfo& q = quiz->Questions()[static_cast<size_t>(i)];
            EXPECT_EQ(Text(Find("TestPanel/progress")),
                      std::to_string(i + 1) + "/" + std::to_string(c.questions));
            EXPECT_EQ(Option(quiz, "C")->ActiveSelf(), q.Options.size() == 3) << q.Id;
            ASSERT_NO_FATAL_FAILURE(Answer(quiz, i < c.right));
        }
        EXPECT_EQ(quiz->Score(), c.score);
        EXPECT_EQ(quiz->Stars(), c.stars);
        EXPECT_EQ(quiz->Comment(), c.comment);
        EXPECT_EQ(quiz->ResultCard()->Find("light")->ActiveSelf(), c.stars > 1);
        ASSERT_TRUE(Until([&] { return quiz->CanLeaveWithoutAsking(); }));
        EXPECT_EQ(ServerGrade("4"), std::to_string(c.score));
        quiz->Back();
        ASSERT_TRUE(Until([&] { return Closed(ref); }));
    }
}

TEST_F(TestPanelTest, WithTheRemoteFocusReadsAnOptionAndOkAnswersIt) {
    GameManager::Instance().RemoteControl = true;
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    EXPECT_TRUE(Find("TestPanel/tip")->ActiveSelf());
    EXPECT_FALSE(quiz->Card()->Find("submit")->ActiveSelf());
    EXPECT_FALSE(Find("TestPanel/back")->ActiveSelf());
    const TestInfo q = quiz->Questions()[0];
    // OK on an option (the remote presses the focused button) answers at once.
    Press("TestPanel/window/quation/" + q.RightOpt);
    harness.Step(1);
    EXPECT_TRUE(quiz->IsAnswered());
    EXPECT_EQ(quiz->RightCount(), 1);
}

TEST_F(TestPanelTest, TheWatchLayoutUsesTheSmallCard) {
    GameManager::Instance().WatchMode = true;
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    const engine::Ref<TestPanel> ref(quiz);
    EXPECT_EQ(quiz->Card()->Name(), "window2");
    EXPECT_FALSE(Find("TestPanel/window")->ActiveSelf());
    auto* rt = engine::AsRectTransform(quiz->ResultCard()->GetTransform());
    EXPECT_EQ(rt->Rect().width, 600.0f);
    EXPECT_EQ(rt->Rect().height, 500.0f);
    EXPECT_FALSE(Find("TestPanel/share")->ActiveSelf());
    // The watch opens the quiz from the model selection, which hides under it; leaving shows it
    // again instead of the test selection.
    engine::SceneObject* selection =
        harness.GetScene().CreateObject("ModelSelectPanel", HighPanel());
    selection->SetActive(false);
    ASSERT_NO_FATAL_FAILURE(AnswerAll(quiz, 10));
    ASSERT_TRUE(Until([&] { return quiz->CanLeaveWithoutAsking(); }));
    Press("TestPanel/settlement/back");
    ASSERT_TRUE(Until([&] { return Closed(ref); }));
    EXPECT_TRUE(selection->ActiveSelf());
    EXPECT_EQ(Find("CourseTestPanel"), nullptr);
}

}  // namespace
}  // namespace orvella

namespace orvella {
namespace {

// Records what is shared, and answers "shared".
class RecordingShare : public engine::ShareService {
public:
    void SharePicture(const std::string& path, const engine::ShareContent& c, Done done) override {
        pictures.push_back(path);
        contents.push_back(c);
        done({engine::ShareResult::Status::Shared, path});
    }
    void ShareLink(const std::string& url, const std::string&, const engine::ShareContent& c,
                   Done done) override {
        links.push_back(url);
        contents.push_back(c);
        done({engine::ShareResult::Status::Shared, "clipboard"});
    }
    std::vector<std::string> pictures, links;
    std::vector<engine::ShareContent> contents;
};

class QuizShareTest : public TestPanelTest {
protected:
    void SetUp() override {
        TestPanelTest::SetUp();
        GameShare::SetService(&share);
    }
    void TearDown() override {
        GameShare::SetService(nullptr);
        engine::RenderPipeline::Reset();
        TestPanelTest::TearDown();
    }
    // Draws frames the way the platform does, so the capture's pass runs.
    bool DrawUntil(const std::function<bool()>& condition) {
        return Until([&] {
            engine::RenderPipeline::RenderFrame(renderer, 1280, 720);
            return condition();
        });
    }
    RecordingShare share;
    engine::NullRenderer renderer;
};

TEST_F(QuizShareTest, AQuestionIsSharedAsAPictureOfItsCardWithItsOptionSlots) {
    writeCourse("insect", testing::MakeQuestions(4, 3), root);
    TestPanel* quiz = OpenQuiz("4");
    ASSERT_NE(quiz, nullptr);
    // Move on to the two-option question.
    while (quiz->Questions()[static_cast<size_t>(quiz->CurrentIndex())].Options.size() != 2) {
        ASSERT_NO_FATAL_FAILURE(Answer(quiz, true));
    }
    engine::SceneObject* button = Find("TestPanel/share/share");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(Find("TestPanel/share")->ActiveSelf());
    Press("TestPanel/share/share");
    harness.Step(1);
    ASSERT_TRUE(Find("TestPanel/Share")->ActiveSelf());
    engine::SceneObject* card = Find("TestPanel/Share/TestShare");
    ASSERT_TRUE(card->ActiveSelf());
    const TestInfo& q = quiz->Questions()[static_cast<size_t>(quiz->CurrentIndex())];
    EXPECT_EQ(Text(card->Find("Text")), q.Title);
    EXPECT_TRUE(card->Find("quation/A")->ActiveSelf());
    EXPECT_TRUE(card->Find("quation/B")->ActiveSelf());
    EXPECT_FALSE(card->Find("quation/C")->ActiveSelf());
    EXPECT_EQ(Text(card->Find("quation/B/Text")), q.Options[1]);
    EXPECT_FALSE(Find("TestPanel/Share/ScoreShare")->ActiveSelf());

    Press("TestPanel/Share/share");
    harness.Step(1);
    EXPECT_TRUE(harness.Log().Contains("SHARE: x:190, y:160, width:900, height:460"))
        << harness.Log().Text();
    ASSERT_TRUE(DrawUntil([&] { return !share.pictures.empty(); }));
    EXPECT_EQ(share.contents[0].text, GameShare::PICTURE_TEXT);
    EXPECT_EQ(share.contents[0].title, GameShare::TITLE);
    EXPECT_NE(share.pictures[0].find("/DCIM/Orvella_"), std::string::npos);
    EXPECT_EQ(share.pictures[0].substr(share.pictures[0].size() - 4), ".png");
    EXPECT_TRUE(Toasted(GameShare::SHARED_PICTURE_TOAST));

    Press("TestPanel/Share/back");
    harness.Step(1);
    EXPECT_FALSE(Find("TestPanel/Share")->ActiveSelf());
}

TEST_F(QuizShareTest, TheResultIsSharedWithItsStarsAndBothCardsGoQuestionFirst) {
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    ASSERT_NO_FATAL_FAILURE(AnswerAll(quiz, 6));
    Press("TestPanel/share/share");
    harness.Step(1);
    engine::SceneObject* card = Find("TestPanel/Share/ScoreShare");
    ASSERT_TRUE(card->ActiveSelf());
    EXPECT_EQ(Text(card->Find("kuang/score")), "<size=60>60</size><size=35>分</size>");
    EXPECT_EQ(Text(card->Find("kuang/comments")), "有进步了，继续努力");
    std::vector<engine::SpritePtr> stars;
    for (engine::SceneObject* s : card->Find("kuang/star")->Children()) {
        stars.push_back(s->GetComponent<engine::Image>()->sprite);
    }
    ASSERT_EQ(stars.size(), 5u);
    EXPECT_EQ(stars[0], stars[1]);
    EXPECT_NE(stars[1], stars[2]);  // two full, three empty
    EXPECT_EQ(stars[2], stars[4]);

    // Both cards shown: two pictures, the question's first (its rectangle is the wider one).
    Find("TestPanel/Share/TestShare")->SetActive(true);
    Press("TestPanel/Share/share");
    ASSERT_TRUE(DrawUntil([&] { return share.pictures.size() == 2; }));
    const std::string log = harness.Log().Text();
    EXPECT_LT(log.find("width:900"), log.find("width:620"));
}

// With the remote the share card holds the focus as a dialog does (its two buttons lead only to
// each other), the back key closes the card rather than asking to leave the quiz, and the quiz
// gets its focus and its reading of focused options back.
TEST_F(QuizShareTest, WithTheRemoteTheShareCardHoldsTheFocusAndBackClosesItFirst) {
    GameManager::Instance().RemoteControl = true;
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    const engine::Ref<TestPanel> ref(quiz);
    engine::EventSystem* events = engine::EventSystem::Current();
    ASSERT_NE(events, nullptr);
    engine::SceneObject* quizShare = Find("TestPanel/share/share");
    events->SetSelectedSceneObject(quizShare);
    harness.Step(1);
    Press("TestPanel/share/share");
    harness.Step(1);
    ASSERT_TRUE(Find("TestPanel/Share/TestShare")->ActiveSelf());
    engine::SceneObject* cardShare = Find("TestPanel/Share/share");
    EXPECT_EQ(events->CurrentSelectedSceneObject(), cardShare);
    auto* button = cardShare->GetComponent<engine::Button>();
    EXPECT_EQ(button->FindSelectableOnRight(),
              Find("TestPanel/Share/back")->GetComponent<engine::Selectable>());
    EXPECT_EQ(button->FindSelectableOnUp(), nullptr);
    EXPECT_EQ(button->FindSelectableOnDown(), nullptr);

    quiz->Back();  // what the back key does to the top window
    harness.Step(2);
    EXPECT_FALSE(Find("TestPanel/Share")->ActiveSelf());
    EXPECT_FALSE(ConfirmShown());
    EXPECT_FALSE(Closed(ref));
    EXPECT_EQ(events->CurrentSelectedSceneObject(), quizShare);
    events->SetSelectedSceneObject(Option(quiz, "B"));
    harness.Step(1);
    EXPECT_EQ(quiz->SelectedOption(), "B");  // read as the focus reached it
}

TEST_F(QuizShareTest, AnEmptyLinkOrPictureSharesNothingAndTheAppPageGoesToTheService) {
    GameShare* game = GameShare::Instance();
    ASSERT_NE(game, nullptr);
    game->ShareAppUrl("");
    game->ShareImg("");
    game->SaveImgAndShare({});
    EXPECT_TRUE(share.links.empty());
    EXPECT_TRUE(share.pictures.empty());
    game->ShareAppUrl("https://example.org/orvella");
    ASSERT_EQ(share.links.size(), 1u);
    EXPECT_EQ(share.contents[0].text, GameShare::PAGE_TEXT);
    EXPECT_TRUE(Toasted(GameShare::SHARED_LINK_TOAST));
}

TEST_F(QuizShareTest, ChannelsWithoutSharingShowNoShareButton) {
    GameManager::Instance().Signal = SignalType::didaduvari;
    TestPanel* quiz = OpenQuiz("1");
    ASSERT_NE(quiz, nullptr);
    EXPECT_FALSE(Find("TestPanel/share")->ActiveSelf());
    GameManager::Instance().Signal = SignalType::tarv;
}

}  // namespace
}  // namespace orvella
