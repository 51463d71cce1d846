/*
 * Ties the unpacker and the resource updater to the engine through one phase hook, registered in
 * Awake and taken back in OnDestroy; the hook does nothing while the component is inactive.
 */
#include "src/update/UpdateDriver.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"

namespace orvella {

void UpdateDriver::Awake() {
    engine::Scene* scene = GetScene();
    _engine = scene != nullptr ? scene->GetEngine() : nullptr;
    if (_engine == nullptr) {
        engine::Log::Error("UPDATE: the update driver has no engine; no unpack is finished");
        return;
    }
    _hook = _engine->AddPhaseHook(engine::FramePhase::Input, [this] {
        if (!IsActiveAndEnabled()) {
            return;
        }
        const float delta = GetTime().DeltaTime();
        if (_unzip != nullptr) {
            _unzip->Update(delta);
        }
        if (_res != nullptr) {
            _res->Update(delta);
        }
    });
}

void UpdateDriver::OnDestroy() {
    if (_engine != nullptr) {
        // The hook's lambda holds this, so it has to go before the component does.
        _engine->RemovePhaseHook(_hook);
        _engine = nullptr;
    }
}

}  // namespace orvella
