// Models arrive in downloaded bundles: any bytes must parse, build into objects and run a few
// frames of animation and skinning without a crash, a hang or a read outside the data. The
// collider and rigid-body types are registered so that node extras exercise their readers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/anim/Animator.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/gltf/GltfImport.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/scene3d/Scene3dRegistration.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Log::SetConsoleEnabled(false);
        engine::RegisterScene3dComponentsOnce();
        engine::RegisterPhysicsComponentsOnce();
        return true;
    }();
    (void)ready;
    engine::GltfParseResult parsed = engine::ParseGlb(std::span<const std::uint8_t>(data, size));
    if (!parsed) {
        return 0;
    }
    auto tree = engine::BuildGltfHierarchy(*parsed.model, "fuzz");
    if (auto* animator = engine::Animator::FindInHierarchy(*tree)) {
        for (const engine::AnimatorState& s : animator->States()) {
            animator->Play(s.name);
            animator->Advance(0.3f);
        }
    }
    for (auto* r : tree->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        r->UpdateJointMatrices();
        (void)r->WorldBounds();
    }
    return 0;
}
