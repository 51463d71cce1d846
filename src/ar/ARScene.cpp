/*
 * Connects a scene behaviour to the one tracking manager: initAR starts the session and registers
 * forwarding handlers, and OnDestroy ends that session.
 */
#include "src/ar/ARScene.h"

#include "engine/core/Ref.h"
#include "src/ar/ARTrackingManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentRecords.h"

namespace orvella {

void ARScene::initAR() {
    if (!_info) {
        return;
    }
    ARTrackingManager& tracking = ARTrackingManager::Instance();
    tracking.InitAR(_info->Name);
    // The manager keeps these handlers after initAR returns, so they hold a Ref and drop the event
    // once it resolves to null.
    engine::Ref<ARScene> self(this);
    tracking.AddARListener(
        [self](const std::string& name, engine::ar::ImageTargetNode& target) {
            if (ARScene* s = self.Get()) s->found(name, target);
        },
        [self](const std::string& name) {
            if (ARScene* s = self.Get()) s->lost(name);
        });
    ConfigManager::Instance().InitSingleARData(*_info, {});
}

void ARScene::OnDestroy() {
    if (ARTrackingManager::HasInstance()) ARTrackingManager::Instance().ReleaseAR();
}

}  // namespace orvella
