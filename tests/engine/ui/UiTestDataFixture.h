// A test whose templates and pictures come from tests/engine/ui/data (ORVELLA_UI_TEST_DATA, set
// by the CMakeLists): the UI components registered and that folder searched first, taken away
// again after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/ui/UiRegistration.h"

namespace engine::testing {

class UiTestDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponentsOnce();
        Resources::AddRoot(ORVELLA_UI_TEST_DATA, true);
        Resources::ClearCache();
    }
    void TearDown() override {
        std::vector<std::string> roots = Resources::Roots();
        std::erase(roots, std::string(ORVELLA_UI_TEST_DATA));
        Resources::SetRoots(roots);
        Resources::ClearCache();
    }
};

}  // namespace engine::testing
