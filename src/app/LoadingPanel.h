// LoadingPanel: the loading screen ("prefabs/LoadingPanel", shown by the controller on the high
// layer). It offers only quitting: its "back" button (hidden in remote-control mode) quits with
// the click sound, and while it exists the back key or the Home key quits.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace orvella {

class LoadingPanel : public engine::Component {
    ORVELLA_COMPONENT(LoadingPanel)

protected:
    void Start() override;
    void Update() override;
};

}  // namespace orvella
