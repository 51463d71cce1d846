/*
 * Passes the frame's time step to the unpacker first, then to the resource update, skipping a null
 * pointer.
 */
#include "src/update/UpdateDriver.h"

#include "engine/core/Time.h"
#include "src/update/ResUpdate.h"
#include "src/update/UnZip.h"

namespace orvella {

void UpdateDriver::Update() {
    float delta = GetTime().DeltaTime();
    if (_unzip != nullptr) {
        _unzip->Update(delta);
    }
    if (_res != nullptr) {
        _res->Update(delta);
    }
}

}  // namespace orvella
