// The course carousel's cards: which course an endless index shows, the look by distance, a
// card's selected and side states, its click and its marks.
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/course/CourseCarousel.h"
#include "src/course/CourseItem.h"

namespace orvella {
namespace {

TEST(CourseCarousel, EndlessIndicesWrapAroundTheList) {
    const std::vector<std::string> courses{"a", "b", "c"};
    struct Case {
        int index;
        const char* course;
    };
    const Case cases[] = {{-1, "c"}, {0, "a"},  {1, "b"},  {2, "c"},
                          {3, "a"},  {-4, "c"}, {-3, "a"}, {3001, "b"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CourseIdForIndex(courses, c.index), c.course) << c.index;
    }
    EXPECT_EQ(CourseIdForIndex({}, 5), "");
    EXPECT_EQ(CourseListPosition(-7, 0), -1);
}

TEST(CourseCarousel, CardsShrinkAndFadeWithDistance) {
    struct Case {
        float distance;
        float scale;
        float alpha;
    };
    const Case cases[] = {{0, 1.1f, 1.0f},    {200, 0.99f, 0.9f},  {-200, 0.99f, 0.9f},
                          {400, 0.88f, 0.8f}, {1500, 0.88f, 0.8f}, {-4000, 0.88f, 0.8f}};
    for (const Case& c : cases) {
        const CardLook look = CardLookAt(c.distance);
        EXPECT_NEAR(look.scale, c.scale, 1e-5) << c.distance;
        EXPECT_NEAR(look.alpha, c.alpha, 1e-5) << c.distance;
    }
}

// A card as the template has it: Button (with an Image), Text, lock, download.
CourseItem* MakeCard(engine::HeadlessHarness& h, engine::SceneObject* parent) {
    using namespace engine::uitest;
    engine::SceneObject* card = MakeBox(h.GetScene(), "item", parent, {500, 300}, {200, 200});
    engine::SceneObject* button =
        MakeRect(h.GetScene(), "Button", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    AddImage(button);
    button->AddComponent<engine::Button>();
    AddText(MakeRect(h.GetScene(), "Text", card, {0.5f, 0}, {0.5f, 0}, {0, -20}, {200, 40}), "",
            24);
    MakeRect(h.GetScene(), "lock", card, {1, 1}, {1, 1}, {0, 0}, {40, 40});
    MakeRect(h.GetScene(), "download", card, {1, 0}, {1, 0}, {0, 0}, {40, 40});
    return card->AddComponent<CourseItem>();
}

TEST(CourseItem, ClickReportsItsCourseAndStatesShowTheTitleOnlyWhenCentred) {
    engine::HeadlessHarness h;
    h.CreateWith<engine::EventSystem>("EventSystem");
    engine::SceneObject* canvas = engine::uitest::MakeCanvas(h.GetScene(), "canvas");
    CourseItem* item = MakeCard(h, canvas);
    std::vector<std::pair<std::string, int>> clicks;
    auto record = [&](const std::string& id, int index) { clicks.emplace_back(id, index); };
    item->Init("7", -4, nullptr, record);
    // The list reuses the card for another index: one listener, the new id and index.
    item->Init("8", 5, nullptr, record);
    h.Step();
    h.Click({600, 400});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (std::pair<std::string, int>("8", 5)));

    engine::SceneObject* title = item->GetSceneObject().Find("Text");
    item->SelectItem();
    EXPECT_TRUE(title->ActiveSelf());
    EXPECT_TRUE(item->IsSelected());
    item->LostItem();
    EXPECT_FALSE(title->ActiveSelf());

    // No published record for the course: the lock shows, the download mark does not.
    EXPECT_TRUE(item->GetSceneObject().Find("lock")->ActiveSelf());
    EXPECT_FALSE(item->GetSceneObject().Find("download")->ActiveSelf());
}

}  // namespace
}  // namespace orvella
