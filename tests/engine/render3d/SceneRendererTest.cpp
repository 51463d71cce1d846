// What the 3D pass asks the renderer to draw, checked on the null backend: camera order and
// targets, layers and view culling, queue order and transparent sorting, culling flips, render
// textures that must not sample themselves, render-once and read-back.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scene3dKit.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render3d/Scene3dPass.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// Each test gets its own harness scene, recording renderer and scene renderer. Tests build
// objects, call Frame(), then look in the recorded draws for the texture that marks a quad.
class SceneRendererTest : public ::testing::Test {
protected:
    // RenderSettings is static state shared by the whole process. Resetting it on both sides keeps
    // a sky box or inverted culling set in one test from changing the draws of the next.
    void SetUp() override { RenderSettings::Reset(); }
    void TearDown() override { RenderSettings::Reset(); }

    // Runs one full frame on the null backend. The recorded draws start afresh with each frame, so
    // counts after a second call are not added to those of the first, and pointers from DrawsWith
    // must be fetched again.
    void Frame() {
        renderer.BeginFrame(1280, 720);
        scenes.Render(harness.GetScene());
        renderer.EndFrame();
    }

    // A quad with its own picture, so draws can be told apart by texture.
    MeshRenderer* AddQuad(const std::string& name, const glm::vec3& position,
                          std::string shader = "Standard", int layer = 0) {
        SceneObject* object = harness.CreateObject(name);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});  // face the camera at -Z
        object->SetLayer(layer);
        auto material = std::make_shared<Material>(std::move(shader));
        // A new texture object per call is what makes the lookup by texture work; quads sharing
        // one picture could not be told apart in the recorded draws.
        material->SetMainTexture(testing::MakeChecker(4, 2, {255, 0, 0, 255}, {0, 0, 255, 255}));
        auto* renderer = object->AddComponent<MeshRenderer>(Mesh::CreateQuad());
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    // Goes through the scene renderer's own texture cache, so the id is the one its draws bind.
    // The quad must have a shared material with a main texture, as both are dereferenced
    // unchecked.
    TextureId GpuTextureOf(MeshRenderer* quad) {
        return scenes.Textures().Resolve(*quad->GetSharedMaterial()->MainTexture());
    }

    // Finds the draws that bind the texture in any slot, in the order they were issued. The
    // pointers refer to the renderer's own list, so use them before the next Frame().
    std::vector<const NullRenderer::RecordedDraw*> DrawsWith(TextureId texture) const {
        std::vector<const NullRenderer::RecordedDraw*> out;
        for (const auto& draw : renderer.Draws()) {
            if (std::find(draw.textures.begin(), draw.textures.end(), texture) !=
                draw.textures.end()) {
                out.push_back(&draw);
            }
        }
        return out;
    }

    // Position of the first draw that binds the texture, or the number of draws if none does. A
    // missing draw therefore looks like a very late one, and callers must rule that out before
    // comparing positions.
    size_t IndexOf(TextureId texture) const {
        const auto& draws = renderer.Draws();
        for (size_t i = 0; i < draws.size(); ++i) {
            if (std::find(draws[i].textures.begin(), draws[i].textures.end(), texture) !=
                draws[i].textures.end()) {
                return i;
            }
        }
        return draws.size();
    }

    // Declaration order matters: the scene renderer holds on to the null renderer, so it is built
    // after it and destroyed before it.
    HeadlessHarness harness;
    NullRenderer renderer;
    SceneRenderer scenes{renderer};
};

// Programs compile on first use: a scene without 3D compiles none, the first standard draw
// compiles only its own program.
TEST_F(SceneRendererTest, ProgramsCompileOnTheirFirstDraw) {
    // The scene has no camera and no mesh yet, so this frame must leave the standard program
    // uncompiled.
    Frame();
    EXPECT_FALSE(renderer.HasShader("3d/Standard"));
    testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    AddQuad("quad", {0, 0, 0});
    Frame();
    ASSERT_FALSE(renderer.Draws().empty());
    EXPECT_TRUE(renderer.HasShader("3d/Standard"));
    // The quad has no joints, so its draw needs just the plain standard program; the skinned
    // variant and the unlit program stay uncompiled.
    EXPECT_FALSE(renderer.HasShader("3d/Standard+skin"));
    EXPECT_FALSE(renderer.HasShader("3d/Unlit"));
}

TEST_F(SceneRendererTest, CamerasDrawInDepthOrderIntoTheirTargetsAndRenderOnceOnce) {
    Camera* screen = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    screen->depth = 5.0f;
    Camera* capture = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    capture->depth = -1.0f;
    capture->targetTexture = std::make_shared<RenderTexture>(64, 32);
    Camera* once = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    once->targetTexture = std::make_shared<RenderTexture>(16, 16);
    // A disabled camera takes no part in ordinary frames. Render() asks for a single picture from
    // it, which the next frame delivers.
    once->SetEnabled(false);
    MeshRenderer* quad = AddQuad("Quad", {0, 0, 0});
    Frame();
    const RenderTargetId captureTarget = scenes.Targets().Resolve(*capture->targetTexture);
    const RenderTargetId onceTarget = scenes.Targets().Resolve(*once->targetTexture);
    auto draws = DrawsWith(GpuTextureOf(quad));
    // The quad is seen by all three cameras, but the disabled one adds nothing: two draws, not
    // three.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->target, captureTarget);  // depth -1 first
    // A default RenderTargetId stands for the screen, where the camera at depth 5 draws last.
    EXPECT_EQ(draws[1]->target, RenderTargetId{});

    once->Render();
    Frame();
    draws = DrawsWith(GpuTextureOf(quad));
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->target, captureTarget);
    EXPECT_EQ(draws[1]->target, onceTarget);  // depth 0, between the others
    // The frame used up the request, so the following one is back to two draws.
    EXPECT_FALSE(once->RenderRequested());
    Frame();
    EXPECT_EQ(DrawsWith(GpuTextureOf(quad)).size(), 2u);
}

TEST_F(SceneRendererTest, LayersOutsideTheMaskAndObjectsOutsideTheViewAreNotDrawn) {
    Camera* camera = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    // Clears bit 3 and leaves the rest set, so layer 3 is the one layer this camera skips.
    camera->cullingMask = ~(1u << 3);
    MeshRenderer* seen = AddQuad("Seen", {0, 0, 0});
    MeshRenderer* hiddenLayer = AddQuad("Layer3", {0.5f, 0, 0}, "Standard", 3);
    // The camera stands at z = -5 and looks towards +Z, so z = -10 is 5 units behind it. The next
    // quad is in front of it but 60 units to the side at a distance of 5, far outside the view.
    MeshRenderer* behind = AddQuad("Behind", {0, 0, -10});
    MeshRenderer* aside = AddQuad("Aside", {60, 0, 0});
    Frame();
    EXPECT_EQ(DrawsWith(GpuTextureOf(seen)).size(), 1u);
    EXPECT_TRUE(DrawsWith(GpuTextureOf(hiddenLayer)).empty());
    EXPECT_TRUE(DrawsWith(GpuTextureOf(behind)).empty());
    EXPECT_TRUE(DrawsWith(GpuTextureOf(aside)).empty());
    // The counter covers both reasons for skipping: one object by its layer and two by the view
    // test.
    EXPECT_EQ(scenes.Stats().objectsCulled, 3u);

    // Bit 2 is set in the mask. Moving the same quad there without touching its position shows
    // that the layer alone had hidden it.
    hiddenLayer->GetSceneObject().SetLayer(2);
    Frame();
    EXPECT_EQ(DrawsWith(GpuTextureOf(hiddenLayer)).size(), 1u);
}

TEST_F(SceneRendererTest, OpaqueThenSkyThenTransparentFarthestFirst) {
    Camera* camera = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    camera->clearFlags = CameraClearFlags::Skybox;
    RenderSettings::SetSkybox(testing::MakeSkyMaterial());
    // Distances from the camera at z = -5 are 6 for near, 11 for far, 8 for mid and 13 for the
    // wall. They are created in an order that is right neither forwards nor backwards, so only
    // real sorting passes. The middle one uses another shader, so sorting must also work across
    // shaders.
    MeshRenderer* nearGlass = AddQuad("Near", {0, 0, 1}, "Transparent");
    MeshRenderer* farGlass = AddQuad("Far", {0, 0, 6}, "Transparent");
    MeshRenderer* midGlass = AddQuad("Mid", {0, 0, 3}, "Unlit/Transparent");
    MeshRenderer* wall = AddQuad("Wall", {0, 0, 8});
    Frame();
    const size_t wallAt = IndexOf(GpuTextureOf(wall));
    const size_t farAt = IndexOf(GpuTextureOf(farGlass));
    const size_t midAt = IndexOf(GpuTextureOf(midGlass));
    const size_t nearAt = IndexOf(GpuTextureOf(nearGlass));
    const auto& draws = renderer.Draws();
    // IndexOf gives the draw count for a missing texture. Checking the last position is enough,
    // because the chain of comparisons below puts the other three before it.
    ASSERT_LT(nearAt, draws.size());
    EXPECT_LT(wallAt, farAt);
    EXPECT_LT(farAt, midAt);
    EXPECT_LT(midAt, nearAt);
    // The sky comes between the opaque wall and the first transparent surface.
    size_t skyAt = draws.size();
    // Keeps the last sky draw, so the whole sky has to come before the first transparent surface.
    // With no sky draw, skyAt stays at the draw count and the second check fails.
    for (size_t i = 0; i < draws.size(); ++i) {
        if (draws[i].shader.starts_with("3d/Skybox")) {
            skyAt = i;
        }
    }
    EXPECT_GT(skyAt, wallAt);
    EXPECT_LT(skyAt, farAt);
    EXPECT_EQ(draws[wallAt].state.blend, BlendMode::Opaque);
    EXPECT_TRUE(draws[wallAt].state.depthWrite);
    EXPECT_EQ(draws[farAt].state.blend, BlendMode::Alpha);
    // Transparent surfaces blend over what is behind them and leave the depth buffer alone.
    EXPECT_FALSE(draws[farAt].state.depthWrite);
}

TEST_F(SceneRendererTest, CullingFlipsForInvertedCullingAndMirroredObjects) {
    testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    MeshRenderer* quad = AddQuad("Quad", {0, 0, 0});
    struct Case {
        bool invert;
        float scaleX;
        float cull;  // "_Cull", < 0: not set
        CullMode expected;
    };
    // Back faces are culled by default. Inverted culling and a negative X scale each swap the
    // side, so both together cancel out and give Back again. A "_Cull" of 0 turns culling off; 1
    // means Front, which inversion turns into Back in the last case.
    const Case cases[] = {
        {false, 1.0f, -1.0f, CullMode::Back},   {true, 1.0f, -1.0f, CullMode::Front},
        {false, -1.0f, -1.0f, CullMode::Front}, {true, -1.0f, -1.0f, CullMode::Back},
        {false, 1.0f, 0.0f, CullMode::None},    {true, 1.0f, 1.0f, CullMode::Back},
    };
    for (const Case& c : cases) {
        RenderSettings::SetInvertCulling(c.invert);
        quad->GetTransform().SetLocalScale({c.scaleX, 1.0f, 1.0f});
        // The clone starts from the material of the previous case, so cases that leave "_Cull"
        // unset have to stand before those that set it.
        auto material = quad->GetSharedMaterial()->Clone();
        if (c.cull >= 0.0f) {
            material->SetFloat("_Cull", c.cull);
        }
        quad->SetSharedMaterial(material);
        Frame();
        const auto draws = DrawsWith(GpuTextureOf(quad));
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->state.cull, c.expected)
            << "invert " << c.invert << " scale " << c.scaleX << " cull " << c.cull;
    }
}

TEST_F(SceneRendererTest, ARenderTextureIsNeverSampledWhileDrawnInto) {
    Camera* screen = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    screen->depth = 1.0f;
    // Keeps the default depth 0, so it fills the picture before the screen camera at depth 1 shows
    // it.
    Camera* capture = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    auto picture = std::make_shared<RenderTexture>(32, 32);
    capture->targetTexture = picture;
    capture->targetTexture->RequestReadBack();
    MeshRenderer* painted = AddQuad("Painted", {0, 0, 0}, "Sample/TextureSample");
    painted->GetMaterial()->SetTexture("_MainTex", picture);
    Frame();
    const TextureId colour = scenes.Targets().ColourTexture(*picture);
    const auto draws = DrawsWith(colour);
    // Both cameras have the quad in view, yet just one draw may bind the picture: while the
    // capture camera renders into it, sampling it would read and write the same texture.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->target, RenderTargetId{});  // only the screen camera shows it
    EXPECT_EQ(draws[0]->shader, "3d/TextureSample");
    EXPECT_EQ(picture->ReadBackPixels().Width(), 32);
    // A read-back request holds for one frame: the pixels arrive at the target's width and the
    // request is cleared.
    EXPECT_FALSE(picture->ReadBackRequested());
    EXPECT_EQ(scenes.Stats().readBacks, 1u);
}

TEST_F(SceneRendererTest, PartialViewportsClearOnlyTheirRectangle) {
    Camera* camera = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    // The right half of the screen: x from 0.5 with width 0.5, full height, so 640 × 720 pixels of
    // the 1280 × 720 frame.
    camera->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    camera->clearFlags = CameraClearFlags::SolidColor;
    AddQuad("Quad", {0, 0, 0});
    Frame();
    ASSERT_EQ(renderer.Draws().size(), 2u);
    // The first draw is the clearing quad at the far plane, writing depth everywhere it covers.
    const auto& clear = renderer.Draws().front();
    // Always lets the clearing quad replace whatever depth is stored there; with an ordinary test,
    // nearer old values would survive.
    EXPECT_EQ(clear.state.depthFunc, CompareFunc::Always);
    EXPECT_TRUE(clear.state.depthWrite);
    EXPECT_TRUE(clear.state.colorWrite);

    camera->rect = {};  // the whole screen: Clear() does it, no quad
    Frame();
    EXPECT_EQ(renderer.Draws().size(), 1u);
}

TEST_F(SceneRendererTest, SkyLayoutsFollowTheMaterialsPictures) {
    Camera* camera = testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, glm::ivec2>> textures;
        bool orthographic;
        const char* shader;
        size_t draws;
    };
    // The shape of a single picture decides its layout: 64 × 32 is 2:1 and taken as a panorama, 64
    // × 48 is 4:3 and taken as a cross. Separate face pictures give six draws even though five are
    // set, so the face without a picture is drawn too. With no picture at all there is no sky
    // draw.
    const Case cases[] = {
        {"panorama", {{"_Tex", {64, 32}}}, false, "3d/SkyboxPanoramic", 1},
        {"cross", {{"_Tex", {64, 48}}}, false, "3d/SkyboxSided", 1},
        {"six faces, one missing",
         {{"_FrontTex", {8, 8}},
          {"_BackTex", {8, 8}},
          {"_LeftTex", {8, 8}},
          {"_RightTex", {8, 8}},
          {"_UpTex", {8, 8}}},
         false,
         "3d/SkyboxSided",
         6},
        {"orthographic camera", {{"_MainTex", {64, 32}}}, true, "3d/SkyboxPanoramic", 1},
        {"no picture", {}, false, "", 0},
    };
    for (const Case& c : cases) {
        auto sky = std::make_shared<Material>("Skybox");
        for (const auto& [name, size] : c.textures) {
            sky->SetTexture(name,
                            testing::MakeChecker(size.x, 2, {255, 255, 255, 255}, {0, 0, 0, 255}));
            auto texture = sky->GetTexture(name);
            // MakeChecker is given one size, so the resize is what gives the picture the
            // proportions under test.
            texture->Resize(size.x, size.y);
        }
        RenderSettings::SetSkybox(sky);
        camera->bOrthographic = c.orthographic;
        Frame();
        size_t skyDraws = 0;
        for (const auto& draw : renderer.Draws()) {
            if (draw.shader.starts_with("3d/Skybox")) {
                ++skyDraws;
                EXPECT_EQ(draw.shader, c.shader) << c.what;
                EXPECT_FALSE(draw.state.depthWrite) << c.what;
            }
        }
        // This also covers the case without pictures, where the checks inside the loop never run.
        EXPECT_EQ(skyDraws, c.draws) << c.what;
    }
}

TEST(Scene3dPassTest, DrawsTheActiveSceneBeforeTheUiAndLeavesWithItsPass) {
    RenderPipeline::Reset();
    HeadlessHarness harness;
    NullRenderer renderer;
    testing::AddCamera(harness.GetScene(), {0, 0, -5}, {0, 0, 0});
    harness.CreateObject("Ball")->AddComponent<MeshRenderer>(Mesh::CreateSphere());
    size_t drawsBeforeUi = 0;
    // Runs at the UI's place in the order and notes how many draws the frame has made by then,
    // which is the one sphere while the 3D pass is registered.
    RenderPipeline::AddPass(RenderPipeline::UI_ORDER,
                            [&](Renderer& r) { drawsBeforeUi = r.Stats().drawCalls; });
    {
        // The pass registers itself for as long as it lives; the end of this block removes it, so
        // the next frame reaches the UI with no draws.
        Scene3dPass pass(renderer);
        RenderPipeline::RenderFrame(renderer, 1280, 720);
        EXPECT_EQ(drawsBeforeUi, 1u);
    }
    RenderPipeline::RenderFrame(renderer, 1280, 720);
    EXPECT_EQ(drawsBeforeUi, 0u);
    // The UI pass captures a local variable by reference, so it must be dropped before this
    // function returns.
    RenderPipeline::Reset();
}

}  // namespace
}  // namespace engine
