/*
 * Turns a sky material into draws of a two-unit cube centred on the eye. SkyboxDrawer::Draw first
 * asks SkyLayoutOf which layout the textures describe and stops there when it finds none. One
 * DrawCall then carries the shared state, and FaceQuad supplies the corners from the FACES table.
 * Six separate pictures take six draws, while a cross or a panorama takes a single draw of the
 * whole cube.
 */
#include "engine/render3d/SkyboxDrawer.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// Packed as five floats, 20 bytes; the offsets 0 and 12 in SkyLayoutDesc depend on this member
// order.
struct SkyVertex {
    glm::vec3 position;
    glm::vec2 uv;
};

struct Face {
    std::string_view texture;
    glm::vec3 normal;      // the face's direction from the eye
    glm::vec3 right;       // picture +u as seen from inside
    glm::vec3 up;          // picture +v as seen from inside
    glm::ivec2 crossCell;  // column, row (from the top) in a horizontal cross
};

// Left-handed world: facing +Z, +X is to the right.
constexpr std::array<Face, 6> FACES{{
    {"_FrontTex", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1}},
    {"_BackTex", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {3, 1}},
    {"_LeftTex", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {2, 1}},
    {"_RightTex", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1}},
    {"_UpTex", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0}},
    {"_DownTex", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 2}},
}};

constexpr uint16_t QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

VertexLayout SkyLayoutDesc() {
    VertexLayout layout;
    layout.stride = sizeof(SkyVertex);
    layout.attributes[0] = {VertexSemantic::Position, VertexAttribType::Float, 3, 0};
    layout.attributes[1] = {VertexSemantic::TexCoord0, VertexAttribType::Float, 2, 12};
    return layout;
}

// The four corners of a face; uvs 0..1, or the face's cell of a cross.
std::array<SkyVertex, 4> FaceQuad(const Face& face, bool cross) {
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::array<SkyVertex, 4> quad;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 c = corners[i];
        // Maps 0..1 to -1..1 along each axis: corner (0, 0) of the +Z face lands at (-1, -1, 1).
        quad[i].position = face.normal + face.right * (c.x * 2 - 1) + face.up * (c.y * 2 - 1);
        quad[i].uv = c;
        if (cross) {
            // A small inset keeps linear filtering from pulling in the cross's empty cells.
            const glm::vec2 inset = glm::mix(glm::vec2(0.002f), glm::vec2(0.998f), c);
            // Cell rows count down from the top while v grows upward, hence the flip. For the +Z
            // cell (1, 1), u runs from 0.2505 to 0.4995 and v from 0.334 to 0.666.
            quad[i].uv = {(face.crossCell.x + inset.x) / 4.0f,
                          1.0f - (face.crossCell.y + 1 - inset.y) / 3.0f};
        }
    }
    return quad;
}

// "_Tex" wins over "_MainTex", but a property that holds neither a picture nor a render texture is
// passed over, so an empty "_Tex" still lets "_MainTex" through.
const MaterialProperty* PictureOf(const Material& sky) {
    for (std::string_view name : {"_Tex", "_MainTex"}) {
        const MaterialProperty* p = sky.FindProperty(name);
        if (p != nullptr && p->type == MaterialPropertyType::Texture &&
            (p->texture || p->renderTexture)) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

// A single face picture is enough for SixFaces, even when "_Tex" is set too.
SkyLayout SkyLayoutOf(const Material& sky) {
    for (const Face& face : FACES) {
        const MaterialProperty* p = sky.FindProperty(face.texture);
        if (p != nullptr && p->type == MaterialPropertyType::Texture && p->texture) {
            return SkyLayout::SixFaces;
        }
    }
    const MaterialProperty* picture = PictureOf(sky);
    if (picture == nullptr) {
        return SkyLayout::None;
    }
    // Cross-multiplying tests for exactly 4:3 without rounding: 1024 x 768 gives 3072 on both
    // sides. A render texture skips the test and is taken as a panorama.
    if (picture->texture && picture->texture->Width() * 3 == picture->texture->Height() * 4) {
        return SkyLayout::Cross;
    }
    return SkyLayout::Panorama;
}

bool SkyboxDrawer::Draw(const Material& sky, const Camera& camera, BindContext& context) {
    // Drawn from inside without culling, so mirrored drawing needs nothing here.
    const SkyLayout layout = SkyLayoutOf(sky);
    if (layout == SkyLayout::None) {
        return false;
    }
    const float fov = camera.bOrthographic ? 60.0f : camera.fieldOfView;
    // The cube lies between 1 and about 1.73 units from the eye, so these fixed planes hold it
    // whatever clip planes the camera has.
    const glm::mat4 projection = glm::perspective(glm::radians(fov), camera.Aspect(), 0.1f, 10.0f);
    // Going through mat3 drops the translation, which keeps the eye at the cube's centre wherever
    // the camera moves.
    const glm::mat4 rotation(glm::mat3(camera.WorldToCameraMatrix()));
    const glm::mat4 skyViewProj = projection * rotation;

    DrawCall call;
    call.layout = SkyLayoutDesc();
    call.state.blend = BlendMode::Opaque;
    call.state.depthTest = true;
    call.state.depthWrite = false;
    // Equality has to pass, or a sky at far-plane depth would lose against pixels that still hold
    // the far value.
    call.state.depthFunc = CompareFunc::LessEqual;
    call.state.cull = CullMode::None;

    const Surface surface =
        layout == SkyLayout::Panorama ? Surface::SkyboxPanoramic : Surface::SkyboxSided;
    BindMaterial(&sky, GetSurfaceInfo(surface), context, _binding);
    _binding.uniforms.push_back(UniformValue::Of("u_skyViewProj", skyViewProj));
    call.shader = _programs.Get(surface, false);
    call.uniforms = _binding.uniforms;
    call.indices = QUAD_INDICES;

    if (layout == SkyLayout::SixFaces) {
        for (const Face& face : FACES) {
            const std::array<SkyVertex, 4> quad = FaceQuad(face, false);
            TextureId id;
            if (const MaterialProperty* p = sky.FindProperty(face.texture)) {
                id = ResolvePropertyTexture(*p, context);
            }
            // A face without a usable texture is still drawn, in grey, so the sky has no holes.
            const TextureBinding binding{"_FaceTex",
                                         id ? id : context.fallbacks.Get(FallbackTexture::Grey)};
            call.textures = std::span(&binding, 1);
            // The call only views `quad`, which lives for one pass of the loop, so the draw has to
            // happen inside it.
            call.vertices = std::as_bytes(std::span(quad));
            _renderer.Draw(call);
        }
        return true;
    }

    // Faces can't share corners because their uvs differ, hence 24 vertices instead of 8.
    std::array<SkyVertex, 24> cube;
    std::array<uint16_t, 36> indices;
    for (size_t f = 0; f < FACES.size(); ++f) {
        const std::array<SkyVertex, 4> quad = FaceQuad(FACES[f], layout == SkyLayout::Cross);
        std::copy(quad.begin(), quad.end(), cube.begin() + f * 4);
        for (int i = 0; i < 6; ++i) {
            // Shifts the quad's indices to the face's own four vertices: face 2 gets 8, 9, 10, 8,
            // 10, 11.
            indices[f * 6 + i] = static_cast<uint16_t>(f * 4 + QUAD_INDICES[i]);
        }
    }
    TextureId picture;
    if (const MaterialProperty* p = PictureOf(sky)) {
        picture = ResolvePropertyTexture(*p, context);
    }
    // The sampler name follows the chosen surface, not the property the picture came from: a
    // panorama held in "_Tex" is still bound as "_MainTex".
    const TextureBinding binding{layout == SkyLayout::Cross ? "_FaceTex" : "_MainTex",
                                 picture ? picture : context.fallbacks.Get(FallbackTexture::Grey)};
    call.textures = std::span(&binding, 1);
    call.vertices = std::as_bytes(std::span(cube));
    call.indices = indices;
    _renderer.Draw(call);
    return true;
}

}  // namespace engine
