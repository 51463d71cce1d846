/*
 * Ties the request pump to an input-phase hook that Awake takes from the engine and OnDestroy
 * gives back, because the hook captures this and must not be called after the component is gone.
 */
#include "src/net/WebRequestDriver.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "src/net/WebRequest.h"

namespace orvella {

void WebRequestDriver::Awake() {
    engine::Scene* scene = GetScene();
    _engine = scene != nullptr ? scene->GetEngine() : nullptr;
    if (_engine == nullptr) {
        engine::Log::Error("NET: the request driver has no engine; no reply is delivered");
        return;
    }
    _hook = _engine->AddPhaseHook(engine::FramePhase::Input, [this] {
        if (_web != nullptr && IsActiveAndEnabled()) {
            _web->Update();
        }
    });
}

void WebRequestDriver::OnDestroy() {
    // A null engine means that Awake registered no hook.
    if (_engine != nullptr) {
        _engine->RemovePhaseHook(_hook);
        _engine = nullptr;
    }
    if (_web != nullptr) {
        _web->StopDownload();
    }
}

}  // namespace orvella
