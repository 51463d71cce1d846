// EglSurface on this machine's EGL (Mesa, surfaceless: no display, no windows): the context the
// renderer needs before the first window, and the failures a device can meet.
#include "engine/platform/android/EglSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/GlRenderer.h"
#include "engine/testing/LogCapture.h"

namespace {

using engine::android::EglSurface;
using engine::android::PresentResult;

class EglSurfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("EGL_PLATFORM", "surfaceless", 1); }
};

TEST_F(EglSurfaceTest, MakesAGlEs3ContextWithoutAWindowThatTheRendererRunsOn) {
    EglSurface surface;
    ASSERT_TRUE(surface.MakeContext()) << "Mesa's surfaceless EGL offers GL ES 3";
    EXPECT_TRUE(surface.HasContext());
    EXPECT_FALSE(surface.Attached());
    EXPECT_NE(EglSurface::GetProcAddress("glGetString"), nullptr);
    // The renderer is made before any window, as the app does.
    EXPECT_NE(engine::GlRenderer::Create(&EglSurface::GetProcAddress), nullptr);
    EXPECT_TRUE(surface.MakeContext()) << "once made, the same context";
}

TEST_F(EglSurfaceTest, AWindowThatCannotTakeASurfaceIsRefusedWithoutHarm) {
    engine::LogCapture log;
    EglSurface surface;
    EXPECT_FALSE(surface.Attach(nullptr));
    int notAWindow = 0;
    EXPECT_FALSE(surface.Attach(&notAWindow)) << "the surfaceless platform has no windows";
    EXPECT_TRUE(log.Contains("no EGL surface on the window"));
    EXPECT_FALSE(surface.Attached());
    EXPECT_EQ(surface.Width(), 0);
    EXPECT_EQ(surface.Present(), PresentResult::SurfaceLost);
    surface.Detach();  // nothing attached: nothing happens
    EXPECT_TRUE(surface.HasContext()) << "the context stays for the next window";
}

}  // namespace
