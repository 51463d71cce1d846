/*
 * Draws one particle system as a single indexed call, with four vertices and six indices per
 * particle. Draw computes every particle's depth along the view, sorts farthest first unless the
 * blend is additive, and builds the quads in that order, because index order decides what blends
 * over what. The vectors and the binding are members reused by the next Draw, and the draw call
 * merely points into them.
 */
#include "engine/render3d/ParticleDrawer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/SceneObject.h"

namespace engine {

// Offsets follow Vertex: 12 bytes of position, 8 of uv, then colour at 20. A change to the struct
// has to be repeated here.
VertexLayout ParticleDrawer::Layout() {
    VertexLayout layout;
    layout.stride = sizeof(Vertex);
    layout.attributes[0] = {VertexSemantic::Position, VertexAttribType::Float, 3, 0};
    layout.attributes[1] = {VertexSemantic::TexCoord0, VertexAttribType::Float, 2, 12};
    layout.attributes[2] = {VertexSemantic::Color, VertexAttribType::UByteNormalized, 4, 20};
    return layout;
}

size_t ParticleDrawer::Draw(const ParticleSystem& system, const ParticleView& view,
                            BindContext& context) {
    const std::span<const Particle> particles = system.Particles();
    if (particles.empty()) {
        return 0;
    }
    const glm::mat4& toWorld = system.GetSceneObject().GetTransform().LocalToWorldMatrix();
    const bool local = !system.bSimulateInWorldSpace;
    const Material* material =
        system.SharedMaterials().empty() ? nullptr : system.SharedMaterials().front().get();
    // Just the blend of this choice is used; the program stays the particle one whatever the
    // material's shader maps to.
    const SurfaceChoice choice =
        material ? ChooseSurface(material->Shader()) : SurfaceChoice{Surface::Particle};
    const bool additive = system.bAdditive || choice.blend == BlendMode::Additive;
    const float sizeScale = system.DrawnSizeScale();

    _order.clear();
    for (uint32_t i = 0; i < particles.size(); ++i) {
        const glm::vec3 p = local ? glm::vec3(toWorld * glm::vec4(particles[i].position, 1.0f))
                                  : particles[i].position;
        _order.emplace_back(glm::dot(p - view.cameraPosition, view.cameraForward), i);
    }
    if (!additive) {
        std::stable_sort(_order.begin(), _order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    }

    _vertices.clear();
    _indices.clear();
    const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& [depth, index] : _order) {
        const Particle& particle = particles[index];
        const glm::vec3 centre =
            local ? glm::vec3(toWorld * glm::vec4(particle.position, 1.0f)) : particle.position;
        const float angle = glm::radians(particle.rotation);
        const float c = std::cos(angle), s = std::sin(angle);
        const float size = particle.size * sizeScale;
        // Turns the camera's axes by the angle: at 90 degrees right becomes cameraUp and up
        // becomes minus cameraRight.
        const glm::vec3 right = (view.cameraRight * c + view.cameraUp * s) * size;
        const glm::vec3 up = (view.cameraUp * c - view.cameraRight * s) * size;
        // The added 0.5 makes the cast below round: 0.5 gives 128, and 1.0 gives 255.5, cut to
        // 255. Clamping first keeps it within a byte.
        const glm::vec4 colour = glm::clamp(particle.color, 0.0f, 1.0f) * 255.0f + 0.5f;
        const uint32_t base = static_cast<uint32_t>(_vertices.size());
        for (const glm::vec2& corner : corners) {
            Vertex v;
            v.position = centre + right * corner.x + up * corner.y;
            v.uv = corner + 0.5f;
            for (int k = 0; k < 4; ++k) {
                v.colour[k] = static_cast<uint8_t>(colour[k]);
            }
            _vertices.push_back(v);
        }
        // Two triangles sharing the diagonal 0-2; the second particle has base 4 and gets 4, 5, 6,
        // 4, 6, 7.
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) {
            _indices.push_back(base + k);
        }
    }

    BindMaterial(material, GetSurfaceInfo(Surface::Particle), context, _binding);
    // Appended after BindMaterial, which clears the binding first.
    _binding.uniforms.push_back(UniformValue::Of("u_viewProj", view.viewProjection));
    DrawCall call;
    call.shader = _programs.Get(Surface::Particle, false);
    call.layout = Layout();
    call.vertices = std::as_bytes(std::span(_vertices));
    call.indices32 = _indices;
    call.uniforms = _binding.uniforms;
    call.textures = _binding.textures;
    call.state.blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    call.state.depthTest = true;
    // Solid surfaces hide particles, but particles leave no depth that would hide one another.
    call.state.depthWrite = false;
    call.state.cull = CullMode::None;
    _renderer.Draw(call);
    return particles.size();
}

}  // namespace engine
