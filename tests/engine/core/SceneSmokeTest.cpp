/*
 * Steps an engine with one counting component to check that updates run once per frame and that a
 * destroyed object leaves its reference empty.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {

struct Counter : engine::Component {
    ORVELLA_COMPONENT(Counter)
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

TEST(SceneSmoke, ObjectUpdatesAndDestroyEmptiesRef) {
    engine::Engine engine;
    engine::SceneObject* obj = engine.GetScene().CreateObject("a");
    auto* counter = obj->AddComponent<Counter>();
    engine::Ref<Counter> ref(counter);
    engine.StepFrames(3);
    EXPECT_EQ(counter->updates, 3);
    obj->Destroy();
    // Destruction is deferred: the reference stays set until the next step.
    EXPECT_TRUE(ref);
    engine.StepFrames(1);
    EXPECT_FALSE(ref);
}

}  // namespace
