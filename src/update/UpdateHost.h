// What the resource update needs from the host device (the Android bridge on devices, the
// desktop or test backend elsewhere). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
    // Downloads and installs the app package; progress arrives as number texts.
    virtual void DownloadNewVersionApp(const std::string& url,
                                       std::function<void(const std::string& progress)> report) = 0;
};

}  // namespace orvella
