// Drives a WebRequest from the frame loop: once per frame at the input phase, where every result
// from outside the frame arrives (worker results, bundles, host messages), it collects finished
// transfers and runs their callbacks, reports download progress and sends deferred requests. So
// a reply reaches its caller before any component's Update of that frame, whatever the order in
// which components joined. When the object goes, every file download stops as StopDownload does.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace orvella {

class WebRequest;

class WebRequestDriver : public engine::Component {
    ORVELLA_COMPONENT(WebRequestDriver)

public:
    explicit WebRequestDriver(WebRequest* web = nullptr) : _web(web) {}
    void Bind(WebRequest* web) { _web = web; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    WebRequest* _web = nullptr;  // owned by the app's service set, outlives the scene
    engine::Engine* _engine = nullptr;
    engine::Engine::HookId _hook = 0;
};

}  // namespace orvella
