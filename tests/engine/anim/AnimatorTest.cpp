/*
 * Checks that an Animator picks its default state, plays and loops clips, moves the bound child
 * and sends events at the right moments. MakeClip builds clips that slide a child named Body along
 * x, and EventRecorder notes the events that arrive. The fixture puts both components on one
 * model; most tests then step time by hand with Advance, while the frame loop tests go through the
 * harness. The last test does the same for the Animation component.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// Records the events it receives with the play head's time, like a content behaviour would.
class EventRecorder : public Component {
    ORVELLA_COMPONENT(EventRecorder)

public:
    struct Call {
        std::string name;
        std::string argument;
        float at;  // animator elapsed seconds when it came
    };
    std::vector<Call> calls;
    std::function<float()> clock;
    std::function<void(std::string_view)> onCall;

    void Awake() override {
        // An event used in these tests needs its name in this list, or the recorder has no method
        // for it. Capturing the pointer is enough, as string literals last for the whole program.
        for (const char* name : {"onIdle", "onStart", "onMiddle", "onEnd", "onEat"}) {
            RegisterMethod(name, [this, name](std::string_view arg) {
                calls.push_back({name, std::string(arg), clock ? clock() : 0.0f});
                // Runs after the call is stored, so a reaction that switches state still leaves
                // its own event in the list.
                if (onCall) {
                    onCall(name);
                }
            });
        }
    }

    int Count(std::string_view name) const {
        int n = 0;
        for (const Call& c : calls) {
            n += c.name == name ? 1 : 0;
        }
        return n;
    }
};

// Body goes from 0 to bodyX over the length, so its x shows how far the clip has played: with
// bodyX 5 and 1 s, 0.5 s gives 2.5. An event placed after the length would make the clip longer.
AnimationClipPtr MakeClip(std::string name, float length, std::vector<AnimationEvent> events,
                          float bodyX = 1.0f) {
    auto clip = std::make_shared<AnimationClip>(std::move(name));
    AnimationCurve c;
    c.path = "Body";
    c.target = AnimTarget::Position;
    c.times = {0.0f, length};
    c.values = {glm::vec4(0), glm::vec4(bodyX, 0, 0, 0)};
    clip->curves.push_back(c);
    clip->events = std::move(events);
    clip->SortEvents();
    clip->RecalculateLength();
    return clip;
}

class AnimatorTest : public ::testing::Test {
protected:
    HeadlessHarness h;
    SceneObject* model = nullptr;
    SceneObject* body = nullptr;
    Animator* animator = nullptr;
    EventRecorder* recorder = nullptr;

    void SetUp() override {
        auto tree = SceneObject::CreateDetached("Model");
        tree->AddChild(SceneObject::CreateDetached("Body"));
        auto* a = tree->AddComponent<Animator>();
        a->AddClip(MakeClip("a1", 1.0f, {{0.25f, "onMiddle", "x"}, {1.0f, "onEnd", ""}}, 5.0f));
        // Added second on purpose: were the default simply the first clip, it would be a1.
        a->AddClip(MakeClip("Daiji", 2.0f, {{0.0f, "onIdle", ""}}));
        a->AddClip(MakeClip("eat", 0.5f, {{0.0f, "onEat", ""}}));
        tree->AddComponent<EventRecorder>();
        model = &h.GetScene().AddRoot(std::move(tree));
        body = model->Find("Body");
        animator = model->GetComponent<Animator>();
        recorder = model->GetComponent<EventRecorder>();
        // Normalized time equals seconds for a1, which lasts 1 s; for the other clips it is a
        // fraction of their length.
        recorder->clock = [this] { return animator->NormalizedTime(); };
    }

    std::string ClipName() const {
        auto clips = animator->CurrentClips(0);
        return clips.empty() ? std::string() : clips.front()->name;
    }
    // Takes whole steps until the time is covered, so it can run past it: 7 s in steps of 2
    // advances 8 s. The small margin keeps rounding in the sum from adding a step.
    void Run(float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) {
            animator->Advance(dt);
        }
    }
};

TEST_F(AnimatorTest, IdleClipIsTheLoopingDefaultWhateverItsPlaceOrCase) {
    EXPECT_EQ(animator->DefaultState(), "Daiji");
    EXPECT_TRUE(animator->IsInState("Daiji"));
    EXPECT_EQ(ClipName(), "Daiji");
    EXPECT_TRUE(animator->IsPlaying());
    // More than two full cycles of the 2 s clip, so a clip that did not loop would have stopped.
    Run(5.0f);
    EXPECT_TRUE(animator->IsInState("Daiji"));
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_TRUE(animator->CurrentClips(1).empty());
}

TEST_F(AnimatorTest, OtherStatesPlayOnceThenReturnToIdle) {
    ASSERT_TRUE(animator->Play("a1"));
    EXPECT_EQ(ClipName(), "a1");
    Run(0.5f);
    // Body moves 5 units per second, about 0.083 per step, so the tolerance allows for one step
    // more or less.
    EXPECT_NEAR(body->GetTransform().LocalPosition().x, 2.5f, 0.1f);
    EXPECT_TRUE(animator->IsInState("a1"));
    // Brings the total to about 1.05 s, just past the end of a1.
    Run(0.55f);
    EXPECT_TRUE(animator->IsInState("Daiji"));
    EXPECT_EQ(ClipName(), "Daiji");
    // The same state again starts over.
    animator->Play("eat");
    animator->Advance(0.1f);
    animator->Play("eat");
    // Without a restart this would read 0.2, from 0.1 s of a 0.5 s clip.
    EXPECT_LT(animator->NormalizedTime(), 1e-6f);
}

TEST_F(AnimatorTest, UnknownStatesAndLayersAreRefused) {
    EXPECT_FALSE(animator->Play("a9"));
    // The state exists, so it is the layer number that gets this call refused.
    EXPECT_FALSE(animator->Play("a1", 1));
    EXPECT_TRUE(animator->IsInState("Daiji"));
    EXPECT_TRUE(h.Log().Contains("no state \"a9\""));
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeWithTheirParameter) {
    animator->Play("a1");
    // Steps of 0.1 s: the event at 0.25 s comes in the step [0.2, 0.3), none before.
    for (int i = 0; i < 2; ++i) {
        animator->Advance(0.1f);
    }
    EXPECT_TRUE(recorder->calls.empty());
    animator->Advance(0.1f);
    ASSERT_EQ(recorder->calls.size(), 1u);
    // The recorded time is the end of the step, 0.3, not the event's own 0.25: the play head has
    // moved before the event is sent.
    EXPECT_NEAR(recorder->calls.front().at, 0.3f, 1e-4f);
    // Nine more steps make 1.2 s in all, which ends a1 at 1.0 and goes on into idle.
    for (int i = 0; i < 9; ++i) {
        animator->Advance(0.1f);
    }
    EXPECT_EQ(recorder->Count("onMiddle"), 1);
    EXPECT_EQ(recorder->calls.front().argument, "x");
    // The event at the very end of a one-shot clip fires once; idle's event at 0 follows it.
    EXPECT_EQ(recorder->Count("onEnd"), 1);
    EXPECT_EQ(recorder->Count("onIdle"), 1);
}

TEST_F(AnimatorTest, LoopEventsFireOncePerCycleWhateverTheFrameLength) {
    // Idle has one event at 0 and lasts 2 s. Each case plays 7 s of it from the start.
    for (float dt : {1.0f / 60.0f, 0.5f, 2.0f, 3.5f}) {
        SCOPED_TRACE(dt);
        // Starts the state at 0 again, so a case does not depend on where the previous one
        // stopped.
        animator->Play("Daiji");
        recorder->calls.clear();
        Run(7.0f, dt);
        // Cycles start at 0, 2, 4, 6.
        EXPECT_EQ(recorder->Count("onIdle"), 4);
    }
}

TEST_F(AnimatorTest, DegenerateLoopLengthsFinishTheStep) {
    // A broken file can give a looping clip an absurdly short length; a step must still end.
    for (float length : {1e-30f, 1e-6f}) {
        // Copied so that the length can be overwritten after MakeClip has computed it.
        auto tiny =
            std::make_shared<AnimationClip>(*MakeClip("idle", 1.0f, {{0.0f, "onIdle", ""}}));
        tiny->length = length;
        animator->AddState({"tiny", tiny, true, 1.0f});
        animator->Play("tiny");
        recorder->calls.clear();
        animator->Advance(1000.0f);
        // At 1e-6 s per cycle, 1000 s would be a billion cycles; the bound demands that the
        // catching up is cut short.
        EXPECT_LE(recorder->Count("onIdle"), 65);
    }
}

TEST_F(AnimatorTest, AnEventMayPlayAnotherState) {
    // Like a content behaviour: the end of a1 plays "eat" at once.
    recorder->onCall = [this](std::string_view name) {
        if (name == "onMiddle") {
            animator->Play("eat");
        }
    };
    animator->Play("a1");
    animator->Advance(2.0f);  // passes 0.25 and 1.0 in one step
    EXPECT_EQ(recorder->Count("onMiddle"), 1);
    EXPECT_EQ(recorder->Count("onEnd"), 0);  // dropped: a1 was left
    // The rest of the 2 s step is not spent on eat, which lasts 0.5 s and would otherwise be over
    // already.
    EXPECT_TRUE(animator->IsInState("eat"));
    animator->Advance(0.01f);
    EXPECT_EQ(recorder->Count("onEat"), 1);
}

TEST_F(AnimatorTest, FrameLoopDrivesIt) {
    animator->Play("a1");
    h.StepSeconds(0.5);
    EXPECT_EQ(recorder->Count("onMiddle"), 1);
    // Makes 1.1 s with the step before, past the end of a1.
    h.StepSeconds(0.6);
    EXPECT_TRUE(animator->IsInState("Daiji"));
}

TEST_F(AnimatorTest, FoundInTheHierarchyAndClonedIndependently) {
    auto wrapper = SceneObject::CreateDetached("Wrapper");
    SceneObject& w = h.GetScene().AddRoot(std::move(wrapper));
    model->SetParent(&w);
    EXPECT_EQ(Animator::FindInHierarchy(w), animator);
    model->SetActive(false);
    // An inactive object is passed over unless the second argument asks for it.
    EXPECT_EQ(Animator::FindInHierarchy(w), nullptr);
    EXPECT_EQ(Animator::FindInHierarchy(w, true), animator);
    model->SetActive(true);

    SceneObject* copy = h.GetScene().Instantiate(*model);
    auto* copyAnimator = copy->GetComponent<Animator>();
    ASSERT_NE(copyAnimator, nullptr);
    EXPECT_TRUE(copyAnimator->IsInState("Daiji"));
    copyAnimator->Play("a1");
    copyAnimator->Advance(0.5f);
    // The copy moves its own body, not the original's.
    EXPECT_NEAR(copy->Find("Body")->GetTransform().LocalPosition().x, 2.5f, 1e-3f);
    EXPECT_TRUE(animator->IsInState("Daiji"));
}

TEST(AnimatorNoIdleTest, FirstClipIsTheDefaultAndStopsAtItsEnd) {
    HeadlessHarness h;
    auto* a = h.CreateObject("m")->AddComponent<Animator>();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(a->CurrentClips().empty());
    a->AddClip(MakeClip("a1", 1.0f, {}));
    a->AddClip(MakeClip("a2", 1.0f, {}));
    EXPECT_TRUE(a->IsInState("a1"));
    // Goes past the end of a1. With no idle clip to return to, the animator stays there stopped
    // and does not move on to a2.
    a->Advance(1.5f);
    EXPECT_TRUE(a->IsInState("a1"));
    EXPECT_FALSE(a->IsPlaying());
}

TEST(LegacyAnimationTest, PlaysItsClipAndReportsPlaying) {
    HeadlessHarness h;
    auto tree = SceneObject::CreateDetached("door");
    tree->AddChild(SceneObject::CreateDetached("Body"));
    auto* anim = tree->AddComponent<Animation>();
    anim->clip = MakeClip("open", 1.0f, {{0.5f, "onMiddle", ""}});
    auto looping = std::make_shared<AnimationClip>(*MakeClip("spin", 1.0f, {}));
    looping->bLoop = true;
    anim->clips = {looping};
    tree->AddComponent<EventRecorder>();
    SceneObject& door = h.GetScene().AddRoot(std::move(tree));
    auto* recorder = door.GetComponent<EventRecorder>();

    // Nothing has called Play yet: the component starts its clip by itself.
    EXPECT_TRUE(anim->IsPlaying("open"));
    h.StepSeconds(1.2);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(recorder->Count("onMiddle"), 1);
    // The clip ended at 1 s and Body keeps the last pose, with x at MakeClip's default of 1.
    EXPECT_NEAR(door.Find("Body")->GetTransform().LocalPosition().x, 1.0f, 1e-4f);

    EXPECT_TRUE(anim->Play("spin"));
    // Two and a half cycles, so still playing here shows that bLoop is honoured.
    h.StepSeconds(2.5);
    EXPECT_TRUE(anim->IsPlaying("spin"));
    anim->Stop();
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_FALSE(anim->Play("missing"));
}

}  // namespace
}  // namespace engine
