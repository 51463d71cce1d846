/*
 * Keeps one JNI bridge installed as the engine's current host bridge for as long as its owner
 * object lives. The app's table of host methods is converted to the bridge's own form and passed
 * in at construction, and the secret store is built on that same bridge. Separately, the Java VM
 * pointer saved when the library loads is kept for later callers.
 */
#include "src/android/AndroidBridge.h"

#include <atomic>

#include "engine/jni/HostSecretStore.h"
#include "src/platform/AndroidHostMethods.h"

namespace orvella {
namespace {

std::atomic<JavaVM*> gLoadedVm{nullptr};

std::vector<engine::jni::JniMethod> JniMethods() {
    std::vector<engine::jni::JniMethod> out;
    for (const AndroidHostMethod& m : AndroidHostMethods()) {
        out.push_back({m.className, m.method, m.signature});
    }
    return out;
}

}  // namespace

AndroidBridge::AndroidBridge(JavaVM* vm, engine::HostMessageQueue& messages, jobject classLoader)
    : _bridge(std::make_unique<engine::jni::JniHostBridge>(
          vm, JniMethods(), messages,
          engine::jni::JniHostBridge::Config{ORVELLA_HOST_CLASS, "cc.tarv.orvella.OrvellaNative",
                                             classLoader})) {
    engine::HostBridge::SetCurrent(_bridge.get());
    // Sent after SetCurrent, so the bridge is already the current one when the host learns that
    // the engine is ready.
    _bridge->CallStatic({ORVELLA_HOST_CLASS, "engineReady", {}});
}

AndroidBridge::~AndroidBridge() {
    // Clears the current bridge only while it is still this one, so another bridge installed since
    // then stays in place.
    if (&engine::HostBridge::Current() == _bridge.get()) {
        engine::HostBridge::SetCurrent(nullptr);
    }
}

std::unique_ptr<engine::SecretStore> AndroidBridge::MakeSecretStore() {
    return std::make_unique<engine::jni::HostSecretStore>(*_bridge, ORVELLA_HOST_CLASS);
}

JavaVM* LoadedJavaVm() { return gLoadedVm.load(); }

}  // namespace orvella

#ifdef __ANDROID__
// The VM is only handed to the library here; the bridge is made later, once the engine runs.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    orvella::gLoadedVm.store(vm);
    return JNI_VERSION_1_6;
}
#endif
