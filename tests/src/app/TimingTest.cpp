#include "src/app/Timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/HeadlessHarness.h"

namespace orvella {
namespace {

constexpr float STEP = 0.02f;

class TimingTest : public ::testing::Test {
protected:
    // Steps the service by hand so that each case controls exactly which step runs.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            ++_step;
            _timing->Tick(STEP);
        }
    }
    std::function<void()> Record(std::string name) {
        return [this, name] { _fired.push_back(name + "@" + std::to_string(_step)); };
    }

    engine::HeadlessHarness _harness;
    Timing* _timing = &Timing::Instance();
    std::vector<std::string> _fired;
    int _step = 0;
};

TEST_F(TimingTest, FiresAtTheFirstStepWhereTimeIsUsedUp) {
    _timing->AddTimingEvent("zero", 0.0f, Record("zero"));
    _timing->AddTimingEvent("one", 1.0f, Record("one"));
    _timing->AddTimingEvent("odd", 0.05f, Record("odd"));
    Steps(60);
    // 1 s is exactly 50 steps of 0.02 s, despite float rounding; 0.05 s needs a third step.
    EXPECT_EQ(_fired, (std::vector<std::string>{"zero@1", "odd@3", "one@50"}));
    EXPECT_EQ(_timing->TimingEventCount(), 0u);
}

TEST_F(TimingTest, AddingAPendingKeyReArmsIt) {
    _timing->AddTimingEvent("a", 2.0f, Record("first"));
    Steps(50);  // 1 s later
    _timing->AddTimingEvent("a", 2.0f, Record("second"));
    EXPECT_EQ(_timing->TimingEventCount(), 1u);
    Steps(200);
    EXPECT_EQ(_fired, (std::vector<std::string>{"second@150"})) << "one callback, 3 s after";
}

TEST_F(TimingTest, OwnerCancelRemovesAllOfItsTimers) {
    _timing->AddTimingEvent("p1", 0.1f, Record("p1"), "MenuPanel");
    _timing->AddTimingEvent("p2", 0.2f, Record("p2"), "MenuPanel");
    _timing->AddTimingEvent("p3", 0.3f, Record("p3"), "MenuPanel");
    _timing->AddTimingEvent("other", 0.1f, Record("other"), "AudioManager");
    EXPECT_EQ(_timing->BelongKeys("MenuPanel"), (std::vector<std::string>{"p1", "p2", "p3"}));

    _timing->RemoveTimingEventsByBelong("MenuPanel");
    for (const char* key : {"p1", "p2", "p3"}) {
        EXPECT_FALSE(_timing->HasTimingEvent(key)) << key;
    }
    EXPECT_EQ(_timing->BelongKeys("MenuPanel"), std::nullopt) << "the owner's entry goes";
    _timing->RemoveTimingEventsByBelong("");  // no owner: nothing happens
    Steps(20);
    EXPECT_EQ(_fired, (std::vector<std::string>{"other@5"}));
}

TEST_F(TimingTest, KeyCancelAndOwnerChangesKeepOwnerListsTrue) {
    _timing->AddTimingEvent("k", 1.0f, Record("k"), "A");
    _timing->RemoveTimingEvent("k");
    EXPECT_EQ(_timing->BelongKeys("A"), std::vector<std::string>{}) << "entry stays, empty";
    _timing->RemoveTimingEvent("never");  // unknown key: nothing happens

    // Re-arming a key under another owner moves it: cancelling the old owner keeps it.
    _timing->AddTimingEvent("m", 0.1f, Record("m"), "A");
    _timing->AddTimingEvent("m", 0.1f, Record("m2"), "B");
    _timing->RemoveTimingEventsByBelong("A");
    Steps(5);
    EXPECT_EQ(_fired, (std::vector<std::string>{"m2@5"}));
    EXPECT_EQ(_timing->BelongKeys("B"), std::vector<std::string>{}) << "fired timers leave";
}

TEST_F(TimingTest, CallbacksChangingTimersDuringAStep) {
    // "first" fires and cancels "victim" (due in the same step) and "owned" (due later).
    _timing->AddTimingEvent("first", 0.02f, [&] {
        Record("first")();
        _timing->RemoveTimingEvent("victim");
        _timing->RemoveTimingEventsByBelong("Owner");
        _timing->AddTimingEvent("added", 0.0f, Record("added"));
    });
    _timing->AddTimingEvent("victim", 0.02f, Record("victim"));
    _timing->AddTimingEvent("owned", 0.04f, Record("owned"), "Owner");
    _timing->AddTimingEvent("last", 0.02f, Record("last"));
    Steps(3);
    // "added" has 0 s but is first advanced in the next step.
    EXPECT_EQ(_fired, (std::vector<std::string>{"first@1", "last@1", "added@2"}));
}

TEST_F(TimingTest, ReAddingTheOwnKeyFromItsCallbackIsLost) {
    _timing->AddTimingEvent("self", 0.02f, [&] {
        Record("self")();
        _timing->AddTimingEvent("self", 0.02f, Record("again"));
    });
    Steps(5);
    EXPECT_EQ(_fired, (std::vector<std::string>{"self@1"}));
    EXPECT_FALSE(_timing->HasTimingEvent("self"));

    // Cancelling its own key inside the callback is harmless.
    _timing->AddTimingEvent("own", 0.0f, [&] {
        _timing->RemoveTimingEvent("own");
        Record("own")();
    });
    Steps(1);
    EXPECT_EQ(_fired.back(), "own@6");
}

TEST_F(TimingTest, ReArmingAnotherKeyDuringAStepDelaysIt) {
    // "b" is due this step, but "a" re-arms it first: the new "b" waits its full time from the
    // next step on.
    _timing->AddTimingEvent("a", 0.0f, [&] {
        Record("a")();
        _timing->AddTimingEvent("b", 0.04f, Record("b-new"));
    });
    _timing->AddTimingEvent("b", 0.0f, Record("b-old"));
    Steps(4);
    EXPECT_EQ(_fired, (std::vector<std::string>{"a@1", "b-new@3"}));
}

TEST(TimingServiceTest, TicksAtTheFixedStepOfTheFrameLoop) {
    engine::HeadlessHarness harness;  // frames of 1/60 s, fixed step 0.02 s
    std::vector<double> firedAt;
    Timing::Instance().AddTimingEvent(
        "t", 0.1f, [&] { firedAt.push_back(harness.GetTime().TimeSinceStartPrecise()); });
    ASSERT_TRUE(harness.RunUntil([&] { return !firedAt.empty(); }, 60));
    // The fifth fixed step: game time 0.1 s, though no frame ends exactly there.
    EXPECT_NEAR(firedAt[0], 0.1, 1e-9);
    harness.StepSeconds(1.0);
    EXPECT_EQ(firedAt.size(), 1u) << "one-shot";
}

TEST(TimingServiceTest, InstanceMakesItsOwnPersistentObjectAndRenewsAfterDestroy) {
    engine::HeadlessHarness harness;
    // An object that merely carries a Timing is not searched for.
    auto* foreign = harness.CreateWith<Timing>("Other");
    Timing& timing = Timing::Instance();
    EXPECT_NE(&timing, foreign);
    EXPECT_EQ(timing.GetSceneObject().Name(), "Timing");
    EXPECT_TRUE(timing.GetSceneObject().IsPersistent());
    EXPECT_EQ(&Timing::Instance(), &timing);

    timing.AddTimingEvent("pending", 5.0f, [] {});
    timing.GetSceneObject().Destroy();
    harness.Step();
    EXPECT_FALSE(Timing::HasInstance());
    Timing& fresh = Timing::Instance();
    EXPECT_FALSE(fresh.HasTimingEvent("pending")) << "a new, empty service";
}

}  // namespace
}  // namespace orvella
