/*
 * Generates the contents of the 3D test scenes in code, so that pixel probes can rely on known
 * sizes and colours. Pictures come from a colour function called for each pixel, and objects are
 * created in the caller's scene and handed back as plain pointers. AddTail makes the bone chain
 * and the tube with the same bone count and segment length; joint numbers in the mesh are
 * therefore positions in the bone list, and both must change together.
 */
#include "Scene3dKit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/MeshRenderer.h"

namespace engine::testing {

TexturePtr MakeTexture(int width, int height,
                       const std::function<glm::u8vec4(int x, int y)>& colour) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const glm::u8vec4 c = colour(x, y);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return std::make_shared<Texture>(width, height, PixelFormat::Rgba8, std::move(pixels));
}

TexturePtr MakeChecker(int size, int cells, glm::u8vec4 a, glm::u8vec4 b) {
    // std::max keeps a cell at one pixel or more, as asking for more cells than pixels would
    // otherwise lead to a division by zero below. `cells` itself must not be 0. With size 256 and
    // 8 cells, a cell is 32 pixels.
    const int cell = std::max(1, size / cells);
    return MakeTexture(size, size,
                       [=](int x, int y) { return ((x / cell + y / cell) % 2) ? a : b; });
}

MaterialPtr MakeSkyMaterial() {
    auto sky = std::make_shared<Material>(std::string(SHADER_SKYBOX));
    sky->SetTexture("_Tex", MakeTexture(256, 128, [](int, int y) {
                        const float up = 1.0f - (y + 0.5f) / 64.0f;  // 1 at the top, 0 at horizon
                        if (up < 0.0f) {
                            return glm::u8vec4(40, 90, 40, 255);
                        }
                        const glm::vec3 top(20, 40, 120), horizon(240, 170, 110);
                        // The blend reaches the top colour at up = 0.25, so the warm band fills
                        // only the lowest quarter of the upper half, rows 48 to 63.
                        const glm::vec3 c = glm::mix(horizon, top, std::min(1.0f, up * 4.0f));
                        return glm::u8vec4(glm::u8vec3(c), 255);
                    }));
    sky->SetColor("_Tint", glm::vec4(0.5f));
    return sky;
}

Camera* AddCamera(Scene& scene, const glm::vec3& position, const glm::vec3& lookAt) {
    SceneObject* object = scene.CreateObject("Camera");
    object->SetTag(Camera::MAIN_CAMERA_TAG);
    Transform& t = object->GetTransform();
    t.SetPosition(position);
    // The two points must differ, since a zero vector has no direction. From (0, 0, -5) towards
    // the origin, f is (0, 0, 1), which gives yaw 0 and pitch 0.
    const glm::vec3 f = glm::normalize(lookAt - position);
    // Yaw about Y, then pitch about X (left-handed: +Z forward, positive pitch looks down).
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    // Rounding can leave f.y slightly outside -1 to 1, where asin returns NaN.
    const float pitch = glm::degrees(-std::asin(std::clamp(f.y, -1.0f, 1.0f)));
    t.SetEulerAngles({pitch, yaw, 0.0f});
    return object->AddComponent<Camera>();
}

glm::vec3 Tail::Tip() const {
    return bones.back()->GetTransform().TransformPoint(glm::vec3(0.0f, segment, 0.0f));
}

void Tail::Bend(float degrees) {
    // The root bone keeps its angle. Each later bone turns relative to its parent, so the turns
    // add up: 100 bones at 1.2° leave the last one 99 × 1.2 = 118.8° from the root. A second call
    // replaces the angles instead of adding to them.
    for (size_t i = 1; i < bones.size(); ++i) {
        bones[i]->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
    }
}

MeshPtr MakeTailMesh(int bones, float segment, float radius, int rings, int sides) {
    auto mesh = std::make_shared<Mesh>("tail");
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    const float height = bones * segment;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings;
        const float y = v * height;
        // Weight between the bone this point lies in and the next one, centred on joints.
        const float along = std::clamp(y / segment - 0.5f, 0.0f, bones - 1.0f);
        // At the joint between bones 0 and 1, y = segment, `along` is 0.5 and each bone gets half
        // the weight. Near the tip `along` stops at bones - 1, so j0 and j1 are both the last bone
        // and w1 is 0.
        const int j0 = std::min(static_cast<int>(along), bones - 1);
        const int j1 = std::min(j0 + 1, bones - 1);
        const float w1 = along - j0;
        const float taper = radius * (1.0f - 0.6f * v);
        // The first and last point of a ring share a place but not a u coordinate (0 and 1), so
        // the texture closes without running backwards. That makes sides + 1 vertices per ring.
        for (int s = 0; s <= sides; ++s) {
            const float a = glm::two_pi<float>() * s / sides;
            const glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
            positions.push_back(glm::vec3(0.0f, y, 0.0f) + n * taper);
            normals.push_back(n);
            uvs.emplace_back(static_cast<float>(s) / sides, v);
            joints.emplace_back(j0, j1, 0, 0);
            weights.emplace_back(1.0f - w1, w1, 0.0f, 0.0f);
        }
    }
    std::vector<uint32_t> indices;
    const int row = sides + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            // Counter-clockwise seen from outside (front faces, see Camera.h conventions).
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    }
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUv0(std::move(uvs));
    mesh->SetSkin(std::move(joints), std::move(weights));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

Tail AddTail(Scene& scene, const glm::vec3& position, int bones, float segment, float radius,
             int rings, int sides, MaterialPtr material) {
    Tail tail;
    tail.segment = segment;
    tail.object = scene.CreateObject("Tail");
    tail.object->GetTransform().SetPosition(position);
    SceneObject* parent = tail.object;
    std::vector<glm::mat4> inverseBind;
    for (int i = 0; i < bones; ++i) {
        SceneObject* bone = scene.CreateObject("bone" + std::to_string(i), parent);
        bone->GetTransform().SetLocalPosition({0.0f, i == 0 ? 0.0f : segment, 0.0f});
        tail.bones.push_back(bone);
        // Takes the mesh from the tail's space into the bone's space at rest: bone 3 rests 3 ×
        // segment up, so its matrix moves down by as much. Bone offsets and these matrices have to
        // agree, or the unbent tail would already be distorted.
        inverseBind.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -segment * i, 0.0f)));
        parent = bone;
    }
    tail.renderer = tail.object->AddComponent<SkinnedMeshRenderer>();
    tail.renderer->mesh = MakeTailMesh(bones, segment, radius, rings, sides);
    for (SceneObject* bone : tail.bones) {
        tail.renderer->bones.push_back(bone->GetRef());
    }
    tail.renderer->inverseBindMatrices = std::move(inverseBind);
    tail.renderer->rootBone = tail.bones.front()->GetRef();
    tail.renderer->SetSharedMaterial(std::move(material));
    return tail;
}

ParticleSystem* AddSparks(Scene& scene, const glm::vec3& position) {
    SceneObject* object = scene.CreateObject("Sparks");
    object->GetTransform().SetPosition(position);
    object->GetTransform().SetEulerAngles({-90.0f, 0.0f, 0.0f});  // the cone opens upwards
    auto* sparks = object->AddComponent<ParticleSystem>();
    sparks->bAdditive = true;
    sparks->rateOverTime = 60.0f;
    sparks->startLifetime = 1.5f;
    sparks->startSpeed = 1.2f;
    sparks->startSize = 0.25f;
    sparks->startColor = glm::vec4(1.0f, 0.6f, 0.2f, 1.0f);
    sparks->colorOverLifetimeEnd = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    sparks->sizeOverLifetimeEnd = 0.3f;
    sparks->shapeAngle = 20.0f;
    sparks->shapeRadius = 0.1f;
    auto material = std::make_shared<Material>(std::string(SHADER_PARTICLE));
    sparks->SetSharedMaterial(material);
    return sparks;
}

}  // namespace engine::testing
