// The login flow on the app's shell: the network services of NetServices, the controller's
// channel and flags, the menu (its named methods "InitData", "LoadedData", "SetVersionCode"),
// the content tables, the timers, the settings and app-update windows and the host bridge.
#pragma once

#include "src/net/Login.h"

namespace engine {
class SceneObject;
}

namespace orvella {

// The host as the app's singletons give it at the time of the call.
Login::Host MakeAppLoginHost();

// Puts the login component on the controller's object (once) and lets it take its host from
// the shell when it starts; the settings window's logout signs in again through it. Answers the
// component.
Login* AttachLogin(engine::SceneObject& gameManagerObject);

}  // namespace orvella
