// What the behaviours that know the model do to the scene on the model screen: FlyAnimEvent's
// prop (shown, dropped, put away at once or later), the fed food taken into the mouth and the
// flying models' take-off and return; OceanAnimEvent's prop playing with its animal; and
// FoodTreeLeaf's treetop or low branch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModelShellFixture.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "src/app/GameManager.h"
#include "src/model/FlyAnimEvent.h"
#include "src/model/ModelFoodPanel.h"
#include "src/model/ModelPanel.h"
#include "src/model/OceanAnimEvent.h"

namespace orvella {
namespace {

engine::AnimationClipPtr Clip(const std::string& name, float length) {
    auto c = std::make_shared<engine::AnimationClip>(name);
    c->length = length;
    return c;
}

engine::Animator* AddAnimator(engine::SceneObject& o, std::initializer_list<const char*> clips) {
    auto* a = o.AddComponent<engine::Animator>();
    a->AddClip(Clip("daiji", 1.0f));
    for (const char* c : clips) a->AddClip(Clip(c, 0.5f));
    return a;
}

class SceneEventsTest : public testing::ModelShellFixture {
protected:
    ModelPanel* OpenOn(const std::string& course, const std::string& id) {
        bool tables = false;
        GameManager::Instance().LoadCourseData(course, [&](bool ok) { tables = ok; });
        EXPECT_TRUE(harness.RunUntilDone([&] { return tables; }));
        return Open(id, course);
    }
    // An object under the model, built while inactive so its behaviours wake complete.
    engine::SceneObject* Under(engine::SceneObject& parent, const std::string& name) {
        engine::SceneObject* o = harness.CreateObject(name, &parent);
        o->SetActive(false);
        return o;
    }
};

// The animated object of a model with a prop: the hand that holds it, the mouth.
struct Holder {
    engine::SceneObject* hand = nullptr;
    engine::SceneObject* fx = nullptr;
    engine::SceneObject* mouth = nullptr;
    engine::Animator* anim = nullptr;
    FlyAnimEvent* events = nullptr;
};

class FlyAnimEventTest : public SceneEventsTest {
protected:
    Holder Make(ModelPanel& p) {
        Holder f;
        engine::SceneObject& model = *p.GetCurModel();
        f.hand = harness.CreateObject("hand", &model);
        f.fx = Under(model, "fx");
        f.mouth = harness.CreateObject("foodtarget", harness.CreateObject("head", f.fx));
        f.anim = AddAnimator(*f.fx, {"qifei", "feixing"});
        f.events = f.fx->AddComponent<FlyAnimEvent>();
        f.events->daojuTarget = f.hand;
        f.events->daojuPos = glm::vec3(0.1f, 0.2f, 0.3f);
        f.events->daoJuScale = 0.5f;
        f.fx->SetActive(true);
        return f;
    }
};

TEST_F(FlyAnimEventTest, ThePropIsShownAndPutAwayAtOnceOrAfterItsDelay) {
    ModelPanel* p = OpenOn("11", "1");
    ASSERT_NE(p, nullptr);
    Holder f = Make(*p);
    // The prop of model "1" is food "2", held hidden in the hand at its pose.
    ASSERT_TRUE(harness.RunUntilDone([&] { return f.events->Prop() != nullptr; }));
    engine::SceneObject* prop = f.events->Prop();
    EXPECT_EQ(prop->Parent(), f.hand);
    EXPECT_EQ(prop->Name(), "2");
    EXPECT_FALSE(prop->ActiveSelf());
    EXPECT_EQ(prop->GetTransform().LocalPosition(), glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(prop->GetTransform().LocalScale(), glm::vec3(0.5f));

    // Each row shows the prop (daojuPlay), runs an event, maybe shows it again 1 s later, and
    // looks at it 0.1 s and 2 s after the event.
    struct Case {
        const char* event;
        bool delayed;
        bool showAgainAt1s;
        bool shownSoon;
        bool shownLater;
    };
    for (const Case& c : {
             Case{"onAnimalDaiji", true, false, true, false},
             Case{"onAnimalDaiji", false, false, false, false},
             Case{"fishDown", true, false, true, false},
             Case{"fishDown", false, false, true, false},  // a drop always waits
             Case{"fishDown", true, true, true, true},     // shown again: the reset is off
             Case{"onAnimalDaiji", true, true, true, true},
         }) {
        SCOPED_TRACE(std::string(c.event) + (c.delayed ? " delayed" : " at once") +
                     (c.showAgainAt1s ? ", shown again" : ""));
        f.events->needDeleyDissmissFish = c.delayed;
        ASSERT_TRUE(f.fx->SendMessage("daojuPlay"));
        EXPECT_TRUE(prop->ActiveSelf());
        ASSERT_TRUE(f.fx->SendMessage(c.event));
        if (std::string(c.event) == "fishDown") {
            EXPECT_NEAR(prop->GetTransform().LocalEulerAngles().z, 90.0f, 1e-3);
            EXPECT_EQ(prop->GetTransform().LocalPosition(), glm::vec3(0.03f, 0.225f, 0.0f));
        } else {
            EXPECT_EQ(f.anim->CurrentStateName(), "daiji");
        }
        harness.StepSeconds(0.1);
        EXPECT_EQ(prop->ActiveSelf(), c.shownSoon);
        harness.StepSeconds(0.9);
        if (c.showAgainAt1s) f.fx->SendMessage("daojuPlay");
        harness.StepSeconds(1.0);
        EXPECT_EQ(prop->ActiveSelf(), c.shownLater);
        if (!c.shownLater) {
            // Put away: back in the hand at its pose.
            EXPECT_EQ(prop->Parent(), f.hand);
            EXPECT_EQ(prop->GetTransform().LocalPosition(), glm::vec3(0.1f, 0.2f, 0.3f));
        }
        // The next row starts from a prop at rest.
        f.events->needDeleyDissmissFish = false;
        f.fx->SendMessage("daojuPlay");
        f.fx->SendMessage("onAnimalDaiji");
    }
}

TEST_F(FlyAnimEventTest, TheFedFoodIsTakenFromTheFoodPointIntoTheMouth) {
    ModelPanel* p = OpenOn("11", "1");
    ASSERT_NE(p, nullptr);
    Holder f = Make(*p);
    harness.Step();
    engine::SceneObject* point = p->GetCurModel()->Find("food");
    ASSERT_NE(point, nullptr);
    // Nothing fed: nothing moves.
    EXPECT_TRUE(f.fx->SendMessage("onAnimalChi"));
    EXPECT_TRUE(f.mouth->Children().empty());
    engine::SceneObject* bamboo = harness.CreateObject("bamboo", point);
    bamboo->GetTransform().SetLocalPosition(glm::vec3(0, 1, 0));
    f.fx->SendMessage("onAnimalChi");
    EXPECT_EQ(bamboo->Parent(), f.mouth);
    EXPECT_EQ(bamboo->GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(point->Children().empty());
}

TEST_F(FlyAnimEventTest, FlyingModelsTakeOffForwardAndGlideBackToTheirPlace) {
    struct Case {
        const char* model;
        bool flies;
    };
    for (const Case& c : {Case{"2", true}, Case{"1", false}}) {
        SCOPED_TRACE(c.model);
        ModelPanel* p = OpenOn("11", c.model);
        ASSERT_NE(p, nullptr);
        Holder f = Make(*p);
        engine::Transform& t = p->GetCurModel()->GetTransform();
        const glm::vec3 home = t.Position();
        const glm::vec3 forward = t.Forward();
        ASSERT_TRUE(f.anim->Play("qifei"));
        // One metre a second along the model's forward while the clip plays (0.5 s).
        harness.StepSeconds(0.4);
        const float out = glm::dot(t.Position() - home, forward);
        if (c.flies) {
            EXPECT_NEAR(out, 0.4f, 0.05f);
        } else {
            EXPECT_FLOAT_EQ(out, 0.0f);
        }
        ASSERT_TRUE(f.anim->Play("feixing"));
        harness.StepSeconds(0.45);
        const float back = glm::distance(t.Position(), home);
        EXPECT_LT(back, c.flies ? out * 0.7f : 1e-4f);
        f.fx->Destroy();
        harness.Step();
    }
}

class OceanAnimEventTest : public SceneEventsTest {
protected:
    void SetUp() override {
        SceneEventsTest::SetUp();
        WriteSeaCourse();
    }
    // The sea pair under the model: child 0 a base, 1 the animal, 2 the prop (an animator for
    // model "1", a legacy animation for model "19").
    struct Pair {
        engine::SceneObject* root = nullptr;
        engine::Animator* animal = nullptr;
        engine::Animator* propAnimator = nullptr;
        engine::Animation* propAnimation = nullptr;
        engine::SceneObject* prop = nullptr;
    };
    Pair Make(ModelPanel& p) {
        Pair s;
        s.root = Under(*p.GetCurModel(), "pair");
        harness.CreateObject("base", s.root);
        s.animal = AddAnimator(*harness.CreateObject("animal", s.root), {"a1", "a2", "a3"});
        s.prop = harness.CreateObject("ball", s.root);
        s.propAnimator = AddAnimator(*s.prop, {"a1"});
        s.propAnimation = s.prop->AddComponent<engine::Animation>();
        s.propAnimation->clip = Clip("bounce", 0.5f);
        s.propAnimation->bPlayAutomatically = false;
        s.root->AddComponent<OceanAnimEvent>();
        s.root->SetActive(true);
        harness.Step();
        return s;
    }
};

TEST_F(OceanAnimEventTest, ThePropPlaysWithItsAnimalOnlyForItsModelAndClip) {
    // What the prop does while the animal plays a clip: its animator's state, whether it shows,
    // whether its own animation plays.
    struct Case {
        const char* model;
        const char* animalClip;
        const char* propState;  // none: not looked at (a prop hidden before it woke)
        bool propShown;
        bool propAnimationPlays;
    };
    for (const Case& c : {
             Case{"1", "a2", "a1", true, false},
             Case{"1", "a1", "daiji", true, false},
             Case{"1", "a3", "daiji", true, false},
             Case{"19", "a3", nullptr, true, true},
             Case{"19", "a1", nullptr, false, false},
             Case{"19", "a2", nullptr, false, false},
             Case{"6", "a2", "daiji", true, false},  // no sea pair of its own
             Case{"6", "a3", "daiji", true, false},
         }) {
        SCOPED_TRACE(std::string("model ") + c.model + ", the animal plays " + c.animalClip);
        ModelPanel* p = OpenOn("13", c.model);
        ASSERT_NE(p, nullptr);
        Pair s = Make(*p);
        ASSERT_TRUE(s.animal->Play(c.animalClip));
        harness.Step(2);
        if (c.propState != nullptr) {
            EXPECT_EQ(s.propAnimator->CurrentStateName(), c.propState);
        }
        EXPECT_EQ(s.prop->ActiveSelf(), c.propShown);
        EXPECT_EQ(s.propAnimation->IsPlaying(), c.propAnimationPlays);
        s.root->Destroy();
        harness.Step();
    }
}

TEST_F(OceanAnimEventTest, TheSeaOttersPropHidesWhenItsAnimationEnds) {
    ModelPanel* p = OpenOn("13", "19");
    ASSERT_NE(p, nullptr);
    Pair s = Make(*p);
    EXPECT_FALSE(s.prop->ActiveSelf());
    s.animal->Play("a3");
    harness.Step(2);
    ASSERT_TRUE(s.prop->ActiveSelf());
    s.animal->Play("daiji");
    harness.StepSeconds(0.6);
    EXPECT_FALSE(s.propAnimation->IsPlaying());
    EXPECT_FALSE(s.prop->ActiveSelf());
    // Again with the next "a3".
    s.animal->Play("a3");
    harness.Step(2);
    EXPECT_TRUE(s.prop->ActiveSelf());
    EXPECT_TRUE(s.propAnimation->IsPlaying());
}

class FoodTreeLeafTest : public SceneEventsTest {
protected:
    void SetUp() override {
        SceneEventsTest::SetUp();
        WriteSeaCourse();
    }
    engine::SceneObject* MakeTree() {
        auto tpl = engine::Template::Parse(R"({"name": "leaves",
            "components": [{"type": "FoodTreeLeaf"}],
            "children": [{"name": "high"}, {"name": "low"}]})",
                                           "test");
        return tpl ? &harness.GetScene().AddRoot(tpl->Instantiate()) : nullptr;
    }
};

TEST_F(FoodTreeLeafTest, TheGiraffeReachesTheTreetopAndEveryOtherModelTheLowBranch) {
    struct Case {
        const char* model;
        bool high;
    };
    for (const Case& c : {Case{"6", true}, Case{"1", false}, Case{"19", false}}) {
        SCOPED_TRACE(c.model);
        ASSERT_NE(OpenOn("13", c.model), nullptr);
        engine::SceneObject* tree = MakeTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->Find("high")->ActiveSelf(), c.high);
        EXPECT_EQ(tree->Find("low")->ActiveSelf(), !c.high);
        tree->Destroy();
        harness.Step();
    }
    EXPECT_FALSE(harness.Log().Contains("is not registered"));
}

TEST_F(FoodTreeLeafTest, WithoutAModelScreenBothBranchesStay) {
    engine::SceneObject* tree = MakeTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->Find("high")->ActiveSelf());
    EXPECT_TRUE(tree->Find("low")->ActiveSelf());
}

}  // namespace
}  // namespace orvella
