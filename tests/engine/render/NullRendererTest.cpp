/*
 * Drives a NullRenderer directly and checks what it keeps instead of drawing: accepted draws, the
 * count of refused ones, frame statistics, the viewport and the number of live textures.
 * BeginFrame empties the recorded draws and resets the draw count, so results are read before the
 * next frame starts.
 */
#include <gtest/gtest.h>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/NullRenderer.h"

namespace engine {
namespace {

TEST(NullRenderer, RecordsDrawsAndRejectsUnknownShadersAndDeadTextures) {
    NullRenderer renderer;
    ASSERT_TRUE(LoadBuiltinShaders(renderer));
    ASSERT_TRUE(renderer.HasShader(SHADER_UI));
    const TextureId texture = renderer.CreateTexture(TextureDesc{4, 4}, nullptr);
    ASSERT_TRUE(texture);

    renderer.BeginFrame(100, 50);
    const float vertices[6] = {0, 0, 1, 0, 0, 1};
    DrawCall call;
    call.shader = SHADER_UI;
    // Two floats per vertex make a stride of 8 bytes, so the 24 bytes of vertex data must count as
    // 3 vertices.
    call.layout.stride = 8;
    call.layout.attributes[0] = {VertexSemantic::Position, VertexAttribType::Float, 2, 0};
    call.vertices = std::as_bytes(std::span(vertices));
    const TextureBinding binding{"u_mainTex", texture};
    call.textures = std::span(&binding, 1);
    renderer.Draw(call);

    DrawCall unknown = call;
    unknown.shader = "NoSuchShader";
    renderer.Draw(unknown);
    // The call still names the destroyed texture, so repeating it must raise RejectedDraws and
    // record nothing.
    renderer.DestroyTexture(texture);
    renderer.Draw(call);

    ASSERT_EQ(renderer.Draws().size(), 1u);
    EXPECT_EQ(renderer.Draws()[0].vertexCount, 3u);
    EXPECT_EQ(renderer.Draws()[0].textures[0], texture);
    EXPECT_EQ(renderer.RejectedDraws(), 2u);
    EXPECT_EQ(renderer.Stats().drawCalls, 1u);

    renderer.BeginFrame(100, 50);
    EXPECT_TRUE(renderer.Draws().empty());
    EXPECT_EQ(renderer.Stats().drawCalls, 0u);
}

TEST(NullRenderer, ViewportFollowsTargetsAndReadBackIsClipped) {
    NullRenderer renderer;
    renderer.BeginFrame(100, 50);
    EXPECT_EQ(renderer.Viewport(), (IntRect{0, 0, 100, 50}));
    const RenderTargetId target = renderer.CreateRenderTarget({32, 16, true});
    ASSERT_TRUE(target);
    EXPECT_EQ(renderer.GetTextureDesc(renderer.RenderTargetTexture(target)).width, 32);
    renderer.SetRenderTarget(target);
    EXPECT_EQ(renderer.Viewport(), (IntRect{0, 0, 32, 16}));
    // The rectangle runs to x = 70 on a target 32 wide, which leaves 32 - 20 = 12 columns.
    EXPECT_EQ(renderer.ReadPixels({20, 10, 50, 50})->Width(), 12);
    EXPECT_TRUE(renderer.ReadPixels({40, 0, 5, 5})->Empty());
    // The target is still bound here, so the viewport must fall back to the frame's size.
    renderer.DestroyRenderTarget(target);
    EXPECT_EQ(renderer.Viewport(), (IntRect{0, 0, 100, 50}));
    EXPECT_EQ(renderer.LiveTextureCount(), 0u);
}

}  // namespace
}  // namespace engine
