/*
 * Draws a scene through its cameras. Render collects the visible components once, orders the
 * lights and makes the render targets in advance; then DrawCamera culls the shared items for one
 * camera, sorts them into opaque and blended lists and draws opaque, sky, blended. DrawMesh joins
 * material, light and joint data into one draw call, with lights chosen per object layer and kept
 * for the frame. Read-backs and garbage collection come last, because the collected items point
 * into the mesh cache and the read-backs need finished pictures.
 */
#include "engine/render3d/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render3d/ShaderLibrary.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/RenderSettings.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"

namespace engine {

namespace {

// Render queues from this one up blend (the transparent queue and anything after it).
constexpr int FIRST_BLENDED_QUEUE = 2500;

// Six planes facing inwards, so a point is inside when dot(n, point) + w is not negative. They are
// not normalised, which is enough for a test of the sign alone.
struct Frustum {
    std::array<glm::vec4, 6> planes;

    explicit Frustum(const glm::mat4& m) {
        // glm stores columns, so after transposing t[i] is row i of the matrix. The clip rule -w
        // <= x then reads as row 3 plus row 0 being at least zero, and x <= w as row 3 minus row
        // 0; y and z follow the same pattern.
        const glm::mat4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    }
    bool Touches(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            const glm::vec3 n(p);
            // How far the box extends along the normal. For the plane n = (1,0,0), w = 1 and an
            // extent of 0.5, a centre at x = -1.4 gives 0.1 and stays, while -1.6 gives -0.1 and
            // is rejected. A box near a frustum corner can pass all six planes and still be out of
            // view, which costs a draw but loses nothing.
            const float reach = glm::dot(glm::abs(n), b.extents);
            if (glm::dot(n, b.center) + p.w + reach < 0.0f) {
                return false;
            }
        }
        return true;
    }
};

glm::vec4 RowsOf(const glm::mat4& m, int row) {
    return glm::vec4(m[0][row], m[1][row], m[2][row], m[3][row]);
}

// Three rows hold an affine matrix; the fourth would be 0, 0, 0, 1 and is left out to save uniform
// space.
void AppendJointRows(const glm::mat4& m, std::vector<glm::vec4>& rows) {
    rows.push_back(RowsOf(m, 0));
    rows.push_back(RowsOf(m, 1));
    rows.push_back(RowsOf(m, 2));
}

// Rounds the edges, not the width, so neighbouring rectangles meet without gap or overlap: on a
// target 101 wide, halves split at 50.5, which rounds to 51, giving widths 51 and 50. A rectangle
// wholly outside the target ends with no area, and DrawCamera skips it.
IntRect ViewportPixels(const Camera& camera, glm::ivec2 target) {
    const float x0 = std::clamp(camera.rect.x, 0.0f, 1.0f);
    const float y0 = std::clamp(camera.rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(camera.rect.x + camera.rect.width, 0.0f, 1.0f);
    const float y1 = std::clamp(camera.rect.y + camera.rect.height, 0.0f, 1.0f);
    const int px0 = static_cast<int>(std::lround(x0 * target.x));
    const int py0 = static_cast<int>(std::lround(y0 * target.y));
    return {px0, py0, static_cast<int>(std::lround(x1 * target.x)) - px0,
            static_cast<int>(std::lround(y1 * target.y)) - py0};
}

CullMode CullOf(const Material* material, bool flip) {
    // "_Cull" as content writes it: 0 off (double-sided), 1 front, 2 back (the default).
    int cull = 2;
    if (material != nullptr) {
        if (const MaterialProperty* p = material->FindProperty("_Cull");
            p != nullptr && p->type == MaterialPropertyType::Float) {
            cull = static_cast<int>(std::lround(p->floatValue));
        }
    }
    if (cull == 0) {
        return CullMode::None;
    }
    // A flip swaps the two sides: the default 2 culls back, or front when flipped, and 1 does the
    // reverse. Values other than 0 and 1 count as back.
    const bool back = (cull != 1) != flip;
    return back ? CullMode::Back : CullMode::Front;
}

}  // namespace

// One visible component of the current frame, shared by all cameras. Its pointers are borrowed
// from the scene and the mesh cache, so items must not be used once Render has collected garbage.
struct SceneRenderer::Item {
    enum class Kind : uint8_t { Mesh, Skinned, Particles } kind = Kind::Mesh;
    const GpuMesh* gpu = nullptr;
    const std::vector<MaterialPtr>* materials = nullptr;
    const SkinnedMeshRenderer* skin = nullptr;
    const ParticleSystem* particles = nullptr;
    glm::mat4 model{1.0f};
    Bounds bounds;
    int layer = 0;
};

// One batch to draw for one camera. It points into _items, which therefore must not grow or be
// cleared while the draw lists are in use.
struct SceneRenderer::DrawItem {
    const Item* item = nullptr;
    const GpuMeshBatch* batch = nullptr;
    const Material* material = nullptr;
    Surface surface = Surface::Standard;
    BlendMode blend = BlendMode::Opaque;
    int queue = RENDER_QUEUE_OPAQUE;
    float depth = 0.0f;
};

// The lights reaching one layer, in the form the uniforms take. position.w is 0 for a directional
// light and 1 for the others; colour.w carries the range, 0 for directional. cookieLight is an
// index into these arrays, or -1 for none.
struct SceneRenderer::LightSet {
    int count = 0;
    std::array<glm::vec4, MAX_LIGHTS> position{};
    std::array<glm::vec4, MAX_LIGHTS> colour{};
    int cookieLight = -1;
    glm::mat4 cookieMatrix{1.0f};
    TextureId cookie;
};

SceneRenderer::SceneRenderer(Renderer& renderer)
    : _renderer(renderer),
      _meshes(renderer),
      _textures(renderer, TextureWrap::Repeat, true),
      _targets(renderer),
      _fallbacks(renderer),
      _programs(renderer),
      _sky(renderer, _programs),
      _particles(renderer, _programs) {}

// Defined here because destroying the vectors of Item, DrawItem and LightSet needs their complete
// types.
SceneRenderer::~SceneRenderer() = default;

// Walks the active objects depth first with its own stack and turns each drawable component into
// an Item. Culling and layer masks differ between cameras and are left to DrawCamera.
void SceneRenderer::Collect(const Scene& scene) {
    _items.clear();
    std::vector<const SceneObject*> stack;
    for (const SceneObject* root : scene.Roots()) {
        stack.push_back(root);
    }
    while (!stack.empty()) {
        const SceneObject* object = stack.back();
        stack.pop_back();
        // Leaving before the children are pushed drops the whole subtree of an inactive object.
        if (!object->ActiveInHierarchy()) {
            continue;
        }
        // Pushed last to first, so the first child is popped first. This order decides ties in the
        // stable sorts later.
        for (size_t i = object->ChildCount(); i-- > 0;) {
            stack.push_back(object->Child(i));
        }
        for (Component* component : object->Components()) {
            Item item;
            const std::vector<MaterialPtr>* materials = nullptr;
            if (auto* mesh = dynamic_cast<MeshRenderer*>(component)) {
                if (!mesh->IsVisible() || !mesh->mesh) {
                    continue;
                }
                item.kind = Item::Kind::Mesh;
                item.gpu = _meshes.Resolve(*mesh->mesh);
                item.bounds = mesh->WorldBounds();
                materials = &mesh->SharedMaterials();
            } else if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(component)) {
                if (!skinned->IsVisible() || !skinned->mesh) {
                    continue;
                }
                // Done once here, ahead of all cameras, since DrawMesh just reads the matrices.
                skinned->UpdateJointMatrices();
                item.kind = Item::Kind::Skinned;
                item.gpu = _meshes.Resolve(*skinned->mesh);
                item.skin = skinned;
                item.bounds = skinned->WorldBounds();
                materials = &skinned->SharedMaterials();
            } else if (auto* particles = dynamic_cast<ParticleSystem*>(component)) {
                if (!particles->IsVisible() || particles->ParticleCount() == 0) {
                    continue;
                }
                item.kind = Item::Kind::Particles;
                item.particles = particles;
                item.bounds = particles->WorldBounds();
                materials = &particles->SharedMaterials();
            } else {
                continue;
            }
            // Resolve returns null for an empty or invalid mesh. Dropping it here lets DrawCamera
            // and DrawMesh use gpu without a check.
            if (item.kind != Item::Kind::Particles && item.gpu == nullptr) {
                continue;
            }
            item.materials = materials;
            item.model = object->GetTransform().LocalToWorldMatrix();
            item.layer = object->Layer();
            // Render textures shown by materials get their targets now, before any camera
            // binds its own target (making one switches targets).
            for (const MaterialPtr& material : *materials) {
                if (material == nullptr) {
                    continue;
                }
                for (const auto& [name, property] : material->Properties()) {
                    if (property.renderTexture) {
                        _targets.Resolve(*property.renderTexture);
                    }
                }
            }
            _items.push_back(item);
        }
    }
}

// Orders the frame's lights and empties the per-layer sets. It must run after _lights is filled
// and before any LightsFor call.
void SceneRenderer::PrepareLights() {
    // Distance and range play no part: white at intensity 1 scores 1, pure red at intensity 2
    // scores 2.
    auto brightness = [](const Light* l) {
        return l->intensity * std::max({l->color.r, l->color.g, l->color.b});
    };
    std::stable_sort(_lights.begin(), _lights.end(), [&](const Light* a, const Light* b) {
        if (a->type != b->type) {
            // Directional lights go ahead of other types, so they are the last to be lost when
            // LightsFor reaches MAX_LIGHTS.
            return a->type == LightType::Directional;
        }
        return brightness(a) > brightness(b);
    });
    // One set for each of the 32 bits of a culling mask, filled when first asked for.
    _lightSets.assign(32, LightSet{});
    _lightSetReady.assign(32, false);
}

// Builds a layer's set on the first request of the frame and returns the stored one afterwards.
// The clamp keeps both the index and the mask shift in range. The reference holds until the next
// PrepareLights.
const SceneRenderer::LightSet& SceneRenderer::LightsFor(int layer) {
    layer = std::clamp(layer, 0, 31);
    LightSet& set = _lightSets[layer];
    if (_lightSetReady[layer]) {
        return set;
    }
    _lightSetReady[layer] = true;
    for (const Light* light : _lights) {
        if (set.count == MAX_LIGHTS) {
            break;
        }
        if ((light->cullingMask & (1u << layer)) == 0) {
            continue;
        }
        const glm::vec3 colour = glm::vec3(light->color) * light->intensity;
        if (light->type == LightType::Directional) {
            set.position[set.count] = glm::vec4(-glm::normalize(light->Direction()), 0.0f);
            set.colour[set.count] = glm::vec4(colour, 0.0f);
            // The first directional light whose cookie resolves to a texture takes the one cookie
            // slot; if resolving fails, a later light may still take it.
            if (set.cookieLight < 0 && light->cookie && !light->cookie->Empty()) {
                set.cookie = _textures.Resolve(*light->cookie);
                if (set.cookie) {
                    set.cookieLight = set.count;
                    const float size = std::max(light->cookieSize, 0.0001f);
                    // Read from the right: world to light space, divide by the cookie size, move
                    // the centre to 0.5. With size 10, a point at x = 5 in light space maps to 1.0
                    // and one at x = 0 to 0.5. The lower bound on the size avoids a division by
                    // zero.
                    set.cookieMatrix =
                        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.0f)) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / size)) *
                        glm::inverse(light->GetTransform().LocalToWorldMatrix());
                }
            }
        } else {
            set.position[set.count] = glm::vec4(light->Position(), 1.0f);
            set.colour[set.count] = glm::vec4(colour, std::max(light->range, 0.0001f));
        }
        ++set.count;
    }
    return set;
}

// Runs one frame. Every render texture that can be foreseen gets its target before the first
// camera draws, because making one switches the current target and would send later draws to the
// wrong place.
void SceneRenderer::Render(const Scene& scene) {
    _stats = {};
    // Read before anything changes the target: this viewport's size is what cameras without a
    // texture take as the screen.
    const IntRect screen = _renderer.Viewport();
    Collect(scene);
    _lights = Light::ActiveLights(scene);
    PrepareLights();
    std::vector<Camera*> cameras = Camera::CamerasToDraw(scene);
    for (Camera* camera : cameras) {
        if (camera->targetTexture) {
            _targets.Resolve(*camera->targetTexture);
        }
    }
    // The skybox material belongs to no renderer, so Collect has not seen its render textures.
    if (const MaterialPtr& sky = RenderSettings::Skybox()) {
        for (const auto& [name, property] : sky->Properties()) {
            if (property.renderTexture) {
                _targets.Resolve(*property.renderTexture);
            }
        }
    }
    for (Camera* camera : cameras) {
        DrawCamera(*camera, {screen.width, screen.height});
        camera->ClearRenderRequest();
    }
    ReadBack();
    _renderer.SetRenderTarget({});
    // Collection waits until here because it ends the validity of the GpuMesh pointers held by the
    // items.
    _meshes.CollectGarbage();
    _textures.CollectGarbage();
    _targets.CollectGarbage();
}

// Draws the collected items for one camera. Everything is culled and sorted first; after that the
// target is set and cleared, and opaque surfaces, sky and blended surfaces follow in that order.
void SceneRenderer::DrawCamera(Camera& camera, const glm::ivec2& screen) {
    RenderTargetId target;
    glm::ivec2 targetSize = screen;
    if (camera.targetTexture) {
        target = _targets.Resolve(*camera.targetTexture);
        // Without its target the camera is skipped, since an empty id would mean drawing to the
        // screen.
        if (!target) {
            return;
        }
        targetSize = {camera.targetTexture->Width(), camera.targetTexture->Height()};
    }
    const IntRect viewport = ViewportPixels(camera, targetSize);
    if (viewport.width <= 0 || viewport.height <= 0) {
        return;
    }
    ++_stats.cameras;
    const glm::mat4 viewProjection = camera.ViewProjectionMatrix();
    const Frustum frustum(viewProjection);
    const Transform& eye = camera.GetTransform();
    const glm::vec3 eyePosition = eye.Position();
    const glm::vec3 forward = eye.Forward();

    _opaque.clear();
    _transparent.clear();
    for (const Item& item : _items) {
        if (!camera.DrawsLayer(item.layer) || !frustum.Touches(item.bounds)) {
            // Counted per camera: an object that two cameras miss adds two.
            ++_stats.objectsCulled;
            continue;
        }
        // Measured along the view to the centre of the bounds, so all sub-meshes of an object
        // share one depth and the stable sort keeps their order.
        const float depth = glm::dot(item.bounds.center - eyePosition, forward);
        if (item.kind == Item::Kind::Particles) {
            // Surface and blend are placeholders here: ParticleDrawer reads the system's own
            // material and picks the blend itself.
            _transparent.push_back({&item, nullptr, nullptr, Surface::Particle, BlendMode::Alpha,
                                    RENDER_QUEUE_TRANSPARENT, depth});
            continue;
        }
        const std::vector<MaterialPtr>& materials = *item.materials;
        for (size_t s = 0; s < item.gpu->subMeshes.size(); ++s) {
            // Sub-meshes beyond the material list reuse the last material: with 2 materials,
            // sub-mesh 2 takes index 1.
            const Material* material =
                materials.empty() ? nullptr : materials[std::min(s, materials.size() - 1)].get();
            SurfaceChoice choice =
                material ? ChooseSurface(material->Shader(), material->GetFloat("_Mode", 0.0f))
                         : SurfaceChoice{};
            if (choice.surface == Surface::Particle || choice.surface == Surface::SkyboxSided ||
                choice.surface == Surface::SkyboxPanoramic) {
                choice.surface = Surface::Unlit;  // a mesh wearing a sky or particle material
            }
            int queue = material ? material->RenderQueue() : RENDER_QUEUE_OPAQUE;
            // A high queue makes an opaque shader blend, and the next step raises the queue of a
            // blending shader, so the two agree afterwards.
            if (queue >= FIRST_BLENDED_QUEUE && choice.blend == BlendMode::Opaque) {
                choice.blend = BlendMode::Alpha;
            }
            // A blending shader whose name the material does not count as transparent
            // ("Unlit/Transparent") still sorts with the transparent surfaces.
            if (choice.blend != BlendMode::Opaque && queue < FIRST_BLENDED_QUEUE) {
                queue = RENDER_QUEUE_TRANSPARENT;
            }
            for (const GpuMeshBatch& batch : item.gpu->subMeshes[s]) {
                DrawItem draw{&item, &batch, material, choice.surface, choice.blend, queue, depth};
                (choice.blend == BlendMode::Opaque ? _opaque : _transparent).push_back(draw);
            }
        }
    }
    // Groups equal surfaces and materials side by side. Comparing material addresses gives
    // grouping, not a meaningful order; depth can be ignored because the depth buffer settles what
    // is in front.
    std::stable_sort(_opaque.begin(), _opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) {
            return a.queue < b.queue;
        }
        if (a.surface != b.surface) {
            return a.surface < b.surface;
        }
        return a.material < b.material;
    });
    // The queue outranks distance: queue 3000 at depth 5 is drawn before queue 3100 at depth 50.
    // Within a queue the farthest comes first, as blending needs.
    std::stable_sort(_transparent.begin(), _transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) {
                         if (a.queue != b.queue) {
                             return a.queue < b.queue;
                         }
                         return a.depth > b.depth;
                     });

    _renderer.SetRenderTarget(target);
    _renderer.SetViewport(viewport);
    const MaterialPtr& sky = RenderSettings::Skybox();
    const bool drawSky = camera.clearFlags == CameraClearFlags::Skybox && sky != nullptr;
    std::optional<glm::vec4> clearColour;
    // Skybox mode clears to the background colour too, so that colour shows when no sky is set or
    // the sky does not draw.
    if (camera.clearFlags == CameraClearFlags::Skybox ||
        camera.clearFlags == CameraClearFlags::SolidColor) {
        clearColour = camera.backgroundColor;
    }
    const bool clearDepth = camera.clearFlags != CameraClearFlags::Nothing;
    if (clearColour || clearDepth) {
        // A camera on the left half of an 800 x 600 target has the viewport 0, 0, 400, 600 and
        // takes the other branch, which leaves its neighbour's picture alone.
        const bool whole = viewport == IntRect{0, 0, targetSize.x, targetSize.y};
        if (whole) {
            _renderer.Clear({clearColour, clearDepth ? std::optional<float>(1.0f) : std::nullopt,
                             std::nullopt});
        } else {
            ClearRect(clearColour, clearDepth);
        }
    }

    BindContext context{_textures, _targets, _fallbacks, target};
    for (const DrawItem& draw : _opaque) {
        DrawMesh(draw, camera, viewProjection, context);
    }
    // Comes before the blended list so those surfaces mix with the sky instead of being painted
    // over by it.
    if (drawSky && _sky.Draw(*sky, camera, context)) {
        ++_stats.skies;
    }
    const ParticleView particleView{viewProjection, eyePosition, eye.Right(), eye.Up(), forward};
    for (const DrawItem& draw : _transparent) {
        if (draw.item->kind == Item::Kind::Particles) {
            _stats.particles += static_cast<uint32_t>(
                _particles.Draw(*draw.item->particles, particleView, context));
        } else {
            DrawMesh(draw, camera, viewProjection, context);
        }
    }

    if (camera.targetTexture) {
        // Kept for materials that show this texture and need to find world points in it. When
        // several cameras share a texture, the last one drawn wins.
        _targets.SetLastViewProjection(*camera.targetTexture, viewProjection);
        // Listed once however many cameras drew into it, so ReadBack copies its pixels a single
        // time.
        if (std::find(_drawnTextures.begin(), _drawnTextures.end(), camera.targetTexture) ==
            _drawnTextures.end()) {
            _drawnTextures.push_back(camera.targetTexture);
        }
    }
}

void SceneRenderer::ReadBack() {
    // After every camera: several cameras may draw into one texture (side by side).
    for (const RenderTexturePtr& texture : _drawnTextures) {
        if (!texture->ReadBackRequested()) {
            continue;
        }
        // Leaves this target bound; Render switches back to the screen after the loop.
        _renderer.SetRenderTarget(_targets.Resolve(*texture));
        TexturePtr pixels = _renderer.ReadPixels({0, 0, texture->Width(), texture->Height()});
        texture->StoreReadBack(std::move(*pixels));
        ++_stats.readBacks;
    }
    _drawnTextures.clear();
}

// Clears colour, depth or both inside the current viewport, which the caller must have set
// already.
void SceneRenderer::ClearRect(const std::optional<glm::vec4>& colour, bool depth) {
    // Clear() takes the whole target; a camera's rectangle is cleared by a quad at the far
    // plane instead, drawn with the particle program in clip space.
    const glm::vec4 c = glm::clamp(colour.value_or(glm::vec4(0.0f)), 0.0f, 1.0f) * 255.0f + 0.5f;
    // With the identity matrix these corners are clip coordinates, so the quad fills exactly the
    // viewport. Its z of 1 writes the depth 1.0 that a full Clear would.
    ParticleDrawer::Vertex quad[4] = {{{-1, -1, 1}, {0, 0}, {}},
                                      {{1, -1, 1}, {1, 0}, {}},
                                      {{1, 1, 1}, {1, 1}, {}},
                                      {{-1, 1, 1}, {0, 1}, {}}};
    for (ParticleDrawer::Vertex& v : quad) {
        for (int k = 0; k < 4; ++k) {
            v.colour[k] = static_cast<uint8_t>(c[k]);
        }
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const UniformValue uniforms[2] = {UniformValue::Of("u_viewProj", glm::mat4(1.0f)),
                                      UniformValue::Of("_TintColor", glm::vec4(1.0f))};
    const TextureBinding white{"_MainTex", _fallbacks.Get(FallbackTexture::White)};
    DrawCall call;
    call.shader = _programs.Get(Surface::Particle, false);
    call.layout = ParticleDrawer::Layout();
    call.vertices = std::as_bytes(std::span(quad));
    call.indices = indices;
    call.uniforms = uniforms;
    call.textures = std::span(&white, 1);
    call.state.blend = BlendMode::Opaque;
    // A camera that clears depth alone passes no colour; the quad then writes depth and leaves the
    // picture as it is.
    call.state.colorWrite = colour.has_value();
    // GL writes depth only while the depth test is enabled, so the test goes on with the writes
    // and Always lets the quad replace nearer values.
    call.state.depthTest = depth;
    call.state.depthWrite = depth;
    call.state.depthFunc = CompareFunc::Always;
    _renderer.Draw(call);
}

// Sends one batch: material uniforms first, then those of the object, the camera and, for the
// Standard surface, the lights. _binding, _uniforms and _jointRows are shared scratch that the
// call points into, so they must stay unchanged until it is drawn.
void SceneRenderer::DrawMesh(const DrawItem& draw, const Camera& camera,
                             const glm::mat4& viewProjection, BindContext& context) {
    const Item& item = *draw.item;
    const GpuMesh& gpu = *item.gpu;
    const SurfaceInfo& info = GetSurfaceInfo(draw.surface);
    BindMaterial(draw.material, info, context, _binding);
    const LightSet& lights = LightsFor(item.layer);

    _uniforms.assign(_binding.uniforms.begin(), _binding.uniforms.end());
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // scales a normal's x by 0.5.
    const glm::mat4 normalMatrix = glm::transpose(glm::inverse(item.model));
    _uniforms.push_back(UniformValue::Of("u_model", item.model));
    _uniforms.push_back(UniformValue::Of("u_viewProj", viewProjection));
    _uniforms.push_back(UniformValue::Of("u_normalMatrix", normalMatrix));
    if (draw.surface == Surface::Standard) {
        _uniforms.push_back(UniformValue::Of("u_cameraPosition", camera.GetTransform().Position()));
        _uniforms.push_back(
            UniformValue::Of("u_ambient", glm::vec3(RenderSettings::AmbientLight())));
        _uniforms.push_back(UniformValue::OfInt("u_lightCount", lights.count));
        // The arrays go out at full length; u_lightCount tells how many entries are filled, and
        // the rest are zero.
        _uniforms.push_back(UniformValue::OfArray("u_lightPosition",
                                                  std::span(lights.position.data(), MAX_LIGHTS)));
        _uniforms.push_back(
            UniformValue::OfArray("u_lightColor", std::span(lights.colour.data(), MAX_LIGHTS)));
        _uniforms.push_back(UniformValue::OfInt("u_cookieLight", lights.cookieLight));
        _uniforms.push_back(UniformValue::Of("u_cookieMatrix", lights.cookieMatrix));
        if (lights.cookie) {
            // Replaces the texture that BindMaterial chose for this sampler, as the cookie comes
            // from the light and not from the material.
            for (TextureBinding& binding : _binding.textures) {
                if (binding.sampler == "u_cookie") {
                    binding.texture = lights.cookie;
                }
            }
        }
    }
    if (draw.surface == Surface::TextureSample) {
        // Uses the matrix the shown picture was drawn with; without one, the current camera's
        // matrix stands in.
        _uniforms.push_back(UniformValue::Of(
            "u_captureViewProj", _binding.mainTextureViewProjection.value_or(viewProjection)));
    }
    // A skinned mesh on a plain MeshRenderer has no joint matrices and is drawn by the unskinned
    // program in its stored pose.
    const bool skinned = gpu.skinned && item.skin != nullptr;
    if (skinned) {
        const std::vector<glm::mat4>& joints = item.skin->JointMatrices();
        _jointRows.clear();
        const glm::mat4 identity(1.0f);
        const std::vector<uint16_t>& palette = draw.batch->palette;
        // Fills every slot of the uniform array. With the palette {7, 2}, slot 0 takes joint 7,
        // slot 1 joint 2, and slot 2 gets an index past the end and so the identity. An empty
        // palette uses the slot number as the joint.
        for (int k = 0; k < MAX_GPU_JOINTS; ++k) {
            size_t joint = static_cast<size_t>(k);
            if (!palette.empty()) {
                joint = k < static_cast<int>(palette.size()) ? palette[k] : joints.size();
            }
            AppendJointRows(joint < joints.size() ? joints[joint] : identity, _jointRows);
        }
        _uniforms.push_back(UniformValue::OfArray("u_joints", _jointRows));
    }

    // A negative determinant means the scale mirrors the object, which reverses the winding of its
    // triangles. The culled side must swap with it, and an inverted culling setting on top cancels
    // that swap.
    const bool mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
    DrawCall call;
    call.shader = _programs.Get(draw.surface, skinned);
    call.layout = gpu.layout;
    call.vertexBuffer = gpu.vertices;
    call.indexBuffer = gpu.indices;
    call.indexBuffer32 = gpu.indices32;
    call.firstIndex = draw.batch->firstIndex;
    call.indexCount = draw.batch->indexCount;
    call.uniforms = _uniforms;
    call.textures = _binding.textures;
    call.state.blend = draw.blend;
    call.state.depthTest = true;
    // Blended surfaces leave depth untouched so they do not hide other blended surfaces drawn
    // after them.
    call.state.depthWrite = draw.blend == BlendMode::Opaque;
    call.state.depthFunc = CompareFunc::LessEqual;
    call.state.cull = CullOf(draw.material, RenderSettings::InvertCulling() != mirrored);
    // An empty batch is neither sent nor counted in the statistics.
    if (call.indexCount == 0) {
        return;
    }
    _renderer.Draw(call);
    ++_stats.meshDraws;
}

}  // namespace engine
