/*
 * Draws a model into an image on the CPU with a depth buffer. FramedView takes the box from
 * ModelBounds and places the eye, and Render then transforms and lights the vertices, fills the
 * triangles, optionally draws outlines and scales the result down. Project maps a world point
 * through the same camera, so its pixel positions fit Render's finished picture. Nodes are drawn
 * in the order they have in the model, which matters for see-through materials.
 */
#include "tools/demo-content/Raster.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvella {
namespace {

struct ScreenVertex {
    glm::vec3 p;  // x, y in pixels, z in [0, 1]
    // 1/w changes linearly across the screen, which w itself does not. Render stores -1 here for a
    // vertex at or behind the eye's plane, as a mark to drop its triangles.
    float invW;
    float light;   // lighting factor (already divided by w for interpolation)
    glm::vec2 uv;  // divided by w
};

// Twice the signed area of the triangle a, b, c, and zero when c lies on the line ab. With y
// pointing down, (0,0), (0,1), (1,0) gives +1 and the reverse order -1.
float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return (c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x);
}

}  // namespace

// Measures in world space over the transformed vertices, so rotated parts get a tight box. The box
// starts inside out, and the first vertex sets both corners.
void ModelBounds(const Model& model, glm::vec3& mn, glm::vec3& mx) {
    mn = glm::vec3(std::numeric_limits<float>::max());
    mx = -mn;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        if (model.nodes[i].primitives.empty()) continue;
        const glm::mat4 w = model.WorldMatrix(static_cast<int>(i));
        for (const auto& prim : model.nodes[i].primitives)
            for (const auto& v : prim.mesh.vertices) {
                const glm::vec3 p = glm::vec3(w * glm::vec4(v.position, 1.0f));
                mn = glm::min(mn, p);
                mx = glm::max(mx, p);
            }
    }
    // Still inside out means that no vertex was found; a box at the origin keeps infinities out of
    // the callers' sums.
    if (mn.x > mx.x) mn = mx = glm::vec3(0.0f);
}

RenderView FramedView(const Model& model, int width, int height, float yawDeg, float pitchDeg) {
    glm::vec3 mn, mx;
    ModelBounds(model, mn, mx);
    RenderView v;
    v.width = width;
    v.height = height;
    v.target = (mn + mx) * 0.5f;
    // The radius is that of the sphere round the box, and the lower limit keeps eye and target
    // apart for an empty model. At radius / sin(half the field of view) that sphere just touches
    // the view's edge; 0.92 moves closer, since a model rarely fills its box's corners. Radius 1
    // at 30 degrees gives about 3.55.
    const float radius = std::max(glm::length(mx - mn) * 0.5f, 1e-3f);
    const float dist = radius / std::sin(glm::radians(v.fovDeg * 0.5f)) * 0.92f;
    const float yaw = glm::radians(yawDeg), pitch = glm::radians(pitchDeg);
    v.eye = v.target + dist * glm::vec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                        std::cos(yaw) * std::cos(pitch));
    return v;
}

// Returns pixels of the final image, before supersampling, with y pointing down; view.target lands
// in the middle. The near and far planes differ from Render's, but they affect only depth. The
// point must lie in front of the eye.
glm::vec2 Project(const RenderView& view, glm::vec3 world) {
    const glm::mat4 viewM = glm::lookAt(view.eye, view.target, glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::perspective(glm::radians(view.fovDeg),
                                            float(view.width) / float(view.height), 0.01f, 1000.0f);
    const glm::vec4 c = proj * viewM * glm::vec4(world, 1.0f);
    return glm::vec2((c.x / c.w * 0.5f + 0.5f) * view.width,
                     (1.0f - (c.y / c.w * 0.5f + 0.5f)) * view.height);
}

Image Render(const Model& model, const RenderView& view) {
    const int ss = std::max(1, view.supersample);
    const int W = view.width * ss, H = view.height * ss;
    Image img(W, H, view.background);
    std::vector<float> depth(size_t(W) * H, std::numeric_limits<float>::max());
    // The material seen at each pixel: where it changes, an ink drawing draws a line too.
    std::vector<int> part(size_t(W) * H, -1);
    const glm::mat4 viewM = glm::lookAt(view.eye, view.target, glm::vec3(0, 1, 0));
    glm::vec3 mn, mx;
    ModelBounds(model, mn, mx);
    // The distance to the box's centre plus its full diagonal lies beyond its farthest corner: 10
    // away with a diagonal of 4 gives 15. Tying the near plane to it keeps the depth range in
    // proportion for tiny and huge models.
    const float far = glm::length(view.eye - (mn + mx) * 0.5f) + glm::length(mx - mn) + 1.0f;
    const glm::mat4 proj =
        glm::perspective(glm::radians(view.fovDeg), float(W) / float(H), far * 0.001f, far);
    const glm::vec3 toLight = -glm::normalize(view.lightDir);

    for (size_t ni = 0; ni < model.nodes.size(); ++ni) {
        const Node& node = model.nodes[ni];
        if (node.primitives.empty()) continue;
        const glm::mat4 world = model.WorldMatrix(static_cast<int>(ni));
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling,
        // which many of the figures' parts use.
        const glm::mat3 normalM = glm::transpose(glm::inverse(glm::mat3(world)));
        for (const auto& prim : node.primitives) {
            const Material& mat = model.materials[prim.material];
            const Image* tex = mat.texture >= 0 ? &model.textures[mat.texture].image : nullptr;
            std::vector<ScreenVertex> sv(prim.mesh.vertices.size());
            for (size_t i = 0; i < sv.size(); ++i) {
                const Vertex& v = prim.mesh.vertices[i];
                const glm::vec4 wp = world * glm::vec4(v.position, 1.0f);
                const glm::vec3 n = glm::normalize(normalM * v.normal);
                const glm::vec3 toEye = glm::normalize(view.eye - glm::vec3(wp));
                const float diffuse = std::max(0.0f, glm::dot(n, toLight));
                // The rim term brightens surfaces seen edge-on by up to 0.15, so light can exceed
                // 1. Lighting is worked out per vertex and blended across the triangle.
                const float rim = std::pow(1.0f - std::max(0.0f, glm::dot(n, toEye)), 3.0f) * 0.15f;
                const float light = view.ambient + (1.0f - view.ambient) * diffuse + rim;
                const glm::vec4 clip = proj * viewM * wp;
                const float invW = 1.0f / clip.w;
                sv[i].p = glm::vec3((clip.x * invW * 0.5f + 0.5f) * W,
                                    (1.0f - (clip.y * invW * 0.5f + 0.5f)) * H,
                                    clip.z * invW * 0.5f + 0.5f);
                sv[i].invW = clip.w > 0 ? invW : -1.0f;
                sv[i].light = light * invW;
                sv[i].uv = v.uv * invW;
            }
            const auto& idx = prim.mesh.indices;
            for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                const ScreenVertex& a = sv[idx[t]];
                const ScreenVertex& b = sv[idx[t + 1]];
                const ScreenVertex& c = sv[idx[t + 2]];
                // There is no clipping: a triangle with even one vertex behind the eye is dropped
                // whole.
                if (a.invW <= 0 || b.invW <= 0 || c.invW <= 0) continue;
                const glm::vec2 pa(a.p), pb(b.p), pc(c.p);
                const float area = Edge(pa, pb, pc);
                // Front faces (counter-clockwise in the world) have a positive area on the y-down
                // screen.
                if (area <= 0.0f && !mat.doubleSided) continue;
                if (std::abs(area) < 1e-9f) continue;
                const int x0 =
                    std::max(0, static_cast<int>(std::floor(std::min({pa.x, pb.x, pc.x}))));
                const int x1 =
                    std::min(W - 1, static_cast<int>(std::ceil(std::max({pa.x, pb.x, pc.x}))));
                const int y0 =
                    std::max(0, static_cast<int>(std::floor(std::min({pa.y, pb.y, pc.y}))));
                const int y1 =
                    std::min(H - 1, static_cast<int>(std::ceil(std::max({pa.y, pb.y, pc.y}))));
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        const glm::vec2 p(x + 0.5f, y + 0.5f);
                        // Each weight belongs to the corner opposite its edge, and the three add
                        // up to 1. Dividing by the signed area makes them positive inside back
                        // faces of double-sided materials too.
                        float w0 = Edge(pb, pc, p) / area;
                        float w1 = Edge(pc, pa, p) / area;
                        float w2 = Edge(pa, pb, p) / area;
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        const float z = w0 * a.p.z + w1 * b.p.z + w2 * c.p.z;
                        float& d = depth[size_t(y) * W + x];
                        // On equal depth the surface drawn first stays. Depth is written for
                        // see-through surfaces as well, so whatever is drawn later behind them is
                        // hidden.
                        if (z >= d) continue;
                        d = z;
                        part[size_t(y) * W + x] = prim.material;
                        const float iw = w0 * a.invW + w1 * b.invW + w2 * c.invW;
                        // Light and uv were divided by w per vertex; dividing by the blended 1/w
                        // undoes that and gives perspective-correct values.
                        const float light = (w0 * a.light + w1 * b.light + w2 * c.light) / iw;
                        const glm::vec2 uv = (w0 * a.uv + w1 * b.uv + w2 * c.uv) / iw;
                        glm::vec4 base = mat.color;
                        if (tex) base *= tex->Sample(uv);
                        glm::vec3 col = glm::vec3(base) * light + mat.emissive;
                        // Straight-alpha "over": a see-through surface in front of the clear
                        // background keeps its own colour, only its coverage is partial.
                        const glm::vec4 dst = img.At(x, y);
                        const float al = glm::clamp(base.a, 0.0f, 1.0f);
                        const float outA = al + dst.a * (1 - al);
                        const glm::vec3 outc =
                            outA > 0 ? (col * al + glm::vec3(dst) * dst.a * (1 - al)) / outA
                                     : glm::vec3(0);
                        img.Set(x, y, glm::vec4(outc, outA));
                    }
            }
        }
    }

    if (view.outline) {
        // Darken pixels at depth discontinuities and at the silhouette.
        Image edged = img;
        // The width is given in final pixels, so it grows with supersampling, and it is at least
        // one sample.
        const int r = std::max(1, static_cast<int>(std::lround(ss * view.outlineWidth)));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float d = depth[size_t(y) * W + x];
                bool edge = false;
                for (int k = 0; k < 4 && !edge; ++k) {
                    const int nx = x + (k == 0 ? r : k == 1 ? -r : 0);
                    const int ny = y + (k == 2 ? r : k == 3 ? -r : 0);
                    if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                    const float e = depth[size_t(ny) * W + nx];
                    const bool inA = d < 1e30f, inB = e < 1e30f;
                    // Depth values crowd together near 1, so the tolerance shrinks with distance:
                    // 0.0024 at d = 0.9 but 0.0006 at 0.99. At a depth step only the nearer side
                    // is marked, whereas a change of material marks both sides.
                    if (inA && !inB)
                        edge = true;
                    else if (inA && inB && std::abs(e - d) > 0.02f * (1.0f - d) + 0.0004f)
                        edge = e > d;
                    else if (inA && inB && view.outlineInk &&
                             part[size_t(y) * W + x] != part[size_t(ny) * W + nx])
                        edge = true;  // eye patches, ears, legs: the parts a child colours in
                }
                if (edge) {
                    glm::vec4 c = img.At(x, y);
                    edged.Set(x, y,
                              view.outlineInk ? glm::vec4(0, 0, 0, 1)
                                              : glm::vec4(glm::vec3(c) * 0.35f, 1.0f));
                }
            }
        img = std::move(edged);
    }
    // Brings the enlarged picture back to the requested size.
    return ss > 1 ? img.Downsampled(ss) : img;
}

}  // namespace orvella
