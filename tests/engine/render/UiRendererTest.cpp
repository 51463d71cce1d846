#include <cstring>

#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"
#include "engine/render/UiRenderer.h"

namespace engine {
namespace {

// Appends one square as a single command source: corners go round from (x, y) through (x, y +
// size), with uv running from 0 to 1 along both axes. By default it has no clip, lies at mask
// level 0 and is not treated as glyphs.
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
        // Slots reads the vertex bytes back out of the recorded draws, so the renderer is told to
        // keep them.
        renderer.KeepBufferContents(true);
        ui.SetLayerCache(false);  // these tests look at the draws themselves
        list.screenWidth = 200;
        list.screenHeight = 100;
    }
    // Must stay declared before the UiRenderer, which is constructed from it: members are built in
    // declaration order and destroyed in reverse.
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
    // PopMask takes the index of the matching push command, so it is noted before the next quad
    // can append another command.
    const size_t push = list.commands.size() - 1;
    Quad(list, 10, 10, 10, picture, std::nullopt, 1);
    list.PopMask(push);

    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    const auto& draws = renderer.Draws();
    // The five draws are the two white quads merged (2 x 6 = 12 indices), the clipped picture, the
    // mask push, the masked quad and the mask pop.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].indexCount, 12u);
    EXPECT_EQ(draws[0].shader, "UIBatch");
    EXPECT_FALSE(draws[0].state.stencil.enabled);
    EXPECT_NE(draws[0].textures[0], draws[1].textures[0]);  // white vs the picture
    EXPECT_EQ(draws[1].state.scissor, (IntRect{5, 6, 7, 8}));

    const RenderState& pushState = draws[2].state;
    EXPECT_EQ(draws[2].shader, "UIMask");
    EXPECT_FALSE(pushState.colorWrite);
    // The stencil holds the mask depth. The push uses the outer depth 0 as reference and
    // increments to 1, the content draws only where the value equals 1 and writes nothing, and the
    // pop uses reference 1 and decrements back to 0.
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

// The slot each vertex of a recorded draw carries (the vertex layout's fifth and sixth bytes
// after position, uv and colour).
std::vector<uint16_t> Slots(const NullRenderer::RecordedDraw& draw) {
    std::vector<uint16_t> slots;
    // A vertex takes 24 bytes: 8 of position, 8 of uv and 4 of colour put the slot at offset 20.
    // The bound keeps the two-byte read inside the buffer, and an empty buffer gives an empty
    // result.
    for (size_t at = 20; at + 2 <= draw.vertices.size(); at += 24) {
        uint16_t slot = 0;
        std::memcpy(&slot, &draw.vertices[at], 2);
        slots.push_back(slot);
    }
    return slots;
}

TEST_F(UiRendererTest, RunsOfCommandsShareOneDrawWithATextureSlotPerVertex) {
    std::vector<TexturePtr> pictures;
    for (int i = 0; i < 10; ++i) {
        pictures.push_back(std::make_shared<Texture>(4, 4));
    }
    auto atlas = std::make_shared<Texture>(8, 8, PixelFormat::Alpha8);
    // white, picture 0, glyphs, picture 0 again, white: three textures, one draw.
    Quad(list, 0, 0, 10, nullptr);
    Quad(list, 10, 0, 10, pictures[0]);
    Quad(list, 20, 0, 10, atlas, std::nullopt, 0, true);
    Quad(list, 30, 0, 10, pictures[0]);
    Quad(list, 40, 0, 10, nullptr);
    // Ten pictures, nine of them new: five fill the eight texture units, four go to a second
    // draw.
    for (int i = 0; i < 10; ++i) {
        Quad(list, 10.0f * i, 20, 10, pictures[i]);
    }
    // A different clip always starts a new draw.
    Quad(list, 0, 40, 10, nullptr, ScissorRect{0, 0, 50, 50});

    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    const auto& draws = renderer.Draws();
    // The first draw already holds white, picture 0 and the atlas. Pictures 0 to 5 still fit, as
    // they add five textures to make eight; pictures 6 to 9 form the second draw, and the clipped
    // quad is the third.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].indexCount, 6u * 11);  // 5 quads + 6 of the 10
    EXPECT_EQ(draws[0].textures.size(), 8u);
    EXPECT_EQ(draws[1].indexCount, 6u * 4);
    EXPECT_EQ(draws[1].textures.size(), 4u);
    EXPECT_EQ(draws[2].indexCount, 6u);
    EXPECT_TRUE(draws[2].state.scissor.has_value());

    // Every quad's four vertices name the slot of its own texture in its draw.
    const std::vector<uint16_t> slots = Slots(draws[0]);  // the buffer may hold more
    ASSERT_GE(slots.size(), list.vertices.size());
    auto slotOf = [&](int quad) { return slots[quad * 4]; };
    // All 16 quads (5 + 10 + 1) are looked up through the first draw's vertices, since that buffer
    // holds the whole list and not just the first draw's part.
    for (int q = 0; q < 16; ++q) {
        for (int corner = 1; corner < 4; ++corner) {
            EXPECT_EQ(slots[q * 4 + corner], slotOf(q)) << q;
        }
    }
    EXPECT_EQ(slotOf(0), slotOf(4));  // white twice
    EXPECT_EQ(slotOf(1), slotOf(3));  // picture 0 twice
    EXPECT_EQ(slotOf(1), slotOf(5));  // picture 0 in the second row too
    EXPECT_NE(slotOf(0), slotOf(1));
    EXPECT_NE(slotOf(1), slotOf(2));
    // Slots are numbered in order of first use within a draw: white 0, picture 0 in slot 1, the
    // atlas 2.
    EXPECT_EQ(draws[0].textures[slotOf(2)], draws[0].textures[2]);  // glyphs: third texture
    EXPECT_EQ(renderer.GetTextureDesc(draws[0].textures[slotOf(2)]).format, TextureFormat::Alpha8);
    // Quads 0 to 10 belong to the first draw, so quad 11 (picture 6) opens the second, where
    // numbering starts again at 0.
    EXPECT_EQ(slotOf(11), 0);  // first quad of the second draw
    EXPECT_EQ(slotOf(12), 1);
    EXPECT_EQ(renderer.RejectedDraws(), 0u);
}

TEST_F(UiRendererTest, TheLayerIsRedrawnOnlyWhenTheListOrATextureChanged) {
    ui.SetLayerCache(true);
    auto atlas = std::make_shared<Texture>(8, 8, PixelFormat::Alpha8);
    auto frame = [&](glm::u8vec4 colour) {
        list.Clear();
        list.screenWidth = 200;
        list.screenHeight = 100;
        UiVertex corners[4] = {{{0, 0}, {0, 0}, {}},
                               {{0, 10}, {0, 1}, {}},
                               {{10, 10}, {1, 1}, {}},
                               {{10, 0}, {1, 0}, {}}};
        for (UiVertex& v : corners) {
            v.color = {colour.r, colour.g, colour.b, colour.a};
        }
        list.AddQuad(corners, atlas, true, std::nullopt, 0);
        list.atlasPages.push_back(atlas);
        renderer.BeginFrame(200, 100);
        ui.Draw(list);
        return renderer.Draws();
    };
    // Straight to the screen until the list first repeats; from then on into the layer, which
    // is only composited while the list stays the same.
    enum class Drawn { Straight, IntoLayer, Reused };
    struct Step {
        const char* what;
        glm::u8vec4 colour;
        bool touchAtlas;
        Drawn drawn;
    } steps[] = {
        {"first frame", {255, 255, 255, 255}, false, Drawn::Straight},
        {"a vertex colour changed before any layer", {0, 0, 255, 255}, false, Drawn::Straight},
        {"same list: the layer is made", {0, 0, 255, 255}, false, Drawn::IntoLayer},
        {"same list again", {0, 0, 255, 255}, false, Drawn::Reused},
        {"a vertex colour changed", {255, 0, 0, 255}, false, Drawn::IntoLayer},
        {"unchanged again", {255, 0, 0, 255}, false, Drawn::Reused},
        {"an atlas glyph was added", {255, 0, 0, 255}, true, Drawn::IntoLayer},
    };
    const RenderTargetId screen = renderer.CurrentRenderTarget();
    for (const Step& step : steps) {
        if (step.touchAtlas) {
            const uint8_t glyph[4] = {255, 255, 255, 255};
            atlas->WritePixels(0, 0, 2, 2, glyph);
        }
        const auto draws = frame(step.colour);
        EXPECT_EQ(ui.ReusedLayer(), step.drawn == Drawn::Reused) << step.what;
        ASSERT_FALSE(draws.empty()) << step.what;
        // Into the layer: the quad there, then the layer onto the screen; else one draw.
        EXPECT_EQ(draws.size(), step.drawn == Drawn::IntoLayer ? 2u : 1u) << step.what;
        const auto& last = draws.back();
        EXPECT_EQ(last.target, screen) << step.what;
        EXPECT_EQ(last.state.blend,
                  step.drawn == Drawn::Straight ? BlendMode::Alpha : BlendMode::PremultipliedAlpha)
            << step.what;
        if (step.drawn == Drawn::IntoLayer) {
            EXPECT_NE(draws.front().target, screen) << step.what;
            EXPECT_EQ(draws.front().state.blend, BlendMode::Alpha) << step.what;
        }
        EXPECT_EQ(renderer.CurrentRenderTarget(), screen) << step.what;
    }
    // A new size makes a new layer; switching the cache off draws straight to the screen.
    list.screenWidth = 300;
    renderer.BeginFrame(300, 100);
    ui.Draw(list);
    EXPECT_FALSE(ui.ReusedLayer());
    ui.SetLayerCache(false);
    renderer.BeginFrame(300, 100);
    ui.Draw(list);
    ASSERT_EQ(renderer.Draws().size(), 1u);
    EXPECT_EQ(renderer.Draws()[0].target, screen);
    EXPECT_EQ(renderer.RejectedDraws(), 0u);
}

TEST_F(UiRendererTest, TexturesUploadOnceThenOnlyWhenChangedAndAreFreedWithTheTexture) {
    auto atlas = std::make_shared<Texture>(64, 64, PixelFormat::Alpha8);
    Quad(list, 0, 0, 10, atlas, std::nullopt, 0, true);
    renderer.BeginFrame(200, 100);
    // Counted before the atlas is first drawn, so its uploaded copy is the one expected
    // difference: before + 1 while it lives, before once it is freed.
    const size_t before = renderer.LiveTextureCount();
    ui.Draw(list);
    EXPECT_EQ(renderer.Stats().textureUploads, 1u);
    EXPECT_EQ(renderer.GetTextureDesc(renderer.Draws()[0].textures[0]).format,
              TextureFormat::Alpha8);

    renderer.BeginFrame(200, 100);
    ui.Draw(list);
    EXPECT_EQ(renderer.Stats().textureUploads, 0u);  // unchanged: no upload

    const uint8_t glyph[4] = {255, 255, 255, 255};
    // Alpha8 has one byte per pixel, so four bytes cover the 2 x 2 block.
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
    // The list is cleared as well as the test's own pointer, so that neither keeps the texture
    // alive. Drawing a list without commands must still collect the copy.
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
    // This is the second Draw in the same frame. The first recorded nothing, so the single draw
    // found below comes from the textureless quad.
    ui.Draw(list);
    ASSERT_EQ(renderer.Draws().size(), 1u);
    EXPECT_EQ(renderer.GetTextureDesc(renderer.Draws()[0].textures[0]).width, 1);  // white
}

}  // namespace
}  // namespace engine
