// Screen rectangles are captured after every other pass of the next frame drawn (cut to the
// screen), a capture destroyed with requests waiting calls none of them; PNG encoding on the
// worker hands its bytes back on the main thread in order, and none after the encoder is gone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/AsyncPngEncoder.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Pixels.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/ScreenRectCapture.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

class ScreenRectCaptureTest : public ::testing::Test {
protected:
    void TearDown() override { RenderPipeline::Reset(); }
    NullRenderer renderer;
};

TEST_F(ScreenRectCaptureTest, ARectangleIsTakenAfterEveryOtherPassOfTheNextFrameCutToTheScreen) {
    std::vector<std::string> order;
    ScreenRectCapture capture;
    RenderPipeline::AddPass(RenderPipeline::UI_ORDER, [&](Renderer&) { order.push_back("ui"); });
    std::vector<TexturePtr> pictures;
    auto keep = [&](TexturePtr t) {
        order.push_back("capture");
        pictures.push_back(std::move(t));
    };
    capture.Request({100, 50, 300, 200}, keep);
    capture.Request({1200, 600, 200, 300}, keep);  // sticks out of the 1280 × 720 screen
    capture.Request({2000, 0, 10, 10}, keep);      // wholly outside
    EXPECT_TRUE(pictures.empty());                 // nothing before the frame is drawn
    RenderPipeline::RenderFrame(renderer, 1280, 720);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"ui", "capture", "capture", "capture"}));
    EXPECT_EQ(pictures[0]->Width(), 300);
    EXPECT_EQ(pictures[0]->Height(), 200);
    EXPECT_EQ(pictures[1]->Width(), 80);
    EXPECT_EQ(pictures[1]->Height(), 120);
    EXPECT_EQ(pictures[2]->Width(), 0);
    // Served once.
    RenderPipeline::RenderFrame(renderer, 1280, 720);
    EXPECT_EQ(pictures.size(), 3u);
    EXPECT_EQ(capture.PendingCount(), 0u);
}

TEST_F(ScreenRectCaptureTest, ACaptureDestroyedWithRequestsWaitingCallsNone) {
    bool called = false;
    {
        ScreenRectCapture capture;
        capture.Request({0, 0, 10, 10}, [&](TexturePtr) { called = true; });
    }
    RenderPipeline::RenderFrame(renderer, 64, 64);
    EXPECT_FALSE(called);
}

TEST(AsyncPngEncoderTest, BytesComeBackOnTheMainThreadInOrderAndNotAfterTheEncoderIsGone) {
    HeadlessHarness h;
    std::vector<int> widths;
    {
        AsyncPngEncoder encoder(h.GetEngine().GetMainThreadQueue());
        for (int w : {40, 8, 640}) {
            auto picture = std::make_shared<Texture>(w, 16);
            encoder.Encode(picture, [&widths](std::vector<uint8_t> png) {
                ASSERT_GT(png.size(), 8u);
                EXPECT_EQ(png[1], 'P');  // "\x89PNG"
                // IHDR's width, big-endian, at byte 16.
                widths.push_back(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]);
            });
        }
        ASSERT_TRUE(h.RunUntilDone([&] { return widths.size() == 3; }));
        EXPECT_EQ(widths, (std::vector<int>{40, 8, 640}));

        encoder.Encode(std::make_shared<Texture>(4000, 4000),
                       [&](std::vector<uint8_t>) { widths.push_back(-1); });
    }  // gone before its result could be handed over
    h.Step(5);
    EXPECT_EQ(widths.size(), 3u);
}

}  // namespace
}  // namespace engine
