// AndroidArCamera: the AR screens' camera on Android — the phone's back camera, whose grey frames
// the Java host streams (OrvellaHost.startCamera / stopCamera, frames through the JNI bridge's
// camera-frame sink), as engine::ar::HostCameraSource.
#pragma once

#include <memory>

#include "engine/ar/CameraSource.h"

namespace engine::jni {
class JniHostBridge;
}

namespace orvella {

std::unique_ptr<engine::ar::CameraSource> MakeAndroidArCamera(engine::jni::JniHostBridge& bridge);

// Makes it the AR screens' camera (ARTrackingManager::SetPlatformCameraMaker) while `bridge`
// lives; StopAndroidArCamera() takes it away again before the bridge goes.
void UseAndroidArCamera(engine::jni::JniHostBridge& bridge);
void StopAndroidArCamera();

}  // namespace orvella
