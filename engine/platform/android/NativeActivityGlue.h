// NativeActivityGlue: the Android-only edge of the platform (built by the NDK only). It takes
// NativeActivity's callbacks on the activity's thread and turns them into ActivityEvents; starts
// the engine's thread, which runs the app's main; and gives that main what only the device has:
// the input queue read into AndroidInputTranslator, the APK's assets, the soft keyboard, the
// screen's keep-awake flag and finishing the activity.
//
// The app's library defines ANativeActivity_onCreate and calls StartNativeActivity with its
// main; everything else (lifecycle, input translation, surfaces, the frame loop) is portable
// code tested off the device.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <jni.h>

#include "engine/platform/android/ActivityEventChannel.h"
#include "engine/platform/android/AndroidInput.h"
#include "engine/platform/android/AssetMirror.h"

struct ANativeActivity;

namespace engine::android {

// What the app's main gets, on the engine's thread (attached to the VM).
struct NativeActivityContext {
    JavaVM* vm = nullptr;
    // The activity's class loader (a global reference, valid for the run): a thread made in
    // native code finds only the system's classes with FindClass.
    jobject classLoader = nullptr;
    std::string internalDataPath;
    // "<versionName>/<versionCode>/<lastUpdateTime>", the build the APK holds.
    std::string buildStamp;
    ActivityEventChannel* events = nullptr;
    AssetSource* assets = nullptr;

    // Reads the input queue the platform attached (AndroidPlatform::Hooks).
    std::function<void(void* queue)> attachInput;
    std::function<void(void* queue)> detachInput;
    std::function<void(AndroidInputTranslator&)> pumpInput;
    std::function<void(bool shown)> showSoftKeyboard;
    std::function<void(bool on)> keepScreenOn;
    // Ends the activity (the app quit by itself).
    std::function<void()> finish;
};

using NativeMain = std::function<void(NativeActivityContext&)>;

// Call from ANativeActivity_onCreate.
void StartNativeActivity(ANativeActivity* activity, NativeMain main);

}  // namespace engine::android
