// The snapping card list: bounds between its first and last card, the nearest card, and the
// glide to the centre with SelectItem / LostItem once a drag has come to rest.
#include <gtest/gtest.h>

#include "ListSceneFixture.h"
#include "src/course/CourseItem.h"
#include "src/course/ListView.h"

namespace orvella {
namespace {

// Item 0 of the list scene is the spacer; items 1 … 9 are cards with a CourseItem each.
struct CardScene : testing::ListScene {
    ListView* list = nullptr;
    std::vector<CourseItem*> cards;

    CardScene() {
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        for (std::size_t i = 1; i < items.size(); ++i) {
            cards.push_back(items[i]->AddComponent<CourseItem>());
        }
        list = view->AddComponent<ListView>();
        h.Step();
    }
    int Selected() const {
        int found = -1;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            if (cards[i]->IsSelected()) {
                EXPECT_EQ(found, -1) << "two cards selected";
                found = static_cast<int>(i);
            }
        }
        return found;
    }
};

TEST(ListView, KeepsTheScrollBetweenTheFirstAndTheLastCard) {
    CardScene s;
    ASSERT_EQ(s.list->CardCount(), 9);
    // Card 1's centre (150) reaches the view centre (200) at −50 / 600; card 9's (950) at 750 /
    // 600.
    EXPECT_NEAR(s.list->MinScrollPos().x, -50.0f / 600.0f, 1e-4);
    EXPECT_NEAR(s.list->MaxScrollPos().x, 750.0f / 600.0f, 1e-4);
    s.scroll->SetHorizontalNormalizedPosition(-0.5f);
    s.h.Step();
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), -50.0f / 600.0f, 1e-4);
    s.scroll->SetHorizontalNormalizedPosition(3.0f);
    s.h.Step();
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 750.0f / 600.0f, 1e-4);
}

TEST(ListView, NearestFirstCardIsSelectedAndTheCentredCardIsLargest) {
    CardScene s;
    s.scroll->SetHorizontalNormalizedPosition(-40.0f / 600.0f);
    engine::PointerEventData e;
    s.list->OnBeginDrag(e);
    s.list->OnEndDrag(e);
    s.h.StepSeconds(2.0);
    EXPECT_EQ(s.list->CurrentIndex(), 0);
    EXPECT_EQ(s.Selected(), 0);
    EXPECT_NEAR(s.ItemCentreX(1), s.ViewCentreX(), 0.5f);
    EXPECT_FLOAT_EQ(s.items[1]->GetTransform().LocalScale().x, 1.0f);
    EXPECT_LT(s.items[2]->GetTransform().LocalScale().x, 1.0f);
    EXPECT_FALSE(s.list->IsCheckingStop());
}

TEST(ListView, ARealDragEndsWithTheNearestCardCentredAndSelected) {
    CardScene s;
    // From card 1 centred, 330 px to the left: card 4 (centre 450) is 20 px from the centre.
    s.scroll->SetHorizontalNormalizedPosition(-50.0f / 600.0f);
    s.h.Step();
    s.h.Drag({400, 150}, {70, 150}, 12);
    s.h.StepSeconds(3.0);
    EXPECT_EQ(s.Selected(), s.list->CurrentIndex());
    EXPECT_GE(s.list->CurrentIndex(), 2);
    EXPECT_NEAR(s.ItemCentreX(s.list->CurrentIndex() + 1), s.ViewCentreX(), 0.5f);
}

}  // namespace
}  // namespace orvella
