// CPU cost per frame of animating a skinned character: an Animator sampling one rotation and
// one position curve on each of 64 bones, then the skin's joint matrices brought up to date.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"

namespace {

// Has to stay a multiple of 16 for the limbs below to be of equal length.
constexpr int BONES = 64;
constexpr int KEYS = 30;

void BM_AnimateSkinnedCharacter(benchmark::State& state) {
    engine::HeadlessHarness h;
    engine::SceneObject* root = h.CreateObject("character");
    // An idle name makes the state loop. A one-shot clip would end after 2 s, which is 120
    // iterations, and the rest would measure a stopped animator.
    auto clip = std::make_shared<engine::AnimationClip>("daiji");
    std::vector<engine::Ref<engine::SceneObject>> bones;
    // Four limbs of sixteen bones each.
    std::string path;
    engine::SceneObject* parent = root;
    for (int b = 0; b < BONES; ++b) {
        // Bones 0, 16, 32 and 48 start a new chain at the root; the others hang from the bone
        // before.
        if (b % 16 == 0) {
            parent = root;
            path.clear();
        }
        const std::string name = fmt::format("b{}", b);
        engine::SceneObject* bone = h.CreateObject(name, parent);
        bone->GetTransform().SetLocalPosition({0, 0.1f, 0});
        // Curves find their bone by the path below the animator's object, so bone 17 is b16/b17.
        path = path.empty() ? name : fmt::format("{}/{}", path, name);
        engine::AnimationCurve rot;
        rot.path = path;
        rot.target = engine::AnimTarget::Rotation;
        engine::AnimationCurve pos;
        pos.path = path;
        pos.target = engine::AnimTarget::Position;
        for (int k = 0; k < KEYS; ++k) {
            // Dividing by KEYS - 1 puts the last key at exactly 1, so the key times run from 0 to
            // 2 s.
            const float t = static_cast<float>(k) / (KEYS - 1);
            // Adding b shifts the phase, so the bones do not all hold the same rotation.
            const glm::quat q = glm::angleAxis(std::sin(t * 6.28f + b) * 0.5f, glm::vec3(1, 0, 0));
            rot.times.push_back(t * 2.0f);
            rot.values.emplace_back(q.x, q.y, q.z, q.w);
            pos.times.push_back(t * 2.0f);
            pos.values.emplace_back(0, 0.1f + 0.01f * std::sin(t * 6.28f), 0, 0);
        }
        clip->curves.push_back(std::move(rot));
        clip->curves.push_back(std::move(pos));
        bones.emplace_back(bone);
        parent = bone;
    }
    clip->RecalculateLength();
    auto* animator = root->AddComponent<engine::Animator>();
    animator->AddClip(clip);
    auto* skin = root->AddComponent<engine::SkinnedMeshRenderer>();
    skin->bones = bones;
    // One matrix per bone; identity will do, as only the cost is measured.
    skin->inverseBindMatrices.assign(BONES, glm::mat4(1.0f));

    for (auto _ : state) {
        animator->Advance(1.0f / 60.0f);
        skin->UpdateJointMatrices();
        // Keeps the compiler from dropping work whose result is not used.
        benchmark::DoNotOptimize(skin->JointMatrices().data());
    }
}
BENCHMARK(BM_AnimateSkinnedCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
