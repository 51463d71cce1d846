// The engine's services: one of each per engine, made on first use, gone with the engine (latest
// first), and reached through the active engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Input.h"

namespace {

std::vector<std::string> gEvents;

struct First {
    int value = 0;
    ~First() { gEvents.push_back("~First"); }
};
struct Second {
    // A service may reach another one while it is made.
    Second() { engine::Services().Get<First>().value = 7; }
    ~Second() { gEvents.push_back("~Second"); }
};

TEST(EngineServices, OneOfEachPerEngineMadeOnFirstUseAndGoneLatestFirst) {
    gEvents.clear();
    {
        engine::Engine e;
        EXPECT_EQ(e.GetServices().Find<First>(), nullptr);
        engine::Services().Get<Second>();
        First& first = engine::Services().Get<First>();
        EXPECT_EQ(first.value, 7);
        EXPECT_EQ(&e.GetServices().Get<First>(), &first);
    }
    // First was made inside Second's constructor, so it was made first and goes last.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"~Second", "~First"}));

    engine::Engine fresh;
    EXPECT_EQ(fresh.GetServices().Find<First>(), nullptr);
}

TEST(EngineServices, AnEngineMadeInsideAnothersLifetimeHasItsOwnAndHandsBack) {
    engine::Engine outer;
    engine::Services().Get<First>().value = 1;
    {
        engine::Engine inner;
        EXPECT_EQ(engine::Services().Get<First>().value, 0);
    }
    EXPECT_EQ(engine::Services().Get<First>().value, 1);
}

TEST(EngineServices, AKeyHeldInOneEngineIsNotHeldInTheNext) {
    {
        engine::Engine e;
        engine::Input::InjectKeyDown(engine::KeyCode::Space);
        e.Frame(0.016);
        EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Space));
    }
    engine::Engine next;
    next.Frame(0.016);
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Space));
}

}  // namespace
