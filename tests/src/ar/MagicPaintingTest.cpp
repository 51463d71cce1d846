// Magic painting's capture on a headless engine: the corners of a 0.2 × 0.3 page, a second setTex
// reusing the capture camera and its texture, the capture camera left on only when it renders
// in real time, and a moved page moving the corners with it.
#include <gtest/gtest.h>

#include "engine/ar/ImageTargetNode.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/ar/MagicPainting.h"

namespace orvella {
namespace {

class MagicPaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneObject* eye = harness.CreateObject("Main Camera");
        eye->SetTag("MainCamera");
        eye->AddComponent<engine::Camera>();
        page = harness.CreateWith<engine::ar::ImageTargetNode>("page");
        page->targetName = "1";
        page->width = 0.2f;
        page->height = 0.3f;
        painting = harness.CreateWith<MagicPainting>("painting");
    }
    std::size_t Count(const char* name) {
        std::size_t n = 0;
        for (engine::SceneObject* o : harness.GetScene().Roots()) {
            if (o->Name() == name) ++n;
            for (engine::SceneObject* c : o->Children())
                if (c->Name() == name) ++n;
        }
        return n;
    }

    engine::HeadlessHarness harness;
    engine::ar::ImageTargetNode* page = nullptr;
    MagicPainting* painting = nullptr;
};

TEST_F(MagicPaintingTest, APageOfPointTwoByPointThreeHasItsCornersWhereThePaperEnds) {
    painting->setTex(page);
    const glm::vec3 expected[4] = {
        {-0.1f, 0, 0.15f}, {-0.1f, 0, -0.15f}, {0.1f, 0, 0.15f}, {0.1f, 0, -0.15f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(painting->Corners()[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(painting->Corners()[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(painting->Corners()[i].z, expected[i].z, 1e-5f) << i;
    }
    // The page moved on the table: the corners move with it.
    page->GetTransform().SetPosition(glm::vec3(1.0f, 0.0f, 2.0f));
    painting->setTex(page);
    EXPECT_NEAR(painting->Corners()[3].x, 1.1f, 1e-5f);
    EXPECT_NEAR(painting->Corners()[3].z, 1.85f, 1e-5f);
    // Without a page the last corners stay.
    painting->setTex(nullptr);
    EXPECT_NEAR(painting->Corners()[3].x, 1.1f, 1e-5f);
}

TEST_F(MagicPaintingTest, ASecondSetTexReusesTheCaptureCameraAndTexture) {
    painting->setTex(page);
    engine::Camera* camera = painting->Capture().Camera();
    auto texture = painting->Capture().Texture();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(camera->GetSceneObject().Name(), "__cam");
    EXPECT_FALSE(camera->Enabled()) << "rendered once, not every frame";
    EXPECT_TRUE(camera->RenderRequested());

    painting->BIsRealTime = true;
    painting->setTex(page);
    EXPECT_EQ(painting->Capture().Camera(), camera);
    EXPECT_EQ(painting->Capture().Texture(), texture);
    EXPECT_TRUE(camera->Enabled()) << "real time keeps it rendering";
    EXPECT_EQ(Count("__cam"), 1u);
    EXPECT_EQ(Count("cube1"), 1u);
}

}  // namespace
}  // namespace orvella
