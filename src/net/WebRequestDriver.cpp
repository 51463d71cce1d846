/*
 * Passes the component's frame and destroy callbacks on to the bound WebRequest, and does nothing
 * while none is bound.
 */
#include "src/net/WebRequestDriver.h"

#include "src/net/WebRequest.h"

namespace orvella {

void WebRequestDriver::Update() {
    if (_web != nullptr) {
        _web->Update();
    }
}

void WebRequestDriver::OnDestroy() {
    if (_web != nullptr) {
        _web->StopDownload();
    }
}

}  // namespace orvella
