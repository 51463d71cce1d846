/*
 * InitSDK passes the start-up step straight to AndroidManager and keeps no state.
 */
#include "src/platform/InitAndroidSDK.h"

#include "src/platform/AndroidManager.h"

namespace orvella {

void InitAndroidSDK::InitSDK() { AndroidManager::Instance().RequestUserPermission(); }

}  // namespace orvella
