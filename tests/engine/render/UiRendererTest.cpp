#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"
#include "engine/render/UiRenderer.h"

namespace engine {
namespace {

void Quad(DrawList& list, float x, float y, float size, const TexturePtr& texture,
          std::optional<ScissorRect> clip = {}, int level = 0, bool glyphs = false) {
    const UiVertex corners[4] = {{{x, y}, {0, 0}, {}},
                                 {{x, y + size}, {0, 1}, {}},
                                 {{x + size, y + size}, {1, 1}, {}},
                                 {{x + size, y}, {1, 0}, {}}};
    list.AddQuad(corners, texture, glyphs, clip, level);
}

class UiRendererTest : public ::testing::Test {
protected:
    UiRendererTest() : ui(renderer) {
        list.screenWidth = 200;
        list.screenHeight = 100;
    }
    NullRenderer renderer;
    UiRenderer ui;
    DrawList list;
};

TEST_F(UiRendererTest, CommandsBecomeDrawCallsWithTheirClipStencilAndTexture) {
    auto picture = std::make_shared<Texture>(4, 4);
    Quad(list, 0, 0, 10, nullptr);
    Quad(list, 20, 0, 10, nullptr);  // joins the first command
    Quad(list, 40, 0, 10, picture, ScissorRect{5, 6, 7, 8});
    const UiVertex mask[4] = {
        {{0, 0}, {}, {}}, {{0, 50}, {}, {}}, {{50, 50}, {}, {}}, {{50, 0}, {}, {}}};
    const uint32_t quad[6] = {0, 1, 2, 2, 3, 0};
    list.PushMask(mask, quad, nullptr, std::nullopt, 1);
    const size_t push = list.commands.size() - 1;
    Quad(list, 10, 10, 10, picture, std::nullopt, 1);
    list.PopMask(push);

    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    const auto& draws = renderer.Draws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].indexCount, 12u);
    EXPECT_EQ(draws[0].shader, "UI");
    EXPECT_FALSE(draws[0].state.stencil.enabled);
    EXPECT_NE(draws[0].textures[0], draws[1].textures[0]);  // white vs the picture
    EXPECT_EQ(draws[1].state.scissor, (IntRect{5, 6, 7, 8}));

    const RenderState& pushState = draws[2].state;
    EXPECT_EQ(draws[2].shader, "UIMask");
    EXPECT_FALSE(pushState.colorWrite);
    EXPECT_EQ(pushState.stencil.ref, 0);
    EXPECT_EQ(pushState.stencil.pass, StencilOp::Increment);

    EXPECT_TRUE(draws[3].state.stencil.enabled);
    EXPECT_EQ(draws[3].state.stencil.ref, 1);
    EXPECT_EQ(draws[3].state.stencil.func, CompareFunc::Equal);
    EXPECT_EQ(draws[3].state.stencil.writeMask, 0);

    EXPECT_EQ(draws[4].state.stencil.ref, 1);
    EXPECT_EQ(draws[4].state.stencil.pass, StencilOp::Decrement);
    EXPECT_EQ(renderer.RejectedDraws(), 0u);
}

TEST_F(UiRendererTest, TexturesUploadOnceThenOnlyWhenChangedAndAreFreedWithTheTexture) {
    auto atlas = std::make_shared<Texture>(64, 64, PixelFormat::Alpha8);
    Quad(list, 0, 0, 10, atlas, std::nullopt, 0, true);
    renderer.BeginFrame(200, 100);
    const size_t before = renderer.LiveTextureCount();
    ui.Draw(list);
    EXPECT_EQ(renderer.Stats().textureUploads, 1u);
    EXPECT_EQ(renderer.GetTextureDesc(renderer.Draws()[0].textures[0]).format,
              TextureFormat::Alpha8);

    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    EXPECT_EQ(renderer.Stats().textureUploads, 0u);  // unchanged: no upload

    const uint8_t glyph[4] = {255, 255, 255, 255};
    atlas->WritePixels(3, 5, 2, 2, glyph);
    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    EXPECT_EQ(renderer.Stats().textureUploads, 1u);  // the dirty part
    EXPECT_EQ(renderer.LiveTextureCount(), before + 1);

    atlas->Resize(128, 128);
    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    EXPECT_EQ(renderer.GetTextureDesc(renderer.Draws()[0].textures[0]).width, 128);

    list.Clear();
    atlas.reset();
    ui.Draw(list);  // collects the freed copy
    EXPECT_EQ(renderer.LiveTextureCount(), before);
}

TEST_F(UiRendererTest, EmptyListsAndEmptyTexturesDrawNothingOrWhite) {
    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    EXPECT_EQ(renderer.Stats().drawCalls, 0u);
    auto empty = std::make_shared<Texture>();
    Quad(list, 0, 0, 10, empty);
    ui.Draw(list);
    ASSERT_EQ(renderer.Draws().size(), 1u);
    EXPECT_EQ(renderer.GetTextureDesc(renderer.Draws()[0].textures[0]).width, 1);  // white
}

}  // namespace
}  // namespace engine
