// ARScene: the base of scene behaviours that run AR by themselves (magic painting). initAR()
// starts tracking for the behaviour's AR entry, routes the found and lost events to the
// overridable found() and lost() — so the subclass's overrides receive them — and loads the
// entry's tables; the tracking is released when the behaviour is destroyed.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine::ar {
class ImageTargetNode;
}

namespace orvella {

struct ARInfo;

class ARScene : public engine::Component {
    ORVELLA_COMPONENT(ARScene)

public:
    virtual void found(const std::string& name, engine::ar::ImageTargetNode& target) {
        (void)name;
        (void)target;
    }
    virtual void lost(const std::string& name) { (void)name; }

protected:
    void initAR();
    void OnDestroy() override;

    std::shared_ptr<const ARInfo> _info;
};

}  // namespace orvella
