// Centring items: the centred item lands in the middle of the viewport, ends clamp at 0 and 1,
// and in remote-control mode focus changes centre the list except on the dialog's buttons.
#include <gtest/gtest.h>

#include "ListSceneFixture.h"
#include "src/app/GameManager.h"
#include "src/course/CenterOnItem.h"

namespace orvella {
namespace {

struct CenterScene : testing::ListScene {
    CenterOnItem* center = nullptr;
    CenterScene() {
        center = view->AddComponent<CenterOnItem>();
        h.Step();
    }
    engine::RectTransform& Rect(int i) {
        return static_cast<engine::RectTransform&>(items[i]->GetTransform());
    }
};

TEST(CenterOnItem, CentresAnItemAndClampsAtTheEnds) {
    CenterScene s;
    s.center->Center(s.items[5]);
    s.h.StepSeconds(0.7);
    EXPECT_NEAR(s.ItemCentreX(5), s.ViewCentreX(), 0.5f);
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 350.0f / 600.0f, 1e-3);

    // The last item cannot reach the middle: the list stops at its end.
    s.center->Center(s.items[9]);
    s.h.StepSeconds(0.7);
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 1.0f);
    s.center->Center(s.items[0]);
    s.h.StepSeconds(0.7);
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 0.0f);

    s.center->Center(nullptr);  // nothing to centre
    s.h.Step();
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 0.0f);
}

TEST(CenterOnItem, FocusChangesCentreOnlyInRemoteModeWithTheFitterOn) {
    CenterScene s;
    auto* es = engine::EventSystem::Current();
    ASSERT_NE(es, nullptr);

    // Touch mode: the fitter does nothing.
    s.center->AutoFitter = true;
    es->SetSelectedSceneObject(s.items[4]);
    s.h.StepSeconds(0.7);
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 0.0f);

    GameManager::Instance().RemoteControl = true;
    s.center->AutoFitter = false;
    s.center->StartFitter();
    EXPECT_FALSE(s.center->AutoFitter);  // switched on at the end of the frame
    s.h.Step();
    EXPECT_TRUE(s.center->AutoFitter);
    es->SetSelectedSceneObject(s.items[5]);
    s.h.StepSeconds(0.7);
    EXPECT_NEAR(s.ItemCentreX(5), s.ViewCentreX(), 0.5f);

    // The confirmation dialog's buttons never move the list.
    const float before = s.scroll->HorizontalNormalizedPosition();
    for (const char* name : {"sure", "cancel"}) {
        s.items[2]->SetName(name);
        es->SetSelectedSceneObject(s.items[2]);
        s.h.StepSeconds(0.7);
        EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), before) << name;
    }
    GameManager::Instance().RemoteControl = false;
}

}  // namespace
}  // namespace orvella
