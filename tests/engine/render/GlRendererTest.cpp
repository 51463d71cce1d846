/*
 * Draws small scenes through GlRenderer on the shared offscreen context and judges them by reading
 * pixels back. The fixture opens and clears a frame before each test and ends it afterwards; in
 * between, Quad turns a rectangle into a DrawCall and At reads one pixel. The window, the renderer
 * and the white texture outlive single tests, so tests destroy the GPU objects they create.
 * Drawing coordinates start at the bottom left, while textures read back have their top row first.
 */
#include <array>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "GlTestContext.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GpuTextureCache.h"
#include "engine/render/Pixels.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

// Interleaved as the GPU reads it: 16 bytes of floats, then 4 colour bytes, 20 in all.
struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// The byte offsets are written by hand and must follow Vertex: position at 0, texture coordinates
// at 8 after two floats, colour at 16 after four.
VertexLayout UiLayout() {
    VertexLayout layout;
    layout.stride = sizeof(Vertex);
    layout.attributes[0] = {VertexSemantic::Position, VertexAttribType::Float, 2, 0};
    layout.attributes[1] = {VertexSemantic::TexCoord0, VertexAttribType::Float, 2, 8};
    layout.attributes[2] = {VertexSemantic::Color, VertexAttribType::UByteNormalized, 4, 16};
    return layout;
}

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = testing::SharedGlContext();
        // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
        // r stays null and TearDown checks it.
        if (context.renderer == nullptr) {
            GTEST_FAIL() << "no GL context on the offscreen driver";
        }
        r = context.renderer;
        r->BeginFrame(context.window->DrawableWidth(), context.window->DrawableHeight());
        // The framebuffer is shared by the tests, so colour, depth and stencil are all reset; the
        // stencil test counts up from this 0.
        r->Clear({glm::vec4(0, 0, 0, 1), 1.0f, uint8_t{0}});
        // Made once and kept for later tests, since the renderer behind it is shared too. Sampling
        // opaque white leaves the vertex colour unchanged, so flat and textured quads can use the
        // same shader.
        if (!white) {
            const uint8_t pixel[4] = {255, 255, 255, 255};
            white = r->CreateTexture(TextureDesc{1, 1}, pixel);
        }
    }
    void TearDown() override {
        if (r != nullptr) {
            r->EndFrame();
        }
    }

    // A pixel-space rectangle in the current viewport, flat colour or textured.
    void Quad(float x0, float y0, float x1, float y1, Rgba8 c, const RenderState& state = {},
              TextureId texture = {}) {
        const std::array<Vertex, 4> v = {{{x0, y0, 0, 0, c.r, c.g, c.b, c.a},
                                          {x0, y1, 0, 1, c.r, c.g, c.b, c.a},
                                          {x1, y1, 1, 1, c.r, c.g, c.b, c.a},
                                          {x1, y0, 1, 0, c.r, c.g, c.b, c.a}}};
        // Two triangles that share the diagonal from corner 0 to corner 2.
        static constexpr uint16_t INDICES[6] = {0, 1, 2, 2, 3, 0};
        // Taking the size from the current viewport keeps one unit equal to one pixel inside a
        // smaller render target as well.
        const IntRect vp = r->Viewport();
        const UniformValue uniforms[] = {UniformValue::Of(
            "u_viewProjection",
            glm::ortho(0.0f, float(vp.width), 0.0f, float(vp.height), -1.0f, 1.0f))};
        const TextureBinding binding{"u_mainTex", texture ? texture : white};
        DrawCall call;
        call.shader = SHADER_UI;
        call.layout = UiLayout();
        // The call only refers to the local arrays through spans, so it has to be drawn before
        // this function returns.
        call.vertices = std::as_bytes(std::span(v));
        call.indices = INDICES;
        call.uniforms = uniforms;
        call.textures = std::span(&binding, 1);
        call.state = state;
        r->Draw(call);
    }

    Rgba8 At(int x, int y) {  // bottom-left origin, like GL
        return GetPixel(*r->ReadPixels({x, y, 1, 1}), 0, 0);
    }

    testing::GlTestContext context;
    GlRenderer* r = nullptr;
    static inline TextureId white;
};

TEST_F(GlRendererTest, ClearsDrawsAndReadsBackTopRowFirst) {
    EXPECT_EQ(At(10, 10), (Rgba8{0, 0, 0, 255}));
    Quad(0, 0, 256, 64, {255, 0, 0, 255});  // bottom half red
    EXPECT_EQ(At(5, 5), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At(5, 100), (Rgba8{0, 0, 0, 255}));
    const TexturePtr whole = r->ReadPixels({0, 0, 256, 128});
    ASSERT_EQ(whole->Height(), 128);
    EXPECT_EQ(whole->Format(), PixelFormat::Rgba8);
    EXPECT_EQ(GetPixel(*whole, 5, 0), (Rgba8{0, 0, 0, 255}));      // top row = screen top
    EXPECT_EQ(GetPixel(*whole, 5, 127), (Rgba8{255, 0, 0, 255}));  // bottom row = red
    // One Quad is one draw; the clear and the read-backs do not count.
    EXPECT_EQ(r->Stats().drawCalls, 1u);
}

TEST_F(GlRendererTest, AlphaBlendsOverWhatIsThere) {
    Quad(0, 0, 256, 128, {0, 0, 255, 255});
    Quad(0, 0, 256, 128, {255, 255, 255, 128});
    const Rgba8 c = At(50, 50);
    // Alpha 128 is about 0.502, so red becomes 255 * 0.502 = 128, while blue gets 128 from the
    // white and 127 from what was there, 255 together.
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.b, 255, 1);
    EXPECT_EQ(c.a, 255);  // read-back stays opaque
}

TEST_F(GlRendererTest, ScissorKeepsDrawingInsideTheRectangle) {
    RenderState state;
    // Covers x 10 to 39 and y 20 to 59. The probes sit on the last pixel inside and the first one
    // outside, so an error of one pixel shows.
    state.scissor = IntRect{10, 20, 30, 40};
    Quad(0, 0, 256, 128, {0, 255, 0, 255}, state);
    EXPECT_EQ(At(10, 20).g, 255);
    EXPECT_EQ(At(39, 59).g, 255);
    EXPECT_EQ(At(9, 30).g, 0);
    EXPECT_EQ(At(40, 30).g, 0);
    EXPECT_EQ(At(20, 60).g, 0);
    // A later draw without scissor is not clipped (state cache must notice the change).
    Quad(200, 100, 210, 110, {0, 255, 0, 255});
    EXPECT_EQ(At(205, 105).g, 255);
}

TEST_F(GlRendererTest, StencilMasksNest) {
    // Pushing a mask level draws no colour. Where the stencil equals ref, it is incremented;
    // elsewhere it is kept.
    RenderState push;
    push.colorWrite = false;
    push.stencil = {true,
                    CompareFunc::Equal,
                    0,
                    0xFF,
                    0xFF,
                    StencilOp::Keep,
                    StencilOp::Keep,
                    StencilOp::Increment};
    Quad(0, 0, 128, 128, {255, 255, 255, 255}, push);  // level 1: left half
    // Only pixels already at 1 pass now, so x 64 to 127 goes to 2. From 128 on the stencil is
    // still 0, fails the test and stays 0.
    push.stencil.ref = 1;
    Quad(64, 0, 256, 128, {255, 255, 255, 255}, push);  // level 2: 64..128 only
    // Content draws where both levels overlap, at stencil 2. The zero write mask and the Keep
    // operations leave the masks as they are.
    RenderState inner;
    inner.stencil = {
        true, CompareFunc::Equal, 2, 0xFF, 0x00, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep};
    Quad(0, 0, 256, 128, {255, 0, 0, 255}, inner);
    EXPECT_EQ(At(100, 64).r, 255);
    EXPECT_EQ(At(30, 64).r, 0);   // only level 1
    EXPECT_EQ(At(200, 64).r, 0);  // outside both
    EXPECT_EQ(At(100, 64).g, 0);  // the mask itself drew no colour
}

TEST_F(GlRendererTest, AlphaTexturesSampleAsWhiteWithCoverage) {
    const uint8_t coverage[4] = {0, 255, 255, 0};  // 2x2, bottom row first
    // Nearest filtering gives each probe one texel's exact coverage instead of a mix.
    TextureDesc desc{2, 2, TextureFormat::Alpha8, TextureFilter::Nearest};
    const TextureId atlas = r->CreateTexture(desc, coverage);
    ASSERT_TRUE(atlas);
    Quad(0, 0, 256, 128, {255, 255, 0, 255}, {}, atlas);
    EXPECT_EQ(At(10, 10), (Rgba8{0, 0, 0, 255}));       // texel (0,0) coverage 0
    EXPECT_EQ(At(200, 10), (Rgba8{255, 255, 0, 255}));  // texel (1,0) full: tinted
    r->DestroyTexture(atlas);
}

TEST_F(GlRendererTest, TexturesUploadWithTheirTopRowAtTheTopAndRefreshTheirDirtyPart) {
    TexturePtr picture = MakeRgbaTexture(2, 2, {0, 0, 255, 255});
    // With linear filtering the four texels would blend across the screen and the exact colour
    // checks would fail.
    picture->bFilterLinear = false;
    SetPixel(*picture, 0, 0, {255, 0, 0, 255});  // top-left
    GpuTextureCache cache(*r);
    Quad(0, 0, 256, 128, {255, 255, 255, 255}, {}, cache.Resolve(*picture));
    EXPECT_EQ(At(10, 120), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At(10, 5), (Rgba8{0, 0, 255, 255}));
    // The same cache must notice the edit on the next Resolve. The red texel is checked again
    // afterwards to show that the partial upload left the rest in place.
    SetPixel(*picture, 1, 1, {0, 255, 0, 255});  // bottom-right, uploaded alone
    Quad(0, 0, 256, 128, {255, 255, 255, 255}, {}, cache.Resolve(*picture));
    EXPECT_EQ(At(200, 5), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(At(10, 120), (Rgba8{255, 0, 0, 255}));
}

TEST_F(GlRendererTest, RendersIntoTargetsAndCopiesTheScreenIntoTextures) {
    const RenderTargetId target = r->CreateRenderTarget({64, 32, true});
    ASSERT_TRUE(target);
    r->SetRenderTarget(target);
    // Binding a target also switches the viewport to its size, which Quad relies on for its
    // projection.
    EXPECT_EQ(r->Viewport(), (IntRect{0, 0, 64, 32}));
    r->Clear({glm::vec4(0, 1, 0, 1), 1.0f, uint8_t{0}});
    Quad(0, 0, 32, 32, {255, 0, 255, 255});
    EXPECT_EQ(At(10, 10), (Rgba8{255, 0, 255, 255}));
    EXPECT_EQ(At(50, 10), (Rgba8{0, 255, 0, 255}));
    // Columns 60 to 63 exist, so 4 of the 10 requested remain.
    EXPECT_EQ(r->ReadPixels({60, 0, 10, 10})->Width(), 4);  // clipped to the target

    // Draw the target's texture on the screen.
    r->SetRenderTarget({});
    // The target is no longer bound here, as sampling a texture while rendering into it is
    // undefined in GL. It is stretched four times, 64 to 256, so the magenta half ends at x 128.
    Quad(0, 0, 256, 128, {255, 255, 255, 255}, {}, r->RenderTargetTexture(target));
    EXPECT_EQ(At(10, 10), (Rgba8{255, 0, 255, 255}));
    EXPECT_EQ(At(250, 10), (Rgba8{0, 255, 0, 255}));

    const TextureId copy = r->CreateTexture(TextureDesc{16, 16}, nullptr);
    // This corner of the screen is all green, so green at (10, 10), which was magenta before,
    // proves that the copy is what got drawn.
    EXPECT_TRUE(r->CopyToTexture({240, 0, 16, 16}, copy));
    Quad(0, 0, 256, 128, {255, 255, 255, 255}, {}, copy);
    EXPECT_EQ(At(10, 10), (Rgba8{0, 255, 0, 255}));
    EXPECT_FALSE(r->CopyToTexture({0, 0, 64, 64}, copy));  // too small
    r->DestroyTexture(copy);
    r->DestroyRenderTarget(target);
}

TEST_F(GlRendererTest, BadShadersFailAndKeepTheWorkingOne) {
    const BuiltinShader* ui = FindBuiltinShader(SHADER_UI);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(r->LoadShader("Test/Flat", ui->vertexSource, ui->fragmentSource));
    // Reloading an existing name with a fragment shader that does not compile must report failure
    // without dropping the program loaded under it.
    EXPECT_FALSE(r->LoadShader("Test/Flat", ui->vertexSource, "void main() { nonsense }"));
    EXPECT_TRUE(r->HasShader("Test/Flat"));
    // A name that never loaded successfully must not be registered at all.
    EXPECT_FALSE(r->LoadShader("Test/Missing", "void main() {", ui->fragmentSource));
    EXPECT_FALSE(r->HasShader("Test/Missing"));
}

TEST_F(GlRendererTest, PersistentBuffersDrawRanges) {
    const std::array<Vertex, 4> v = {{{0, 0, 0, 0, 0, 0, 255, 255},
                                      {0, 128, 0, 1, 0, 0, 255, 255},
                                      {128, 128, 1, 1, 0, 0, 255, 255},
                                      {128, 0, 1, 0, 0, 0, 255, 255}}};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    const BufferId vb = r->CreateBuffer(BufferKind::Vertex, std::as_bytes(std::span(v)), false);
    const BufferId ib =
        r->CreateBuffer(BufferKind::Index, std::as_bytes(std::span(indices)), false);
    const UniformValue uniforms[] = {
        UniformValue::Of("u_viewProjection", glm::ortho(0.0f, 256.0f, 0.0f, 128.0f, -1.0f, 1.0f))};
    const TextureBinding binding{"u_mainTex", white};
    DrawCall call;
    call.shader = SHADER_UI;
    call.layout = UiLayout();
    call.vertexBuffer = vb;
    call.indexBuffer = ib;
    // Indices 3 to 5 are 2, 3, 0, the triangle below the diagonal y = x. So (120, 10) is blue and
    // (10, 120) stays black.
    call.firstIndex = 3;  // only the second triangle: (128,128) (128,0) (0,0)
    call.indexCount = 3;
    call.uniforms = uniforms;
    call.textures = std::span(&binding, 1);
    r->Draw(call);
    EXPECT_EQ(At(120, 10).b, 255);
    EXPECT_EQ(At(10, 120).b, 0);
    r->DestroyBuffer(vb);
    r->DestroyBuffer(ib);
    r->Draw(call);  // dead buffers: refused, no crash
    // The count is still 1, so the refused draw was not counted.
    EXPECT_EQ(r->Stats().drawCalls, 1u);
}

TEST_F(GlRendererTest, DriverErrorsAreLoggedOnceAndClearedAtTheEndOfTheFrame) {
    using EnableFn = void (*)(GLenum);
    // Fetched directly so the test can raise a GL error behind the renderer's back.
    auto enable = reinterpret_cast<EnableFn>(GlWindow::GetProcAddress("glEnable"));
    ASSERT_NE(enable, nullptr);
    LogCapture log;
    // The same error in three frames running must give a single log line.
    for (int frame = 0; frame < 3; ++frame) {
        r->BeginFrame(64, 64);
        enable(0x1234);  // not a capability: GL_INVALID_ENUM, as a failing driver call would
        r->EndFrame();
    }
    EXPECT_EQ(log.Count("RENDER: the GL driver reports error 0x500"), 1u);
    // A frame without errors ends the run of repeats, so the next error counts as new.
    r->BeginFrame(64, 64);
    r->EndFrame();
    // Drops the first line, so the count below sees only what is logged from here on.
    log.Clear();
    r->BeginFrame(64, 64);
    enable(0x1234);
    r->EndFrame();
    EXPECT_EQ(log.Count("0x500"), 1u);  // back after a clean frame: logged again
}

}  // namespace
}  // namespace engine
