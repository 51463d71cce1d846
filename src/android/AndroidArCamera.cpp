#include "src/android/AndroidArCamera.h"

#include "engine/ar/host/HostCameraSource.h"
#include "engine/jni/JniHostBridge.h"
#include "src/ar/ARTrackingManager.h"
#include "src/platform/AndroidHostMethods.h"

namespace orvella {

std::unique_ptr<engine::ar::CameraSource> MakeAndroidArCamera(engine::jni::JniHostBridge& bridge) {
    engine::ar::HostCameraOptions options;
    options.hostClass = ORVELLA_HOST_CLASS;
    // The bridge calls its sink under its own lock, so once this setter returns with nullptr no
    // frame is being handed to the old sink.
    auto setSink = [&bridge](engine::ar::HostLumaSink sink) {
        if (!sink) {
            bridge.SetCameraFrameSink(nullptr);
            return;
        }
        bridge.SetCameraFrameSink([sink = std::move(sink)](const engine::jni::CameraFrame& frame) {
            sink({frame.width, frame.height, frame.timestampNs, frame.luma.data(),
                  frame.luma.size()});
        });
    };
    return std::make_unique<engine::ar::HostCameraSource>(bridge, std::move(setSink),
                                                          std::move(options));
}

void UseAndroidArCamera(engine::jni::JniHostBridge& bridge) {
    ARTrackingManager::SetPlatformCameraMaker(
        [&bridge](const std::vector<engine::ar::ImageTargetNode*>&) {
            return MakeAndroidArCamera(bridge);
        });
}

void StopAndroidArCamera() { ARTrackingManager::SetPlatformCameraMaker(nullptr); }

}  // namespace orvella
