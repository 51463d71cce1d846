// The parents' storage page drawn by the GL backend on SDL's offscreen driver and saved for
// people to look at (artifacts/storage-page.png in the build folder).
#include "engine/render/Pixels.h"
#include "src/app/AppComponents.h"
#include "tests/src/app/OffscreenUi.h"
#include "tests/src/settings/StorageFixture.h"

namespace orvella::testing {
namespace {

class StoragePageScreenshotTest : public StorageFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL context on the offscreen driver";
        RegisterAppComponentsOnce();
        StorageFixture::SetUp();
    }
    OffscreenUi gl;
};

TEST_F(StoragePageScreenshotTest, PackagesSizesAndDeleteButtons) {
    ASSERT_NE(Open(), nullptr);
    engine::TexturePtr picture = gl.Render(harness.GetScene(), 1280, 720);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(SaveArtifact(picture, "storage-page.png"));
    // The orange delete buttons sit at the right end of the course rows.
    int orange = 0;
    for (int y = 150; y < 650; ++y) {
        engine::Rgba8 c = engine::GetPixel(*picture, 1080, y);
        orange += c.r > 200 && c.g > 110 && c.g < 190 && c.b < 80 ? 1 : 0;
    }
    EXPECT_GT(orange, 40);
}

}  // namespace
}  // namespace orvella::testing
