// The intro carousel from its real template: page turns by swipe distance, their timing, and the
// last page.
#include "src/app/StartPanel.h"

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "engine/ui/RectTransform.h"
#include "src/app/WindowManager.h"

namespace orvella {
namespace {

class StartPanelTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The callback given to Init counts completions in done. The page count asserted below is
        // what the indexes in the tests rely on.
        panel = WindowManager::Instance().Show<StartPanel>(
            [this](StartPanel* p) { p->Init([this] { ++done; }); });
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->PageCount(), 4);
        row = panel->TrContent->GetComponent<engine::RectTransform>();
    }
    // Plays a drag without real input. The row moves between the two calls, as the scroll view
    // would move it, because the panel continues from wherever the row is when the drag ends.
    void Swipe(float dx) {
        panel->OnBeginDrag(600.0f);
        row->SetAnchoredPosition({row->AnchoredPosition().x + dx, 0.0f});  // the scroll view
        panel->OnEndDrag(600.0f + dx);
    }
    bool DotSelected(int i) { return panel->TrDot->Children()[i]->Find("select")->ActiveSelf(); }

    StartPanel* panel = nullptr;
    engine::RectTransform* row = nullptr;
    int done = 0;
};

TEST_F(StartPanelTest, ShortSwipesSnapBackAndTheFirstPageHasNoLeftNeighbour) {
    // A swipe of 60 is too short to turn a page, so the row slides back to 0. The later swipe of
    // 150 is long enough, but to the right of page 0 there is no page to go to.
    Swipe(-60.0f);
    harness.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(row->AnchoredPosition().x, 0.0f);
    EXPECT_EQ(panel->CurrentIndex(), 0);
    Swipe(150.0f);
    harness.StepSeconds(0.5);
    EXPECT_EQ(panel->CurrentIndex(), 0);
}

TEST_F(StartPanelTest, APageTurnTakesReferenceWidthOverSpeedAndMovesTheDot) {
    ASSERT_FLOAT_EQ(panel->ReferX(), 1280.0f);
    Swipe(-150.0f);  // the row follows the finger to -150, then moves on to -1280
    // The row still has 1280 - 150 = 1130 to go at 4000 a second, about 0.28 s. This wait ends
    // 0.05 s early: the old dot is already off, but the index changes on arrival, within the next
    // 0.1 s.
    harness.StepSeconds(1130.0 / 4000.0 - 0.05);
    EXPECT_EQ(panel->CurrentIndex(), 0);
    EXPECT_FALSE(DotSelected(0));
    harness.StepSeconds(0.1);
    EXPECT_EQ(panel->CurrentIndex(), 1);
    EXPECT_FLOAT_EQ(row->AnchoredPosition().x, -1280.0f);
    EXPECT_TRUE(DotSelected(1));
}

TEST_F(StartPanelTest, TheLastPageHidesTheDotsAndItsButtonCompletes) {
    for (int i = 0; i < 3; ++i) {
        // Passing false goes to the next page. A full turn takes 1280 / 4000 = 0.32 s, so 0.4 s
        // lets each one finish before the next begins.
        panel->SetChooseTarget(false);
        harness.StepSeconds(0.4);
    }
    EXPECT_EQ(panel->CurrentIndex(), 3);
    EXPECT_FALSE(panel->TrDot->ActiveSelf());
    panel->SetChooseTarget(false);  // no page after the last
    harness.StepSeconds(0.4);
    EXPECT_EQ(panel->CurrentIndex(), 3);
    Press("StartPanel/Scroll View/Viewport/Content/page4/Button");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
}

}  // namespace
}  // namespace orvella
