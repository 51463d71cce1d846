// The road from the menu to a model and back, on the demo content and a live orvella-server,
// driven only by injected touches — and, in remote-control mode, by the remote's keys — on the
// app as the orvella program assembles it (AppAssembly on a headless harness):
//   menu → "class" (its name spoken) → course carousel → a course not on the device downloads
//   with its progress bar → model selection centred on model "1" → a model opens, its name then
//   its intro narration → taps on the body play a1, a2 (a tap during one is ignored) → a drag
//   orbits within the pitch limits → a pinch zooms within the field-of-view limits → next model
//   → knowledge pages (swipes and arrows) → the size figure, the story and the structure →
//   back to the selection, centred on the chosen model → back to the carousel → the animals'
//   panda fed a food it likes and one it refuses → the insects' butterfly's growth stages →
//   back to the menu.
// And the Solar System course on the same road: the Sun in its orthographic idle view under the
// starry sky, its size show (the relation button waits for it), the next bodies to the Moon,
// whose idle view zooms within its limits and whose relation view orbits it and turns with a
// drag, and back with the camera perspective again without the sky.
//
// road-to-a-model.sh starts the server, runs a first start of the orvella program (sign-in and
// main packages) and gives each mode a copy of that data folder:
//   ORVELLA_ROAD_CONFIG  the app's settings (server address, pinned key)
//   ORVELLA_ROAD_DATA    the data folder after a first start
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DesktopHostBridge.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/ScrollRect.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MenuPanel.h"
#include "src/app/RemoteController.h"
#include "src/app/WindowManager.h"
#include "src/config/AppConfig.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/course/CenterOnItem.h"
#include "src/course/CoursePanel.h"
#include "src/main/AppAssembly.h"
#include "src/model/CameraController.h"
#include "src/model/KnowPointPanel.h"
#include "src/model/ModelFoodPanel.h"
#include "src/model/ModelPanel.h"
#include "src/model/ModelSelectPanel.h"
#include "src/model/ModelSizePanel.h"
#include "src/model/StoryPanel.h"
#include "src/net/UserInfoManager.h"
#include "src/planet/PlanetCamManager.h"
#include "src/planet/PlanetPanel.h"
#include "src/planet/RelativePanel.h"
#include "src/update/ResUpdate.h"

namespace orvella {
namespace {

using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The app on a headless harness, with the helpers a child's hands need.
class Road : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string configFile = Env("ORVELLA_ROAD_CONFIG");
        const std::string data = Env("ORVELLA_ROAD_DATA");
        if (configFile.empty() || data.empty()) {
            GTEST_SKIP() << "run by road-to-a-model.sh (needs the live demo server)";
        }
        AppConfig config = AppConfig::FromFile(configFile, true);
        ASSERT_TRUE(config.Errors().empty()) << configFile;
        config.channel.remoteControl = remote;
        AppConfig::SetCurrent(std::move(config));
        engine::Application::SetPersistentDataPath(data);
        engine::HostBridge::SetCurrent(&_host);
        app = std::make_unique<AppAssembly>(
            h.GetEngine(), AppAssembly::Options{&AppConfig::Current(), data, false});
        ASSERT_TRUE(app->Start());
        h.GetEngine().AddPhaseHook(engine::FramePhase::EndOfFrame, [this] { listen(); });
    }

    void TearDown() override {
        app.reset();
        engine::HostBridge::SetCurrent(nullptr);
    }

    // --- Waiting ------------------------------------------------------------------------------
    // Steps frames until `condition` holds. Network replies take wall time while frames are
    // simulated, so frames are paced (about four times real time) and the wait is bounded by
    // the wall clock too.
    bool Await(const std::function<bool()>& condition, double wallSeconds = 30.0) {
        const auto end = Clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!condition()) {
            if (Clock::now() > end) return false;
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return true;
    }
    void Wait(double seconds) { h.StepSeconds(seconds); }

    // --- Looking ------------------------------------------------------------------------------
    // An object by path from a root, or by its first part's name anywhere.
    engine::SceneObject* Find(const std::string& path) {
        engine::Scene& scene = h.GetScene();
        if (engine::SceneObject* o = scene.FindObject(path, true)) return o;
        const auto slash = path.find('/');
        if (slash == std::string::npos) return nullptr;
        engine::SceneObject* first = scene.FindObject(path.substr(0, slash), true);
        return first != nullptr ? first->Find(path.substr(slash + 1)) : nullptr;
    }
    bool Shown(const std::string& path) {
        engine::SceneObject* o = Find(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    template <typename T>
    T* Top() {
        Window* w = WindowManager::Instance().GetCurWinodw();
        return w != nullptr ? dynamic_cast<T*>(w) : nullptr;
    }
    // Every narration clip heard so far, in order (each once per start).
    const std::vector<std::string>& Heard() const { return _heard; }
    bool HeardAfter(std::size_t from, const std::string& clip) const {
        for (std::size_t i = from; i < _heard.size(); ++i) {
            if (_heard[i] == clip) return true;
        }
        return false;
    }
    std::string HeardText() const {
        std::string s;
        for (const auto& c : _heard) s += c + " ";
        return s;
    }

    // --- Hands ----------------------------------------------------------------------------------
    static glm::vec2 CentreOf(engine::SceneObject& o) {
        auto* rect = engine::AsRectTransform(o.GetTransform());
        return rect != nullptr ? rect->WorldRect().Center() : glm::vec2();
    }
    // A finger on the middle of the object at `path` (which must be on screen).
    void TapOn(const std::string& path) {
        engine::SceneObject* o = Find(path);
        ASSERT_TRUE(o != nullptr && o->ActiveInHierarchy()) << path << " is not on screen";
        // The finger lands on what is drawn on top there: it must be this object (or a part).
        const auto hits = engine::EventSystem::Current()->RaycastAll(CentreOf(*o));
        ASSERT_FALSE(hits.empty()) << path << " takes no touches";
        engine::SceneObject* top = hits.front().object.Get();
        ASSERT_TRUE(top == o || (top != nullptr && top->IsChildOf(*o)))
            << path << " is covered by " << (top != nullptr ? top->Name() : "?");
        h.Tap(CentreOf(*o));
        h.Step();
    }
    void Swipe(glm::vec2 from, glm::vec2 to) {
        h.Drag(from, to, 12);
        h.Step();
    }
    void Pinch(glm::vec2 centre, float fromGap, float toGap, int frames = 12) {
        const glm::vec2 axis(1, 0);
        h.TouchBegin(0, centre - axis * fromGap * 0.5f);
        h.TouchBegin(1, centre + axis * fromGap * 0.5f);
        h.Step();
        for (int i = 1; i <= frames; ++i) {
            const float gap = fromGap + (toGap - fromGap) * static_cast<float>(i) / frames;
            h.TouchMove(0, centre - axis * gap * 0.5f);
            h.TouchMove(1, centre + axis * gap * 0.5f);
            h.Step();
        }
        h.TouchEnd(0, centre - axis * toGap * 0.5f);
        h.TouchEnd(1, centre + axis * toGap * 0.5f);
        h.Step(2);
    }
    void Key(engine::KeyCode key) {
        h.TapKey(key);
        h.Step();
    }
    // Holds a key for `frames` frames.
    void Hold(engine::KeyCode key, int frames) {
        h.KeyDown(key);
        h.Step(frames);
        h.KeyUp(key);
        h.Step(2);
    }
    engine::SceneObject* Focused() {
        engine::EventSystem* events = engine::EventSystem::Current();
        return events != nullptr ? events->CurrentSelectedSceneObject() : nullptr;
    }
    std::string FocusedName() {
        engine::SceneObject* f = Focused();
        return f != nullptr ? f->Name() : "<none>";
    }
    // Presses `key` until the focus is on `name` (as a child watches the highlight), at most
    // `presses` times.
    ::testing::AssertionResult FocusWith(engine::KeyCode key, const std::string& name,
                                         int presses = 8) {
        for (int i = 0; i < presses && FocusedName() != name; ++i) {
            Key(key);
            Wait(0.3);
        }
        if (FocusedName() == name) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "focus on " << FocusedName() << ", not " << name;
    }

    // --- The model screen ---------------------------------------------------------------------
    ModelPanel* Model() {
        return dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel());
    }
    bool ModelShown(const std::string& id) {
        ModelPanel* p = Model();
        return p != nullptr && p->GetCurModel() != nullptr && p->GetCurModelInfo() != nullptr &&
               p->GetCurModelInfo()->Id == id;
    }
    // The pages read nothing until their clips are in, as a child waits for them.
    bool KnowledgeSoundsIn(const std::string& id) {
        return ResourceManager::Instance().IsOpen(GameManager::Instance().GetCurCoursePath() +
                                                  "sounds/knowpoint/" + id);
    }
    std::string AnimState() {
        ModelPanel* p = Model();
        auto* a = p != nullptr && p->GetCurModel() != nullptr
                      ? engine::Animator::FindInHierarchy(*p->GetCurModel())
                      : nullptr;
        return a != nullptr ? a->CurrentStateName() : "<none>";
    }
    // The screen point of the middle of the model's body.
    glm::vec2 BodyOnScreen() {
        ModelPanel* p = Model();
        engine::Camera* camera = engine::Camera::Main();
        if (p == nullptr || p->GetCurModel() == nullptr || camera == nullptr) return {};
        for (engine::SceneObject* o : h.GetScene().FindObjectsWithTag("ModelBody")) {
            if (auto* c = o->GetComponent<engine::Collider>()) {
                return glm::vec2(camera->WorldToScreenPoint(c->WorldBounds().center));
            }
        }
        return {};
    }
    float Pitch() { return engine::Camera::Main()->GetTransform().EulerAngles().x; }
    float Yaw() { return engine::Camera::Main()->GetTransform().EulerAngles().y; }
    float FieldOfView() { return engine::Camera::Main()->fieldOfView; }

    // The card resting in the middle of the carousel, when it is the selected one.
    engine::SceneObject* CentredCard(CoursePanel& courses) {
        engine::SceneObject* content = Find("CoursePanel/selectPanel/ScrollView/Content");
        if (content == nullptr) return nullptr;
        for (engine::SceneObject* card : content->Children()) {
            if (card->ActiveInHierarchy() && card->Name() == courses.SelectedCourse() &&
                std::abs(CentreOf(*card).x - engine::Screen::Width() * 0.5f) < 1.0f) {
                return card;
            }
        }
        return nullptr;
    }

    // The scroll position of the model selection is the one that centres `modelId`'s card.
    ::testing::AssertionResult CentredOn(ModelSelectPanel& select, const std::string& modelId) {
        engine::SceneObject* card = select.Card(modelId);
        engine::SceneObject* view = Find("ModelSelectPanel/Scroll View");
        if (card == nullptr || view == nullptr) return ::testing::AssertionFailure() << "no card";
        auto* centre = view->GetComponent<CenterOnItem>();
        auto* scroll = view->GetComponent<engine::ScrollRect>();
        const glm::vec2 want =
            centre->CenteredPositionFor(*engine::AsRectTransform(card->GetTransform()));
        const glm::vec2 have = scroll->NormalizedPosition();
        if (std::abs(want.x - have.x) < 0.02f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "scroll at " << have.x << ", card " << modelId << " centred at " << want.x;
    }

    // The menu ready for a child: tables loaded, tiles wired, the intro over, and what the server
    // shows once per run — its notice and the activity picture — closed as a child closes them.
    void MenuReady() {
        ASSERT_TRUE(Await([&] {
            auto* o = GameManager::Instance().GetMenuPanelObject();
            auto* m = o != nullptr ? o->GetComponent<MenuPanel>() : nullptr;
            return m != nullptr && m->IsInited() && m->TilesWired() && !m->IsAnimating() &&
                   ConfigManager::Instance().GetCourseCount() > 0;
        })) << h.Log().Text();
        CloseServerPopUps();
    }

    // The notice dialog comes a few seconds after sign-in, the activity picture when it has
    // downloaded (over the notice, or under it): the top one is closed as it shows, until both
    // were and nothing is open, or the wait is over. With the remote: OK on the highlighted button,
    // else back.
    void CloseServerPopUps() {
        bool notice = false;
        bool activity = false;
        Await(
            [&] {
                Window* top = WindowManager::Instance().GetCurWinodw();
                const std::string name = top != nullptr ? top->GetSceneObject().Name() : "";
                if (name == "ConfirmPanel" && Shown("ConfirmPanel/bg/normal/sure")) {
                    notice = true;
                    if (!remote) {
                        TapOn("ConfirmPanel/bg/normal/sure");
                    } else if (Await([&] { return FocusedName() == "sure"; }, 1.0)) {
                        Key(engine::KeyCode::Return);
                    } else {
                        Key(engine::KeyCode::Escape);
                    }
                    Wait(0.5);
                } else if (name == "ActivityPanel" && Shown("ActivityPanel/RawImage/close")) {
                    activity = true;
                    if (remote) {
                        Key(engine::KeyCode::Escape);
                    } else {
                        TapOn("ActivityPanel/RawImage/close");
                    }
                    Wait(0.5);
                }
                // A tap while a dialog still grows in can miss: the child taps again.
                return notice && activity && WindowManager::Instance().GetCurWindowCount() == 0;
            },
            10.0);
        ASSERT_TRUE(Await([&] { return WindowManager::Instance().GetCurWindowCount() == 0; }, 5.0))
            << "still open: " << WindowManager::Instance().GetCurWinodw()->GetSceneObject().Name();
    }

    // --- The function column ------------------------------------------------------------------
    static constexpr const char* COLUMN = "ModelPanel/RightPanel/functionBts/buttons/";
    template <typename T>
    T* PanelOn(const std::string& path) {
        engine::SceneObject* o = Find(path);
        return o != nullptr ? o->GetComponent<T>() : nullptr;
    }
    // A column button pressed as the mode's child presses it: a finger on it, or the highlight
    // moved onto it (down, else up) and OK.
    void Use(const std::string& button) {
        if (!remote) {
            TapOn(COLUMN + button);
            return;
        }
        if (FocusedName() != button && !FocusWith(engine::KeyCode::Down, button)) {
            ASSERT_TRUE(FocusWith(engine::KeyCode::Up, button, 12));
        }
        Key(engine::KeyCode::Return);
    }

    // Size, story and structure on the open model: the figure stands beside the model until
    // the button puts it away; the story's opening line, the story with its figure out until a
    // second press ends it; the structure picture until its close button (touch) or down
    // (remote).
    void SizeStoryAndStructure(const std::string& modelId) {
        ModelPanel* model = Model();
        auto* size = model->GetSceneObject().GetComponent<ModelSizePanel>();
        ASSERT_NE(size, nullptr);
        Use("size_bt");
        ASSERT_TRUE(Await([&] { return size->Figure() != nullptr && size->IsShown(); }, 10.0))
            << h.Log().Text();
        EXPECT_EQ(size->Figure()->Parent(), model->GetScenes());
        EXPECT_TRUE(size->Figure()->ActiveInHierarchy());
        Wait(1.0);
        Use("size_bt");
        EXPECT_FALSE(size->IsShown());
        EXPECT_FALSE(size->Figure()->ActiveSelf());

        auto* story = PanelOn<StoryPanel>("ModelPanel/RightPanel/StoryPanel");
        ASSERT_NE(story, nullptr);
        std::size_t mark = Heard().size();
        Use("story_bt");
        EXPECT_TRUE(story->FigureOut());
        ASSERT_TRUE(Await([&] { return HeardAfter(mark, "story_" + modelId); }, 20.0))
            << HeardText();
        EXPECT_TRUE(HeardAfter(mark, "nationStory")) << HeardText();
        EXPECT_TRUE(story->Figure() != nullptr && story->Figure()->ActiveInHierarchy());
        Use("story_bt");
        EXPECT_FALSE(story->FigureOut());
        EXPECT_FALSE(AudioManager::Instance().IsSoundPlaying());

        const std::string structure = "ModelPanel/CenterPanel/StructurePanel";
        mark = Heard().size();
        Use("structure_bt");
        ASSERT_TRUE(Await([&] { return Shown(structure + "/card/RawImage"); }, 10.0))
            << h.Log().Text();
        EXPECT_NE(Find(structure + "/card/RawImage")->GetComponent<engine::RawImage>()->texture,
                  nullptr);
        EXPECT_TRUE(Await([&] { return HeardAfter(mark, "structure"); }, 5.0)) << HeardText();
        if (remote) {
            EXPECT_FALSE(Shown(structure + "/close"));
            Key(engine::KeyCode::Down);
        } else {
            TapOn(structure + "/close");
        }
        EXPECT_FALSE(Shown(structure));
        model->CloseAllFunctions();
        EXPECT_FALSE(model->IsInFunctions());
    }

    // Feeding the open model: the strip slides in; the food it likes lands at its "food" point
    // and it eats, then the one it refuses and it shakes its head; the strip closes.
    void FeedLikedThenRefused(const std::string& liked, const std::string& refused) {
        ModelPanel* model = Model();
        auto* food = PanelOn<ModelFoodPanel>("ModelPanel/BottomPanel/ModelFoodPanel");
        ASSERT_NE(food, nullptr);
        ASSERT_TRUE(Await([&] { return model->IsAnimIdle(); }, 10.0));
        Use("food_bt");
        ASSERT_TRUE(
            Await([&] { return food->CanFeed() && food->List()->ShownItemCount() > 0; }, 10.0))
            << h.Log().Text();
        struct Feeding {
            std::string food;
            const char* state;
            const char* log;
        };
        for (const Feeding& f : {Feeding{liked, "eat", "MODEL: the model eats "},
                                 Feeding{refused, "noteat", "MODEL: the model refuses "}}) {
            if (remote) {
                // Right steps the strip until the food is chosen, OK feeds it.
                for (int i = 0; i < 10 && food->SelectedFoodId() != f.food; ++i) {
                    Key(engine::KeyCode::Right);
                    Wait(0.6);
                }
                ASSERT_EQ(food->SelectedFoodId(), f.food);
                Key(engine::KeyCode::Return);
            } else {
                TapOn("ModelPanel/BottomPanel/ModelFoodPanel/foodList/content/" + f.food + "/img");
            }
            ASSERT_TRUE(Await([&] { return food->CurrentFood() != nullptr; }, 10.0)) << f.food;
            EXPECT_EQ(food->CurrentFood()->Parent()->Name(), "food");
            EXPECT_TRUE(food->CurrentFood()->IsChildOf(*model->GetCurModel()));
            ASSERT_TRUE(Await([&] { return AnimState() == f.state; }, 15.0))
                << f.food << ": " << AnimState();
            EXPECT_TRUE(h.Log().Contains(f.log + f.food));
            ASSERT_TRUE(Await([&] { return food->CanFeed(); }, 20.0)) << f.food;
        }
        // Up closes the strip; by touch another function closes it (the knowledge pages, closed
        // by their own button).
        if (remote) {
            Key(engine::KeyCode::Up);
        } else {
            Use("know_bt");
            EXPECT_TRUE(model->IsFunctionOpen("know"));
            EXPECT_FALSE(model->IsFunctionOpen("1"));
            TapOn("ModelPanel/CenterPanel/KnowPointPanel/Scroll View/Viewport/content/1/back");
        }
        EXPECT_FALSE(model->IsInFunctions());
    }

    // The growth stages of the open model: a card per stage; choosing one reads its name;
    // the panel's back (touch) or the back key (remote) closes them.
    void GrowthStages() {
        ModelPanel* model = Model();
        const std::string panel = "ModelPanel/CenterPanel/ModelChangePanel";
        const std::size_t mark = Heard().size();
        Use("change_bt");
        ASSERT_TRUE(Await([&] { return Shown(panel + "/Scroll View/Viewport/grid"); }, 10.0));
        engine::SceneObject* grid = Find(panel + "/Scroll View/Viewport/grid");
        ASSERT_TRUE(Await([&] { return grid->Children().size() > 2; }, 10.0));
        std::vector<std::string> cards;
        for (std::size_t i = 1; i < grid->Children().size(); ++i) {
            cards.push_back(grid->Children()[i]->Name());
        }
        if (remote) {
            // The focus lands on the first stage and reads it; right reads the next.
            ASSERT_TRUE(Await(
                [&] {
                    return Focused() != nullptr && Focused()->Parent() != nullptr &&
                           Focused()->Parent()->Name() == cards[0];
                },
                5.0))
                << FocusedName();
            ASSERT_TRUE(Await([&] { return HeardAfter(mark, cards[0]); }, 5.0)) << HeardText();
            Key(engine::KeyCode::Right);
            ASSERT_TRUE(Await([&] { return HeardAfter(mark, cards[1]); }, 5.0)) << HeardText();
            Key(engine::KeyCode::Escape);
        } else {
            TapOn(panel + "/Scroll View/Viewport/grid/" + cards[1] + "/bg");
            ASSERT_TRUE(Await([&] { return HeardAfter(mark, cards[1]); }, 5.0)) << HeardText();
            TapOn(panel + "/back");
        }
        EXPECT_FALSE(model->IsFunctionOpen("3"));
        EXPECT_FALSE(Shown(panel));
    }

    // From the carousel: the course `id` brought to the middle (taps on the card beside it, or
    // the arrows), chosen (downloaded when it is not on the device), and its model "1" opened
    // from the selection.
    void OpenFirstModelOf(const std::string& id) {
        CoursePanel* courses = Top<CoursePanel>();
        ASSERT_NE(courses, nullptr);
        engine::SceneObject* content = Find("CoursePanel/selectPanel/ScrollView/Content");
        ASSERT_NE(content, nullptr);
        const std::vector<std::string>& order = courses->Courses();
        auto indexOf = [&](const std::string& course) {
            return static_cast<int>(std::find(order.begin(), order.end(), course) - order.begin());
        };
        ASSERT_LT(indexOf(id), static_cast<int>(order.size())) << id;
        for (int step = 0; step < 8 && courses->SelectedCourse() != id; ++step) {
            const int from = indexOf(courses->SelectedCourse());
            const bool right = indexOf(id) > from;
            const std::string nextId = order[static_cast<std::size_t>(from + (right ? 1 : -1))];
            if (remote) {
                Key(right ? engine::KeyCode::Right : engine::KeyCode::Left);
            } else {
                // The endless list may hold that course's card more than once: the one beside
                // the middle.
                engine::SceneObject* beside = nullptr;
                float nearest = 1e9f;
                for (engine::SceneObject* card : content->Children()) {
                    const float d = std::abs(CentreOf(*card).x - engine::Screen::Width() * 0.5f);
                    if (card->ActiveInHierarchy() && card->Name() == nextId && d < nearest) {
                        beside = card;
                        nearest = d;
                    }
                }
                ASSERT_NE(beside, nullptr) << "no card " << nextId;
                h.Tap(CentreOf(*beside->Find("Button")));
                h.Step();
            }
            ASSERT_TRUE(Await(
                [&] {
                    return CentredCard(*courses) != nullptr && courses->SelectedCourse() == nextId;
                },
                10.0))
                << "carousel on " << courses->SelectedCourse();
        }
        ASSERT_TRUE(Await([&] { return !courses->IsNameReading(); }, 10.0));
        if (remote) {
            Key(engine::KeyCode::Return);
        } else {
            engine::SceneObject* card = CentredCard(*courses);
            ASSERT_NE(card, nullptr);
            h.Tap(CentreOf(*card->Find("Button")));
            h.Step();
        }
        ASSERT_TRUE(Await([&] { return Top<ModelSelectPanel>() != nullptr; }, 60.0))
            << h.Log().Text();
        ModelSelectPanel* select = Top<ModelSelectPanel>();
        ASSERT_TRUE(Await([&] { return select->Card("1") != nullptr; }, 10.0)) << h.Log().Text();
        Wait(1.0);
        if (remote) {
            ASSERT_TRUE(Await(
                [&] { return Focused() != nullptr && Focused()->IsChildOf(*select->Card("1")); },
                5.0))
                << FocusedName();
            Key(engine::KeyCode::Return);
        } else {
            TapOn("ModelSelectPanel/Scroll View/Viewport/grid/1/bg");
        }
        ASSERT_TRUE(Await([&] { return ModelShown("1"); })) << h.Log().Text();
        Wait(1.0);
    }

    // Back from the model screen to the carousel.
    void BackToCarousel() {
        if (remote) {
            Key(engine::KeyCode::Escape);
        } else {
            TapOn("ModelPanel/back");
        }
        ASSERT_TRUE(Await(
            [&] { return Top<ModelSelectPanel>() != nullptr && Find("ModelPanel") == nullptr; }));
        Wait(1.0);
        if (remote) {
            Key(engine::KeyCode::Escape);
        } else {
            TapOn("ModelSelectPanel/back");
        }
        ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }));
        ASSERT_TRUE(Await([&] { return CentredCard(*Top<CoursePanel>()) != nullptr; }, 10.0));
    }

    // The functions of the other courses: the panda fed bamboo (eaten) and meat (refused), the
    // butterfly's growth stages; then back to the menu.
    void FeedingAndGrowthThenMenu() {
        ASSERT_NO_FATAL_FAILURE(OpenFirstModelOf("1"));
        ASSERT_NO_FATAL_FAILURE(FeedLikedThenRefused("1", "2"));
        ASSERT_NO_FATAL_FAILURE(BackToCarousel());
        ASSERT_NO_FATAL_FAILURE(OpenFirstModelOf("2"));
        ASSERT_NO_FATAL_FAILURE(GrowthStages());
        ASSERT_NO_FATAL_FAILURE(BackToCarousel());
        if (remote) {
            Key(engine::KeyCode::Escape);
        } else {
            TapOn("CoursePanel/back");
        }
        ASSERT_TRUE(Await([&] {
            return WindowManager::Instance().GetCurWindowCount() == 0 && Shown("MenuPanel");
        }));
    }

    // --- The Solar System course ----------------------------------------------------------------
    static constexpr const char* SOLAR_COURSE = "4";
    PlanetPanel* Show() {
        ModelPanel* p = Model();
        return p != nullptr ? p->GetSceneObject().GetComponent<PlanetPanel>() : nullptr;
    }
    PlanetCamManager* PlanetCamera() {
        ModelPanel* p = Model();
        return p != nullptr ? p->GetSceneObject().GetComponent<PlanetCamManager>() : nullptr;
    }
    RelativePanel* Relation() {
        engine::SceneObject* o = Find("ModelPanel/CenterPanel/PlanetRelativePanel");
        return o != nullptr ? o->GetComponent<RelativePanel>() : nullptr;
    }
    float OrthoSize() { return engine::Camera::Main()->orthographicSize; }
    // The idle view of the body on screen: orthographic at its idle size under the starry sky.
    ::testing::AssertionResult IdleView(float idleSize) {
        engine::Camera* cam = engine::Camera::Main();
        if (!cam->bOrthographic) return ::testing::AssertionFailure() << "perspective";
        if (std::abs(cam->orthographicSize - idleSize) > 1e-3f) {
            return ::testing::AssertionFailure() << "size " << cam->orthographicSize;
        }
        if (!engine::RenderSettings::Skybox()) return ::testing::AssertionFailure() << "no sky";
        return ::testing::AssertionSuccess();
    }
    // After the screen closed: perspective again, field of view 45, no sky box.
    void ExpectCameraGivenBack() {
        engine::Camera* cam = engine::Camera::Main();
        EXPECT_FALSE(cam->bOrthographic);
        EXPECT_FLOAT_EQ(cam->fieldOfView, 45.0f);
        EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);
    }
    bool LogSays(const std::string& text, double wallSeconds = 30.0) {
        return Await([&] { return h.Log().Contains(text); }, wallSeconds);
    }

    bool remote = false;
    engine::HeadlessHarness h;
    std::unique_ptr<AppAssembly> app;

private:
    void listen() {
        const std::string now = AudioManager::Instance().GetSoundName();
        if (!now.empty() && now != _lastSound) _heard.push_back(now);
        _lastSound = now;
    }

    engine::DesktopHostBridge _host;
    std::vector<std::string> _heard;
    std::string _lastSound;
};

class TouchRoad : public Road {};

class RemoteRoad : public Road {
protected:
    RemoteRoad() { remote = true; }
};

TEST_F(TouchRoad, FromTheMenuToAModelAndBack) {
    ASSERT_NO_FATAL_FAILURE(MenuReady());

    // The "class" tile: its name, then the carousel. It comes to rest on the course chosen last
    // (none yet: the default), which is not on the device: its card shows the download mark,
    // and its name is read.
    std::size_t mark = 0;
    std::string course;
    std::string cardPath;
    auto openCarousel = [&]() -> CoursePanel* {
        mark = Heard().size();
        TapOn("MenuPanel/UI/buttons2/class");
        if (!Await([&] { return Top<CoursePanel>() != nullptr; }, 20.0)) {
            ADD_FAILURE() << "no carousel\n" << HeardText() << "\n" << h.Log().Text();
            return nullptr;
        }
        EXPECT_TRUE(HeardAfter(mark, "class")) << HeardText();
        CoursePanel* panel = Top<CoursePanel>();
        EXPECT_TRUE(Await([&] { return CentredCard(*panel) != nullptr; }, 10.0));
        course = panel->SelectedCourse();
        cardPath = "CoursePanel/selectPanel/ScrollView/Content/" + course;
        EXPECT_EQ(course, "3");
        EXPECT_TRUE(Shown(cardPath + "/download"));
        EXPECT_TRUE(Await([&] { return !panel->IsNameReading(); }, 10.0));
        return panel;
    };
    CoursePanel* courses = openCarousel();
    ASSERT_NE(courses, nullptr);

    // Back while the download runs stops it: the menu again, the course neither entered nor on
    // the device. A second finger rests on the back button while the first chooses, and lifts
    // in the next frame, so the window closes while the course's version is being checked.
    const glm::vec2 backAt = CentreOf(*Find("CoursePanel/back"));
    h.TouchBegin(1, backAt);
    h.Step();
    h.Tap(CentreOf(*Find(cardPath + "/Button")));
    ASSERT_TRUE(courses->IsDownloading());
    h.TouchEnd(1, backAt);
    h.Step(2);
    EXPECT_FALSE(Await([&] { return Top<ModelSelectPanel>() != nullptr; }, 3.0));
    EXPECT_TRUE(Shown("MenuPanel"));
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
    EXPECT_FALSE(app->Services().Res().IsExistCourseFile(course)) << h.Log().Text();

    courses = openCarousel();
    ASSERT_NE(courses, nullptr);

    // Choosing it downloads the package with the progress bar, then opens the selection.
    float widest = 0.0f;
    int barFrames = 0;
    TapOn(cardPath + "/Button");
    ASSERT_TRUE(Await(
        [&] {
            if (Shown("CoursePanel/selectPanel/progress")) {
                ++barFrames;
                auto* fill = engine::AsRectTransform(
                    Find("CoursePanel/selectPanel/progress/bg/go")->GetTransform());
                widest = std::max(widest, fill->SizeDelta().x);
            }
            return Top<ModelSelectPanel>() != nullptr;
        },
        60.0))
        << h.Log().Text();
    EXPECT_GT(barFrames, 0) << "no progress bar";
    EXPECT_GT(widest, 0.0f);
    EXPECT_TRUE(HeardAfter(mark, "downloading")) << HeardText();
    EXPECT_TRUE(h.Log().Contains("检测是否需要下载最新版"));
    EXPECT_TRUE(app->Services().Res().IsExistCourseFile(course));
    EXPECT_EQ(Find("CoursePanel"), nullptr);

    // The selection of a course never visited centres on model "1" once its cards are in (their
    // pictures are read on the loader's workers) and the list has glided there.
    ModelSelectPanel* select = Top<ModelSelectPanel>();
    ASSERT_TRUE(Await([&] { return select->Card("1") != nullptr; }, 10.0)) << h.Log().Text();
    Wait(1.0);
    EXPECT_TRUE(CentredOn(*select, "1"));

    // Model "2": its name, then its introduction.
    mark = Heard().size();
    TapOn("ModelSelectPanel/Scroll View/Viewport/grid/2/bg");
    ASSERT_TRUE(Await([&] { return ModelShown("2"); })) << h.Log().Text();
    ModelPanel* model = Model();
    ASSERT_TRUE(Await([&] { return HeardAfter(mark, "intro_2"); }, 20.0)) << HeardText();
    EXPECT_TRUE(HeardAfter(mark, "name_2"));
    EXPECT_LT(std::find(Heard().begin() + mark, Heard().end(), "name_2"),
              std::find(Heard().begin() + mark, Heard().end(), "intro_2"));

    // Taps on the body play the animations in turn; a tap during one is ignored.
    std::vector<std::string> played;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Await([&] { return model->IsAnimIdle(); }, 10.0));
        h.Tap(BodyOnScreen());
        h.Step();
        played.push_back(AnimState());
        h.Tap(BodyOnScreen());
        h.Step();
        EXPECT_EQ(AnimState(), played.back()) << "a tap during an animation changed it";
    }
    EXPECT_EQ(played, (std::vector<std::string>{"a1", "a2"}));

    // A one-finger drag beside the model orbits; pulling far down keeps the pitch in its window.
    const glm::vec2 beside(300, 200);
    const float yaw = Yaw();
    Swipe(beside, beside + glm::vec2(300, 0));
    EXPECT_GT(std::abs(std::remainder(Yaw() - yaw, 360.0f)), 5.0f);
    for (const float dy : {-900.0f, 900.0f}) {
        Swipe(beside, beside + glm::vec2(0, dy));
        EXPECT_GE(Pitch(), CameraController::MIN_PITCH - 0.01f);
        EXPECT_LE(Pitch(), CameraController::MAX_PITCH + 0.01f);
    }

    // Pinches zoom within the field-of-view window: fingers closing widen the view, spreading
    // narrows it, each no further than its limit.
    const float before = FieldOfView();
    Pinch({640, 360}, 500, 60);
    const float wide = FieldOfView();
    Pinch({640, 360}, 60, 900);
    const float narrow = FieldOfView();
    EXPECT_GT(wide, before);
    EXPECT_LE(wide, 80.0f);
    EXPECT_LT(narrow, wide);
    EXPECT_GE(narrow, 40.0f);

    // The next model.
    mark = Heard().size();
    TapOn("ModelPanel/CenterPanel/nextAnim");
    ASSERT_TRUE(Await([&] { return ModelShown("3"); }));
    ASSERT_TRUE(Await([&] { return HeardAfter(mark, "name_3"); }, 10.0)) << HeardText();

    // Knowledge pages: page 1 read, a swipe to page 2, the right arrow to page 3, clamped there.
    ASSERT_TRUE(Await([&] { return KnowledgeSoundsIn("3"); }));
    TapOn("ModelPanel/RightPanel/functionBts/buttons/know_bt");
    auto* know = Find("ModelPanel/CenterPanel/KnowPointPanel")->GetComponent<KnowPointPanel>();
    ASSERT_TRUE(Await([&] { return know->PageCount() > 0; }, 5.0));
    EXPECT_TRUE(model->IsInFunctions());
    EXPECT_EQ(know->CurrentPage(), 1);
    const int pages = know->PageCount();
    ASSERT_GE(pages, 3);
    Swipe({900, 360}, {500, 360});
    Wait(0.8);
    EXPECT_EQ(know->CurrentPage(), 2);
    const std::string arrows = "ModelPanel/CenterPanel/KnowPointPanel/arrow/";
    for (int page = 3; page <= pages + 1; ++page) {
        TapOn(arrows + "arrowRight");
        Wait(0.8);
    }
    EXPECT_EQ(know->CurrentPage(), pages);
    TapOn(arrows + "arrowLeft");
    Wait(0.8);
    EXPECT_EQ(know->CurrentPage(), pages - 1);

    // The page's own close button, then back: to the selection, centred on the model chosen
    // there; then the carousel, then the menu.
    TapOn("ModelPanel/CenterPanel/KnowPointPanel/Scroll View/Viewport/content/" +
          std::to_string(know->CurrentPage()) + "/back");
    EXPECT_FALSE(model->IsInFunctions());
    EXPECT_FALSE(Shown("ModelPanel/CenterPanel/KnowPointPanel"));

    // The dinosaur's other functions.
    ASSERT_NO_FATAL_FAILURE(SizeStoryAndStructure("3"));
    TapOn("ModelPanel/back");
    ASSERT_TRUE(Await([&] { return Top<ModelSelectPanel>() != nullptr; }));
    EXPECT_EQ(Find("ModelPanel"), nullptr);
    select = Top<ModelSelectPanel>();
    ASSERT_TRUE(Await([&] { return select->Card("2") != nullptr; }, 10.0)) << h.Log().Text();
    Wait(1.0);
    EXPECT_TRUE(CentredOn(*select, "2"));
    TapOn("ModelSelectPanel/back");
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }));
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>()->SelectedCourse() == course; }, 5.0));
    ASSERT_NO_FATAL_FAILURE(FeedingAndGrowthThenMenu());
    EXPECT_EQ(h.Log().CountAtLevel("error"), 0u) << h.Log().Text();
}

// The same road with the remote's keys only: arrows, OK and back.
TEST_F(RemoteRoad, FromTheMenuToAModelAndBack) {
    using engine::KeyCode;
    ASSERT_TRUE(GameManager::Instance().RemoteControl);
    ASSERT_NO_FATAL_FAILURE(MenuReady());

    // The focus lands on "class" and speaks its name; OK opens the carousel at once.
    ASSERT_TRUE(Await([&] { return FocusedName() == "class"; }, 5.0)) << FocusedName();
    ASSERT_TRUE(Await([&] { return std::count(Heard().begin(), Heard().end(), "class") > 0; }, 5.0))
        << HeardText();
    Key(KeyCode::Return);
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }, 10.0));
    CoursePanel* courses = Top<CoursePanel>();
    ASSERT_TRUE(Await([&] { return CentredCard(*courses) != nullptr; }, 10.0));
    const std::string course = courses->SelectedCourse();

    // Right and left move the centred card, and the focus with it.
    Key(KeyCode::Right);
    ASSERT_TRUE(Await(
        [&] { return CentredCard(*courses) != nullptr && courses->SelectedCourse() != course; },
        10.0));
    const std::string next = courses->SelectedCourse();
    EXPECT_TRUE(Focused() != nullptr && Focused()->Parent() != nullptr &&
                Focused()->Parent()->Name() == next)
        << "focus on " << FocusedName();
    Key(KeyCode::Left);
    ASSERT_TRUE(Await(
        [&] { return CentredCard(*courses) != nullptr && courses->SelectedCourse() == course; },
        10.0));

    // OK chooses it: the download with its bar, then the selection. An arrow pressed in the
    // next frame, while the download runs, moves nothing.
    int barFrames = 0;
    engine::SceneObject* chosen = Focused();
    h.KeyDown(KeyCode::Return);
    h.Step();
    h.KeyUp(KeyCode::Return);
    h.KeyDown(KeyCode::Right);
    h.Step();
    h.KeyUp(KeyCode::Right);
    ASSERT_TRUE(courses->IsDownloading());
    EXPECT_EQ(Focused(), chosen) << "focus on " << FocusedName();
    EXPECT_EQ(courses->SelectedCourse(), course);
    ASSERT_TRUE(Await(
        [&] {
            if (Shown("CoursePanel/selectPanel/progress")) ++barFrames;
            return Top<ModelSelectPanel>() != nullptr;
        },
        60.0))
        << h.Log().Text();
    EXPECT_GT(barFrames, 0);
    EXPECT_TRUE(app->Services().Res().IsExistCourseFile(course));

    // The focus starts on model "1" and the list is centred on it; right goes to "2", OK opens it.
    ModelSelectPanel* select = Top<ModelSelectPanel>();
    ASSERT_TRUE(Await(
        [&] { return Focused() != nullptr && Focused()->IsChildOf(*select->Card("1")); }, 5.0))
        << FocusedName();
    Wait(1.0);
    EXPECT_TRUE(CentredOn(*select, "1"));
    Key(KeyCode::Right);
    ASSERT_TRUE(Await(
        [&] { return Focused() != nullptr && Focused()->IsChildOf(*select->Card("2")); }, 5.0))
        << FocusedName();
    Wait(1.0);
    std::size_t mark = Heard().size();
    Key(KeyCode::Return);
    ASSERT_TRUE(Await([&] { return ModelShown("2"); })) << h.Log().Text();
    ModelPanel* model = Model();
    ASSERT_TRUE(Await([&] { return HeardAfter(mark, "intro_2"); }, 20.0)) << HeardText();
    EXPECT_TRUE(HeardAfter(mark, "name_2"));

    // The remote's tip shows; the anim button plays the animations in turn.
    ASSERT_TRUE(Await(
        [&] {
            return Focused() != nullptr &&
                   Focused()->IsChildOf(*Find("ModelPanel/RightPanel/functionBts/buttons"));
        },
        5.0))
        << FocusedName();
    EXPECT_TRUE(Shown("ModelPanel/BottomPanel/tipPanel"));
    ASSERT_TRUE(FocusWith(KeyCode::Down, "anim_bt"));
    std::vector<std::string> played;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Await([&] { return model->IsAnimIdle(); }, 10.0));
        Key(KeyCode::Return);
        played.push_back(AnimState());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"a1", "a2"}));

    // A held arrow turns the camera about the model, 3 degrees a frame; the pitch stays.
    ASSERT_TRUE(Await([&] { return model->IsAnimIdle(); }, 10.0));
    const float yaw = Yaw();
    const float pitch = Pitch();
    Hold(KeyCode::Left, 10);
    EXPECT_GT(std::abs(std::remainder(Yaw() - yaw, 360.0f)), 20.0f);
    EXPECT_NEAR(Pitch(), pitch, 0.5f);

    // The next-model button, reached below the column.
    ASSERT_TRUE(FocusWith(KeyCode::Down, "nextAnim"));
    mark = Heard().size();
    Key(KeyCode::Return);
    ASSERT_TRUE(Await([&] { return ModelShown("3"); }));
    ASSERT_TRUE(Await([&] { return HeardAfter(mark, "name_3"); }, 10.0)) << HeardText();

    // Knowledge pages: OK on the knowledge button, right and left step, clamped at the end;
    // back closes them first.
    ASSERT_TRUE(Await([&] { return KnowledgeSoundsIn("3"); }));
    ASSERT_TRUE(FocusWith(KeyCode::Down, "know_bt"));
    Key(KeyCode::Return);
    auto* know = Find("ModelPanel/CenterPanel/KnowPointPanel")->GetComponent<KnowPointPanel>();
    ASSERT_TRUE(Await([&] { return know->GetSceneObject().ActiveInHierarchy(); }, 5.0));
    EXPECT_EQ(know->CurrentPage(), 1);
    const int pages = know->PageCount();
    for (int i = 0; i < pages + 1; ++i) {
        Key(KeyCode::Right);
        Wait(0.8);
    }
    EXPECT_EQ(know->CurrentPage(), pages);
    Key(KeyCode::Left);
    Wait(0.8);
    EXPECT_EQ(know->CurrentPage(), pages - 1);
    Key(KeyCode::Escape);
    EXPECT_FALSE(model->IsInFunctions());
    EXPECT_NE(Find("ModelPanel"), nullptr);

    // The dinosaur's other functions.
    ASSERT_NO_FATAL_FAILURE(SizeStoryAndStructure("3"));

    // Back, back, back: the selection (focus and list on the model chosen there), the carousel,
    // the menu.
    Key(KeyCode::Escape);
    ASSERT_TRUE(
        Await([&] { return Top<ModelSelectPanel>() != nullptr && Find("ModelPanel") == nullptr; }));
    select = Top<ModelSelectPanel>();
    ASSERT_TRUE(Await(
        [&] { return Focused() != nullptr && Focused()->IsChildOf(*select->Card("2")); }, 5.0))
        << FocusedName();
    Wait(1.0);
    EXPECT_TRUE(CentredOn(*select, "2"));
    Key(KeyCode::Escape);
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }));
    ASSERT_TRUE(Await([&] { return CentredCard(*Top<CoursePanel>()) != nullptr; }, 10.0));
    EXPECT_EQ(Top<CoursePanel>()->SelectedCourse(), course);
    ASSERT_NO_FATAL_FAILURE(FeedingAndGrowthThenMenu());
    EXPECT_EQ(h.Log().CountAtLevel("error"), 0u) << h.Log().Text();
}

TEST_F(TouchRoad, TheSolarSystemFromItsIdleViewsToTheRelationViewAndBack) {
    ASSERT_NO_FATAL_FAILURE(MenuReady());
    TapOn("MenuPanel/UI/buttons2/class");
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }, 20.0));
    CoursePanel* courses = Top<CoursePanel>();
    ASSERT_TRUE(Await([&] { return CentredCard(*courses) != nullptr; }, 10.0));
    // A tap on the card beside the centre brings it to the middle; a tap there chooses it.
    const std::string card =
        std::string("CoursePanel/selectPanel/ScrollView/Content/") + SOLAR_COURSE + "/Button";
    ASSERT_TRUE(Await(
        [&] {
            if (Top<ModelSelectPanel>() != nullptr) return true;
            if (courses->IsDownloading()) return false;
            if (Find(card) != nullptr && !courses->IsNameReading()) {
                TapOn(card);
                Wait(1.0);
            }
            return false;
        },
        90.0))
        << h.Log().Text();
    ModelSelectPanel* select = Top<ModelSelectPanel>();
    ASSERT_TRUE(Await([&] { return select->Card("1") != nullptr; }, 10.0)) << h.Log().Text();
    Wait(1.0);

    // The Sun in its idle view.
    TapOn("ModelSelectPanel/Scroll View/Viewport/grid/1/bg");
    ASSERT_TRUE(Await([&] { return ModelShown("1"); })) << h.Log().Text();
    ModelPanel* model = Model();
    ASSERT_TRUE(Await([&] { return engine::RenderSettings::Skybox() != nullptr; }, 10.0));
    EXPECT_TRUE(IdleView(160.0f));

    // Its size show: the relation button waits for it; it ends with the body back at its size.
    TapOn("ModelPanel/RightPanel/functionBts/buttons/planet_bt");
    ASSERT_TRUE(Show() != nullptr && Show()->IsShowRunning());
    ASSERT_TRUE(LogSays("PLANET: the show of 1 compares")) << h.Log().Text();
    TapOn("ModelPanel/RightPanel/functionBts/buttons/relative_bt");
    EXPECT_FALSE(model->IsFunctionOpen("6"));
    ASSERT_TRUE(LogSays("PLANET: the show of 1 is over"));
    EXPECT_EQ(Show()->ComparisonBodies().size(), 2u);

    // On to the Moon (Mercury, Venus, the Earth between): the next body closes the show.
    for (const char* body : {"2", "5", "3", "4"}) {
        Wait(0.6);  // the button's cool-down
        TapOn("ModelPanel/CenterPanel/nextAnim");
        ASSERT_TRUE(Await([&] { return ModelShown(body); })) << body;
    }
    EXPECT_FALSE(Show()->IsShowRunning());
    EXPECT_TRUE(Show()->ComparisonBodies().empty());
    EXPECT_TRUE(IdleView(0.45f));
    // A pinch zooms no further than a tenth of the idle size either way.
    Pinch({640, 360}, 100, 900);
    EXPECT_NEAR(OrthoSize(), 0.405f, 1e-4f);
    Pinch({640, 360}, 900, 60);
    EXPECT_NEAR(OrthoSize(), 0.495f, 1e-4f);

    // The Moon's relation view: found under the Earth, orbited, turned by a drag.
    TapOn("ModelPanel/RightPanel/functionBts/buttons/relative_bt");
    ASSERT_TRUE(LogSays("PLANET: the relation view of 4 is open")) << h.Log().Text();
    RelativePanel* view = Relation();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Body(), nullptr);
    EXPECT_EQ(view->Body()->Parent()->Name(), "3");
    EXPECT_TRUE(view->IsOrbiting());
    EXPECT_FALSE(engine::Camera::Main()->bOrthographic);
    Wait(2.0);
    const float yaw = Yaw();
    Swipe({300, 200}, {600, 200});
    Wait(2.0);
    EXPECT_GT(std::abs(std::remainder(Yaw() - yaw, 360.0f)), 20.0f);
    TapOn("ModelPanel/RightPanel/functionBts/buttons/relative_bt");
    EXPECT_FALSE(view->IsOrbiting());
    EXPECT_TRUE(IdleView(0.45f));
    EXPECT_TRUE(PlanetCamera()->b_CanTargetView);

    TapOn("ModelPanel/back");
    ASSERT_TRUE(Await([&] { return Top<ModelSelectPanel>() != nullptr; }));
    ExpectCameraGivenBack();
    TapOn("ModelSelectPanel/back");
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }));
    TapOn("CoursePanel/back");
    ASSERT_TRUE(Await(
        [&] { return WindowManager::Instance().GetCurWindowCount() == 0 && Shown("MenuPanel"); }));
    EXPECT_EQ(h.Log().CountAtLevel("error"), 0u) << h.Log().Text();
}

// The Solar System with the remote: OK opens a show and the relation view, a key closes them.
TEST_F(RemoteRoad, TheSolarSystemFromItsIdleViewsToTheRelationViewAndBack) {
    using engine::KeyCode;
    ASSERT_TRUE(GameManager::Instance().RemoteControl);
    ASSERT_NO_FATAL_FAILURE(MenuReady());
    ASSERT_TRUE(Await([&] { return FocusedName() == "class"; }, 5.0)) << FocusedName();
    Key(KeyCode::Return);
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }, 10.0));
    CoursePanel* courses = Top<CoursePanel>();
    ASSERT_TRUE(Await([&] { return CentredCard(*courses) != nullptr; }, 10.0));
    for (int i = 0; i < 8 && courses->SelectedCourse() != SOLAR_COURSE; ++i) {
        Key(courses->SelectedCourse() < std::string(SOLAR_COURSE) ? KeyCode::Right : KeyCode::Left);
        ASSERT_TRUE(Await([&] { return CentredCard(*courses) != nullptr; }, 10.0));
    }
    ASSERT_EQ(courses->SelectedCourse(), SOLAR_COURSE);
    Key(KeyCode::Return);
    ASSERT_TRUE(Await([&] { return Top<ModelSelectPanel>() != nullptr; }, 90.0)) << h.Log().Text();
    ModelSelectPanel* select = Top<ModelSelectPanel>();
    ASSERT_TRUE(Await(
        [&] { return Focused() != nullptr && Focused()->IsChildOf(*select->Card("1")); }, 5.0))
        << FocusedName();
    Wait(1.0);
    Key(KeyCode::Return);
    ASSERT_TRUE(Await([&] { return ModelShown("1"); })) << h.Log().Text();
    ModelPanel* model = Model();
    ASSERT_TRUE(Await([&] { return engine::RenderSettings::Skybox() != nullptr; }, 10.0));
    EXPECT_TRUE(IdleView(160.0f));
    EXPECT_LT(model->NoOperaTimer, 0.0f);  // no idle turn in the solar system

    // OK on the planet button starts the show; the down key stops it and the body is back.
    ASSERT_TRUE(Await(
        [&] {
            return Focused() != nullptr &&
                   Focused()->IsChildOf(*Find("ModelPanel/RightPanel/functionBts/buttons"));
        },
        5.0));
    ASSERT_TRUE(FocusWith(KeyCode::Down, "planet_bt"));
    Key(KeyCode::Return);
    ASSERT_TRUE(Show() != nullptr && Show()->IsShowRunning());
    ASSERT_TRUE(LogSays("PLANET: the show of 1 compares")) << h.Log().Text();
    Wait(1.0);
    Key(KeyCode::Down);
    EXPECT_FALSE(Show()->IsShowRunning());
    EXPECT_FALSE(model->IsInFunctions());
    EXPECT_TRUE(IdleView(160.0f));
    const ModelInfo& info = *model->GetCurModelInfo();
    EXPECT_LT(
        glm::distance(model->GetCurModel()->GetTransform().LocalScale(), glm::vec3(info.Scale)),
        1e-3f);

    // OK on the relation button (above the planet button) opens the view; back closes it, and
    // back again leaves.
    ASSERT_TRUE(FocusWith(KeyCode::Up, "relative_bt"));
    Key(KeyCode::Return);
    ASSERT_TRUE(LogSays("PLANET: the relation view of 1 is open")) << h.Log().Text();
    EXPECT_TRUE(Relation()->IsOrbiting());
    Wait(1.0);
    Key(KeyCode::Escape);
    EXPECT_FALSE(model->IsInFunctions());
    EXPECT_FALSE(Relation()->IsOrbiting());
    EXPECT_TRUE(IdleView(160.0f));
    EXPECT_NE(Find("ModelPanel"), nullptr);
    Key(KeyCode::Escape);
    ASSERT_TRUE(
        Await([&] { return Top<ModelSelectPanel>() != nullptr && Find("ModelPanel") == nullptr; }));
    ExpectCameraGivenBack();
    Key(KeyCode::Escape);
    ASSERT_TRUE(Await([&] { return Top<CoursePanel>() != nullptr; }));
    Key(KeyCode::Escape);
    ASSERT_TRUE(Await(
        [&] { return WindowManager::Instance().GetCurWindowCount() == 0 && Shown("MenuPanel"); }));
    EXPECT_EQ(h.Log().CountAtLevel("error"), 0u) << h.Log().Text();
}

}  // namespace
}  // namespace orvella
