// Drives the unpacking worker's result and the resource update's short delays from the frame
// loop: once per frame at the input phase with the frame's time step, where worker results are
// handed to the main thread (as the bundle loader's and the HTTP client's are), so an unpack's
// completion runs before any component's Update of that frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace orvella {

class ResUpdate;
class UnZip;

class UpdateDriver : public engine::Component {
    ORVELLA_COMPONENT(UpdateDriver)

public:
    UpdateDriver(UnZip* unzip = nullptr, ResUpdate* res = nullptr) : _unzip(unzip), _res(res) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    UnZip* _unzip = nullptr;  // owned by the app's service set, outlive the scene
    ResUpdate* _res = nullptr;
    engine::Engine* _engine = nullptr;
    engine::Engine::HookId _hook = 0;
};

}  // namespace orvella
