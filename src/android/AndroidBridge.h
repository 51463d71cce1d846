// The app's host bridge on Android: the JNI backend with the app's table of host methods, set as
// the bridge in use while it lives. Made once the engine runs (it needs the engine's host-message
// queue), on a thread that came from Java; it then tells the host (OrvellaHost.engineReady) so
// that an intent that came before the engine reaches it now.
#pragma once

#include <jni.h>

#include <memory>

#include "engine/jni/JniHostBridge.h"
#include "engine/storage/SecretStore.h"

namespace engine {
class HostMessageQueue;
}

namespace orvella {

class AndroidBridge {
public:
    // `classLoader`: the activity's (a global reference kept for the bridge's life), needed when
    // this thread was started in native code; nullptr on a thread that came from Java.
    AndroidBridge(JavaVM* vm, engine::HostMessageQueue& messages, jobject classLoader = nullptr);
    // Restores the desktop bridge as the one in use.
    ~AndroidBridge();
    AndroidBridge(const AndroidBridge&) = delete;
    AndroidBridge& operator=(const AndroidBridge&) = delete;

    engine::jni::JniHostBridge& Bridge() { return *_bridge; }
    // The login secret's store: the host's, under an Android keystore key.
    std::unique_ptr<engine::SecretStore> MakeSecretStore();

private:
    std::unique_ptr<engine::jni::JniHostBridge> _bridge;
};

// The Java VM the library was loaded into (JNI_OnLoad, Android only); nullptr elsewhere.
JavaVM* LoadedJavaVm();

}  // namespace orvella
