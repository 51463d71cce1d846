/*
 * Checks how material shader names become GPU programs, without needing a renderer. A name and its
 * mode value are turned into a surface and a blend mode, a surface and a skinning flag into a
 * program name, and a source file with its defines into the final shader text. The three steps are
 * tested apart, as plain functions on values and strings.
 */
#include <gtest/gtest.h>

#include "engine/render3d/ShaderLibrary.h"

namespace engine {
namespace {

TEST(ShaderLibraryTest, MaterialShaderNamesPickSurfaceAndBlend) {
    struct Case {
        const char* name;
        float mode;
        Surface surface;
        BlendMode blend;
        bool known;
    };
    // Mode 3 makes an opaque name blend, as in the second row, while mode 1 leaves it opaque.
    // Words inside a longer path count too, as "Legacy Shaders/Transparent/Diffuse" shows, and
    // letter case does not matter. An unrecognised name still gives a usable choice, opaque
    // Standard, with known set to false.
    const Case cases[] = {
        {"Standard", 0.0f, Surface::Standard, BlendMode::Opaque, true},
        {"Standard", 3.0f, Surface::Standard, BlendMode::Alpha, true},   // _Mode transparent
        {"Standard", 1.0f, Surface::Standard, BlendMode::Opaque, true},  // cut-out stays opaque
        {"Unlit", 0.0f, Surface::Unlit, BlendMode::Opaque, true},
        {"Unlit/Transparent", 0.0f, Surface::Unlit, BlendMode::Alpha, true},
        {"Transparent", 0.0f, Surface::Standard, BlendMode::Alpha, true},
        {"Legacy Shaders/Transparent/Diffuse", 0.0f, Surface::Standard, BlendMode::Alpha, true},
        {"Skybox", 0.0f, Surface::SkyboxSided, BlendMode::Opaque, true},
        {"Skybox/Panoramic", 0.0f, Surface::SkyboxPanoramic, BlendMode::Opaque, true},
        {"Particles", 0.0f, Surface::Particle, BlendMode::Alpha, true},
        {"Mobile/Particles/Additive", 0.0f, Surface::Particle, BlendMode::Additive, true},
        {"Sample/TextureSample", 0.0f, Surface::TextureSample, BlendMode::Opaque, true},
        {"sample/texturesample", 0.0f, Surface::TextureSample, BlendMode::Opaque, true},
        {"Custom/NightEarth", 0.0f, Surface::NightEarth, BlendMode::Opaque, true},
        {"Custom/NightEarth", 3.0f, Surface::NightEarth, BlendMode::Alpha, true},  // clouds
        {"Toon/Lit Outline", 0.0f, Surface::Standard, BlendMode::Opaque, false},
    };
    for (const Case& c : cases) {
        const SurfaceChoice choice = ChooseSurface(c.name, c.mode);
        EXPECT_EQ(choice.surface, c.surface) << c.name;
        EXPECT_EQ(choice.blend, c.blend) << c.name << " mode " << c.mode;
        EXPECT_EQ(choice.known, c.known) << c.name;
    }
}

TEST(ShaderLibraryTest, SourcesGetDefinesFirstAndIncludesOnce) {
    const std::string defines[] = {"SKINNED 1", "MAX_JOINTS 64"};
    const auto source = ComposeShaderSource("Standard.vert", defines);
    ASSERT_TRUE(source.has_value());
    // The defines come first, in the order given and one per line, so that code pulled in by
    // includes can already test them.
    EXPECT_TRUE(source->starts_with("#define SKINNED 1\n#define MAX_JOINTS 64\n"));
    EXPECT_EQ(source->find("#include"), std::string::npos);
    // Vertex.glsl's declarations arrive exactly once.
    const size_t first = source->find("uniform mat4 u_model;");
    // Without this check a missing declaration would pass the next one, since first + 1 would wrap
    // round to 0 and the search would find nothing again.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(source->find("uniform mat4 u_model;", first + 1), std::string::npos);
    // An unknown file gives an empty optional, not an empty source.
    EXPECT_FALSE(ComposeShaderSource("Missing.frag", {}).has_value());
}

TEST(ShaderLibraryTest, SkinnedVariantsOnlyForMeshSurfaces) {
    EXPECT_EQ(ProgramName(Surface::Standard, false), "3d/Standard");
    EXPECT_EQ(ProgramName(Surface::Standard, true), "3d/Standard+skin");
    // Particles have no skinned variant, so the flag is ignored and the plain name comes back.
    EXPECT_EQ(ProgramName(Surface::Particle, true), "3d/Particle");
}

}  // namespace
}  // namespace engine
