/*
 * Answers the update's questions about the device: the engine supplies the platform name, and
 * AndroidManager is asked for both sizes at each call.
 */
#include "src/update/HostUpdateBridge.h"

#include "engine/core/Application.h"
#include "src/platform/AndroidManager.h"

namespace orvella {

bool HostUpdateBridge::IsAndroid() const {
    return engine::Application::PlatformName() == "Android";
}

int64_t HostUpdateBridge::GetAvailableSpace() {
    return AndroidManager::Instance().GetAvailableSpace();
}

double HostUpdateBridge::GetLocalResSize() { return AndroidManager::Instance().GetLocalResSize(); }

}  // namespace orvella
