// The model screen's function column as a table: every function's button is in the template, a
// course's codes switch on exactly their buttons, and a panel no module registered is named in
// an error while its button still opens and closes the function's state.
#include <gtest/gtest.h>

#include "ModelShellFixture.h"
#include "src/model/ModelPanel.h"

namespace orvella {
namespace {

class ModelFunctionsTest : public testing::ModelShellFixture {
protected:
    static constexpr const char* BUTTONS = "ModelPanel/RightPanel/functionBts/buttons/";
};

TEST_F(ModelFunctionsTest, EveryFunctionOfTheTableHasItsButtonInTheTemplate) {
    ASSERT_NE(Open("1"), nullptr);
    for (const ModelPanel::Function& f : ModelPanel::Functions()) {
        EXPECT_NE(Find(std::string(BUTTONS) + f.button), nullptr) << f.code;
        EXPECT_EQ(ModelPanel::FindFunction(f.code), &f);
    }
    EXPECT_EQ(ModelPanel::FindFunction("9"), nullptr);
}

TEST_F(ModelFunctionsTest, AnUnregisteredPanelIsNamedInAnErrorAndItsButtonStillToggles) {
    // The planet views' panels belong to a module this test does not link.
    ModelPanel* p = Open("1", "9");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(harness.Log().Contains("function panel type \"RelativePanel\" is not registered"));
    EXPECT_TRUE(harness.Log().Contains("function panel type \"PlanetPanel\" is not registered"));
    EXPECT_TRUE(
        harness.Log().Contains("function panel type \"PlanetCamManager\" is not registered"));
    EXPECT_TRUE(Active(std::string(BUTTONS) + "relative_bt"));
    Press(std::string(BUTTONS) + "relative_bt");
    harness.Step();
    EXPECT_TRUE(p->IsFunctionOpen("6"));
    Press(std::string(BUTTONS) + "relative_bt");
    harness.Step();
    EXPECT_FALSE(p->IsFunctionOpen("6"));
    Press(std::string(BUTTONS) + "planet_bt");
    harness.Step();
    EXPECT_TRUE(p->IsFunctionOpen("7"));
    p->CloseAllFunctions();
    EXPECT_FALSE(p->IsInFunctions());
}

}  // namespace
}  // namespace orvella
