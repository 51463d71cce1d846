// SceneRenderer: draws the 3D side of a scene with one renderer (GL, or null in unit tests).
//
// Each frame, Render(scene):
//   1. collects what draws — mesh renderers, skinned mesh renderers (their joint matrices are
//      brought up to date here, once per frame), particle systems — and the lights;
//   2. draws every camera of Camera::CamerasToDraw (depth order; disabled cameras with a render
//      request too, whose request is then cleared) into its target texture or the screen, in
//      its viewport rectangle:
//        clear (sky box: colour + depth, the sky drawn after the opaque surfaces; a solid
//        colour; depth only; nothing), opaque surfaces (by program, then material), the sky,
//        transparent surfaces and particles back to front (by render queue first);
//      only objects whose layer is in the camera's culling mask and whose bounds touch its
//      view are drawn;
//   3. reads back render textures that asked for it and were drawn into this frame (after the
//      last camera, as several may share one texture);
//   4. frees GPU copies of meshes, textures and render textures that went away.
//
// Culling: front faces are counter-clockwise on screen; RenderSettings::InvertCulling() swaps
// that for mirrored drawing, and so does an object whose world matrix mirrors (negative scale).
//
// Lights: up to MAX_LIGHTS, directional ones first, then point lights by brightness; a light
// shines on the layers of its culling mask. The first directional light with a cookie projects
// it.
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GpuTextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/render3d/FallbackTextures.h"
#include "engine/render3d/GpuMeshCache.h"
#include "engine/render3d/MaterialBinding.h"
#include "engine/render3d/ParticleDrawer.h"
#include "engine/render3d/RenderTargetCache.h"
#include "engine/render3d/SkyboxDrawer.h"

namespace engine {

class Scene;
class Camera;
class Light;
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
class ParticleSystem;

struct SceneRenderStats {
    uint32_t cameras = 0;
    uint32_t meshDraws = 0;      // draw calls of mesh batches
    uint32_t objectsCulled = 0;  // renderers outside a camera's view or layers
    uint32_t particles = 0;
    uint32_t skies = 0;
    uint32_t readBacks = 0;
};

class SceneRenderer {
public:
    // Compiles the 3D programs the renderer lacks (failures are logged; draws with a missing
    // program are then refused by the renderer).
    explicit SceneRenderer(Renderer& renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws every camera of `scene` that draws this frame. The screen is the renderer's current
    // viewport size when this is called (the pipeline calls it right after BeginFrame).
    void Render(const Scene& scene);

    const SceneRenderStats& Stats() const { return _stats; }
    GpuMeshCache& Meshes() { return _meshes; }
    GpuTextureCache& Textures() { return _textures; }
    RenderTargetCache& Targets() { return _targets; }

private:
    struct Item;
    struct DrawItem;
    struct LightSet;

    void Collect(const Scene& scene);
    void PrepareLights();
    const LightSet& LightsFor(int layer);
    void DrawCamera(Camera& camera, const glm::ivec2& screen);
    void ClearRect(const std::optional<glm::vec4>& colour, bool depth);
    void ReadBack();
    void DrawMesh(const DrawItem& item, const Camera& camera, const glm::mat4& viewProjection,
                  BindContext& context);

    Renderer& _renderer;
    GpuMeshCache _meshes;
    GpuTextureCache _textures;
    RenderTargetCache _targets;
    FallbackTextures _fallbacks;
    ShaderPrograms3d _programs;  // before the drawers, which use it
    SkyboxDrawer _sky;
    ParticleDrawer _particles;

    std::vector<Item> _items;
    std::vector<Light*> _lights;
    std::vector<LightSet> _lightSets;  // per layer, built on first use each frame
    std::vector<bool> _lightSetReady;
    std::vector<RenderTexturePtr> _drawnTextures;  // this frame's, for read-back
    std::vector<DrawItem> _opaque;
    std::vector<DrawItem> _transparent;
    MaterialBinding _binding;
    std::vector<UniformValue> _uniforms;
    std::vector<glm::vec4> _jointRows;
    SceneRenderStats _stats;
};

}  // namespace engine
