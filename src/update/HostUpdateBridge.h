// The resource update's view of the host device (UpdateHost) on the app's host bridge,
// AndroidManager: free space and folder size from the host; the space check runs on Android only.
#pragma once

#include "src/update/UpdateHost.h"

namespace orvella {

class HostUpdateBridge final : public UpdateHost {
public:
    bool IsAndroid() const override;
    int64_t GetAvailableSpace() override;
    double GetLocalResSize() override;
};

}  // namespace orvella
