// Drives the unpacking worker's polled result and the resource update's short delays from the
// frame loop, once per frame with the frame's time step.
#pragma once

#include "engine/core/Component.h"

namespace orvella {

class ResUpdate;
class UnZip;

class UpdateDriver : public engine::Component {
    ORVELLA_COMPONENT(UpdateDriver)

public:
    UpdateDriver(UnZip* unzip = nullptr, ResUpdate* res = nullptr) : _unzip(unzip), _res(res) {}

protected:
    void Update() override;

private:
    UnZip* _unzip = nullptr;  // owned by the app's service set, outlive the scene
    ResUpdate* _res = nullptr;
};

}  // namespace orvella
