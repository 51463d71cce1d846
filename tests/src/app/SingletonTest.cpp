/*
 * Checks how long three kinds of singleton live: a plain object made on first use, a component
 * that outlasts scene changes, and a component bound to its scene. The component tests create
 * their own HeadlessHarness, whose scene is where Instance() looks for the component or makes it.
 * Ending a harness early or starting it late shows what becomes of an instance between scenes.
 */
#include "src/app/ComponentSingleton.h"
#include "src/app/PersistentSingleton.h"
#include "src/app/Singleton.h"

#include <gtest/gtest.h>

#include "engine/testing/HeadlessHarness.h"

namespace orvella {
namespace {

class PlainManager : public Singleton<PlainManager> {
    // The base class makes the object, so it needs access to the private constructor.
    friend class Singleton<PlainManager>;
    PlainManager() { ++constructed; }

public:
    static inline int constructed = 0;
    int value = 0;
};

class LongLived : public PersistentSingleton<LongLived> {
    ORVELLA_COMPONENT(LongLived)
};

class SceneBound : public ComponentSingleton<SceneBound> {
    ORVELLA_COMPONENT(SceneBound)
};

TEST(SingletonTest, PlainInstanceIsMadeOnceOnFirstUse) {
    // The instance and the counter are static and outlast a test, so both are reset before
    // counting.
    PlainManager::ResetInstanceForTests();
    PlainManager::constructed = 0;
    EXPECT_FALSE(PlainManager::HasInstance());
    PlainManager::Instance().value = 7;
    EXPECT_EQ(PlainManager::Instance().value, 7);
    EXPECT_EQ(PlainManager::constructed, 1);
    PlainManager::ResetInstanceForTests();
}

TEST(SingletonTest, SceneSingletonsFindTheFirstInstanceInTheScene) {
    engine::HeadlessHarness harness;
    auto* root = harness.CreateObject("Root");
    auto* holder = harness.CreateObject("Holder", root);
    auto* existing = holder->AddComponent<LongLived>();
    // A second candidate: Instance() must return the one under Holder, which comes first, and make
    // none of its own.
    harness.CreateWith<LongLived>("Second");

    EXPECT_EQ(&LongLived::Instance(), existing);
    EXPECT_TRUE(root->IsPersistent()) << "the instance's root is kept across scene changes";

    auto* bound = harness.CreateWith<SceneBound>("Bound");
    EXPECT_EQ(&SceneBound::Instance(), bound);
    EXPECT_FALSE(bound->GetSceneObject().IsPersistent());
}

TEST(SingletonTest, SceneSingletonsMakeAnObjectNamedAfterTheTypeAndRenewAfterDestroy) {
    engine::HeadlessHarness harness;
    LongLived& made = LongLived::Instance();
    EXPECT_EQ(made.GetSceneObject().Name(), "LongLived");
    EXPECT_TRUE(made.GetSceneObject().IsPersistent());
    EXPECT_EQ(harness.GetScene().FindObject("LongLived"), &made.GetSceneObject());

    SceneBound& bound = SceneBound::Instance();
    EXPECT_EQ(bound.GetSceneObject().Name(), "SceneBound");
    EXPECT_FALSE(bound.GetSceneObject().IsPersistent());

    // A scene change drops the scene-bound one only.
    harness.GetScene().DestroyNonPersistent();
    // The step lets the destruction take effect before HasInstance is read.
    harness.Step();
    EXPECT_FALSE(SceneBound::HasInstance());
    EXPECT_TRUE(LongLived::HasInstance());
    EXPECT_NE(&SceneBound::Instance(), nullptr);
    // The Instance() call just above made a new component in the same scene.
    EXPECT_TRUE(SceneBound::HasInstance());
}

TEST(SingletonTest, InstancesOfAnEarlierSceneAreNotReused) {
    LongLived* first = nullptr;
    {
        engine::HeadlessHarness harness;
        // Once the block ends, first dangles. It is not compared with second, because a new object
        // may get the same address; the test compares scenes instead.
        first = &LongLived::Instance();
    }
    EXPECT_FALSE(LongLived::HasInstance());
    engine::HeadlessHarness harness;
    LongLived& second = LongLived::Instance();
    EXPECT_EQ(second.GetScene(), &harness.GetScene());
    (void)first;
}

TEST(SingletonTest, WithoutASceneTheInstanceWaitsAndJoinsTheNextScene) {
    // A scene left active would take the instance at once, and the waiting case would not be
    // tested.
    ASSERT_EQ(engine::Scene::Active(), nullptr);
    SceneBound& early = SceneBound::Instance();
    EXPECT_EQ(early.GetScene(), nullptr);

    engine::HeadlessHarness harness;
    // The same address shows that the waiting object is taken into the new scene and not replaced.
    EXPECT_EQ(&SceneBound::Instance(), &early);
    EXPECT_EQ(early.GetScene(), &harness.GetScene());
}

}  // namespace
}  // namespace orvella
