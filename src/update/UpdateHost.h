// What the resource update needs from the host device: the app answers it on its host bridge
// (HostUpdateBridge), tests with a double. Main thread only.
#pragma once

#include <cstdint>

namespace orvella {

class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    // Whether the space check applies (it runs on Android only).
    virtual bool IsAndroid() const = 0;
    // Free space in the local resource root, kilobytes (bytes / 1024 rounded toward zero).
    virtual int64_t GetAvailableSpace() = 0;
    // Size of the persistent data folder and its content, kilobytes.
    virtual double GetLocalResSize() = 0;
};

}  // namespace orvella
