// Screenshot tests compare their pictures with committed reference pictures:
//
//     EXPECT_TRUE(engine::MatchesReference(*picture, "model-screen-remote"));
//
// The reference is tests/reference-images/<name>.png, stored reduced by REFERENCE_REDUCTION on
// each side (ImageComparison.h says why), so the set stays small. A picture matches when at most
// ImageTolerance::differingShare of the reduced pixels differ by more than ImageTolerance::pixel
// in a channel and the mean channel difference is at most ImageTolerance::mean; rectangles of
// ImageTolerance::ignored are left out.
//
// On a mismatch (or a missing reference) the reduced actual picture, the reference and a
// difference picture are written to <build>/artifacts/reference-failures/ as
// <name>.actual.png, <name>.expected.png and <name>.diff.png, and the message names them.
//
// With ORVELLA_UPDATE_REFERENCES=1 in the environment the picture is written as the new
// reference instead and the check passes: scripts/refresh-reference-images runs the screenshot
// tests so.
//
// Main thread of a test (uses GoogleTest's assertion results).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/testing/ImageComparison.h"

namespace engine {

inline constexpr int REFERENCE_REDUCTION = 4;

::testing::AssertionResult MatchesReference(const Texture& picture, const std::string& name,
                                            const ImageTolerance& tolerance = {});

}  // namespace engine
