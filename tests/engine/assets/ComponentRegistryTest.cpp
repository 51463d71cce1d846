// The registry is the active engine's: a module's types are in every engine's registry, a type a
// test registers on its own is gone with the test's engine.
#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

class Gauge : public Component {
    ORVELLA_COMPONENT(Gauge)
};
class StandIn : public Component {
    ORVELLA_COMPONENT(StandIn)
};

int gModuleRuns = 0;
void RegisterGaugeModule(ComponentRegistry& r) {
    ++gModuleRuns;
    r.Register<Gauge>();
}

TEST(ComponentRegistryTest, ModulesJoinEveryEnginesRegistryAndAStandInOnlyItsOwn) {
    const int runsBefore = gModuleRuns;
    {
        HeadlessHarness h;
        ComponentRegistry::RegisterModule("gauge", RegisterGaugeModule);
        ComponentRegistry::RegisterModule("gauge", RegisterGaugeModule);  // once per registry
        EXPECT_EQ(gModuleRuns, runsBefore + 1);
        ComponentRegistry::Default().Register<StandIn>("Gauge2");
        EXPECT_NE(ComponentRegistry::Default().Find("Gauge"), nullptr);
        EXPECT_NE(ComponentRegistry::Default().Find("Gauge2"), nullptr);
    }
    HeadlessHarness next;
    EXPECT_NE(ComponentRegistry::Default().Find("Gauge"), nullptr);
    EXPECT_EQ(ComponentRegistry::Default().Find("Gauge2"), nullptr);
    EXPECT_EQ(gModuleRuns, runsBefore + 2);
}

}  // namespace
}  // namespace engine
