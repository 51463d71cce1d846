// A headless harness with the app's root scene loaded from its template, and a private resource
// folder (searched first) for the templates and sounds a test adds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testing/HeadlessHarness.h"

namespace orvella::testing {

class ShellFixture : public ::testing::Test {
protected:
    explicit ShellFixture(engine::HarnessConfig config = {});
    ~ShellFixture() override;

    void SetUp() override;

    // Writes a resource file (path relative to the private folder, with its extension).
    void WriteResource(const std::string& relativePath, const std::string& text);
    // Writes a silent mono 16-bit WAVE file of `seconds` at 8 kHz.
    void WriteWav(const std::string& relativePath, double seconds);
    // A window template with a "back" button (and a Text "Text") at prefabs/windows/<name>.
    void WriteWindowTemplate(const std::string& className);

    // An object by path from a root ("MainPanel/HighPanel/ConfirmPanel"), or by the name of its
    // first part found anywhere ("ConfirmPanel/bg/Text"); nullptr when absent.
    engine::SceneObject* Find(const std::string& path);
    // Presses the button on the object at `path` (as for Find).
    void Press(const std::string& path);

    engine::HeadlessHarness harness;
    std::filesystem::path resourceDir;

private:
    std::vector<std::string> _savedRoots;
};

}  // namespace orvella::testing
