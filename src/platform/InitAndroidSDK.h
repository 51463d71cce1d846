// InitAndroidSDK: the host-side start-up. InitSDK() is called by the controller at start-up when
// running on Android and asks for the start permissions (AndroidManager::RequestUserPermission).
//
// A scene-object single instance kept for the whole run (PersistentSingleton).
#pragma once

#include "src/app/PersistentSingleton.h"

namespace orvella {

class InitAndroidSDK : public PersistentSingleton<InitAndroidSDK> {
    ORVELLA_COMPONENT(InitAndroidSDK)

public:
    void InitSDK();
};

}  // namespace orvella
