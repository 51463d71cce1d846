// JniHostBridge: the host bridge of Android, calling the host app's Java classes through JNI.
//
// Engine → host: CallStatic looks up "class.method" in the method table given at construction
// (its JNI signature: arguments of String, boolean, int, long, float or double; a result of one
// of those or void) and calls the static method, converting the boxed arguments. Classes and
// method ids are resolved once, in the constructor: on Android only a thread that came from
// Java can find the app's classes, so a worker calling later must not look them up. A class
// that is missing (the classes of other channels) is logged once and its calls answer nothing.
// Permissions go to the host class's static hasPermission(String)Z / requestPermission(String)V.
//
// Host → engine: the native methods of the natives class (see Config):
//   sendMessage(String object, String method, String text)  -> the engine's host-message queue
//   permissionResult(String permission, boolean granted)   -> HasPermission answers it
//   cameraFrame(int width, int height, long timestampNs, byte[] luma) -> the camera-frame sink
// Share: the app's table carries the host's share method; it is an ordinary static call.
//
// Strings cross as UTF-16 (engine/jni/Utf16.h). Any thread may call: a worker is attached on
// first use and detached when it ends. A Java exception is logged and cleared; the call answers
// nothing. One bridge at a time owns the natives.
#pragma once

#include <jni.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/HostBridge.h"

namespace engine {
class HostMessageQueue;
}

namespace engine::jni {

struct JniMethod {
    std::string className;  // dotted, "cn.tarv.bridgeutils.Util"
    std::string method;
    std::string signature;  // "(Ljava/lang/String;)F"
};

// A grey camera image (the Y plane of the camera's frames), width * height bytes.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::int64_t timestampNs = 0;
    std::vector<std::uint8_t> luma;
};

class JniHostBridge final : public HostBridge {
public:
    struct Config {
        std::string hostClass = "cc.tarv.orvella.OrvellaHost";
        std::string nativesClass = "cc.tarv.orvella.OrvellaNative";
        // The app's class loader (a global reference the caller keeps for the bridge's life):
        // when set, classes are loaded through it, so the bridge may be made on a thread that
        // native code started (the engine's), whose FindClass sees only the system's classes.
        jobject classLoader = nullptr;
    };

    // Call on a thread that came from Java (its class loader finds the app's classes), or give
    // Config::classLoader.
    JniHostBridge(JavaVM* vm, std::vector<JniMethod> methods, HostMessageQueue& messages,
                  Config config);
    JniHostBridge(JavaVM* vm, std::vector<JniMethod> methods, HostMessageQueue& messages)
        : JniHostBridge(vm, std::move(methods), messages, Config{}) {}
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    HostValue CallStatic(const HostCall& call) override;
    bool HasPermission(const std::string& permission) override;
    void RequestPermission(const std::string& permission) override;

    // Called on the host's camera thread for every frame; the AR screens install it.
    using CameraFrameSink = std::function<void(const CameraFrame&)>;
    void SetCameraFrameSink(CameraFrameSink sink);

    // Whether the natives were registered (the natives class was found).
    bool NativesRegistered() const { return _nativesRegistered; }

    // The native methods' way back in; public for the JNI entry points only.
    void OnHostMessage(std::string objectName, std::string method, std::string text);
    void OnPermissionResult(const std::string& permission, bool granted);
    void OnCameraFrame(const CameraFrame& frame);

private:
    struct ResolvedMethod {
        jclass cls = nullptr;  // global reference, owned by _classes
        jmethodID id = nullptr;
        std::string signature;
    };
    jclass ResolveClass(JNIEnv* env, const std::string& dottedName);
    // A local reference to the class, or nullptr with the exception cleared.
    jclass FindAppClass(JNIEnv* env, const std::string& dottedName);
    HostValue Invoke(JNIEnv* env, const ResolvedMethod& method, const HostCall& call);
    void RegisterNatives(JNIEnv* env);

    JavaVM* _vm;
    HostMessageQueue& _messages;
    Config _config;
    std::map<std::string, jclass> _classes;          // dotted name -> global ref (nullptr: absent)
    std::map<std::string, ResolvedMethod> _methods;  // "class.method"
    jclass _nativesClass = nullptr;
    bool _nativesRegistered = false;

    std::mutex _mutex;  // the permission answers and the sink, written from host threads
    std::map<std::string, bool> _answers;
    CameraFrameSink _cameraSink;
};

}  // namespace engine::jni
