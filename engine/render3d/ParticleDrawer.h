// ParticleDrawer: draws a particle system's living particles as quads facing the camera (side =
// the particle's size, turned by its rotation about the view axis), coloured by the particle,
// textured by slot 0's "_MainTex" (a soft dot without one), additive or alpha blended. Alpha
// blended particles are sorted back to front; additive ones need no order.
//
// The quads are built on the CPU into a reused buffer and streamed with the draw.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render3d/MaterialBinding.h"
#include "engine/render3d/ShaderLibrary.h"
#include "engine/scene3d/ParticleSystem.h"

namespace engine {

struct ParticleView {
    glm::mat4 viewProjection;
    glm::vec3 cameraPosition;
    glm::vec3 cameraRight;
    glm::vec3 cameraUp;
    glm::vec3 cameraForward;
};

class ParticleDrawer {
public:
    ParticleDrawer(Renderer& renderer, ShaderPrograms3d& programs)
        : _renderer(renderer), _programs(programs) {}

    // Returns the number of particles drawn.
    size_t Draw(const ParticleSystem& system, const ParticleView& view, BindContext& context);

    // The particle program's vertex (also used for flat quads in clip space).
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        uint8_t colour[4];
    };
    static VertexLayout Layout();

private:
    Renderer& _renderer;
    ShaderPrograms3d& _programs;
    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<std::pair<float, uint32_t>> _order;
    MaterialBinding _binding;
};

}  // namespace engine
