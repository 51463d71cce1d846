// Drives a WebRequest from the frame loop: one Update() per frame (transfers, progress, deferred
// sends); when the object goes, every file download stops as StopDownload does.
#pragma once

#include "engine/core/Component.h"

namespace orvella {

class WebRequest;

class WebRequestDriver : public engine::Component {
    ORVELLA_COMPONENT(WebRequestDriver)

public:
    explicit WebRequestDriver(WebRequest* web = nullptr) : _web(web) {}
    void Bind(WebRequest* web) { _web = web; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    WebRequest* _web = nullptr;  // owned by the app's service set, outlives the scene
};

}  // namespace orvella
