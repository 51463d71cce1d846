#include "engine/jni/JniEnv.h"

#include "engine/core/Log.h"

namespace engine::jni {
namespace {

// Lives in each thread this module attached; detaches it when the thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};

}  // namespace

JNIEnv* ThreadEnv(JavaVM* vm) {
    if (vm == nullptr) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) {
        return env;
    }
    if (state != JNI_EDETACHED) {
        Log::Error("JNI: this thread has no usable environment ({})", state);
        return nullptr;
    }
    char threadName[] = "orvella-native";
    JavaVMAttachArgs args{JNI_VERSION_1_6, threadName, nullptr};
#ifdef __ANDROID__
    const jint attached = vm->AttachCurrentThread(&env, &args);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK) {
        Log::Error("JNI: could not attach a worker thread ({})", attached);
        return nullptr;
    }
    thread_local AttachedThread detachAtExit;
    detachAtExit.vm = vm;
    return env;
}

LocalFrame::LocalFrame(JNIEnv* env, jint capacity)
    : _env(env), _ok(env->PushLocalFrame(capacity) == JNI_OK) {
    if (!_ok) {
        ClearJavaException(env, "a local reference frame");
    }
}

LocalFrame::~LocalFrame() {
    if (_ok) {
        _env->PopLocalFrame(nullptr);
    }
}

bool ClearJavaException(JNIEnv* env, std::string_view what) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    // ExceptionDescribe prints the Java stack trace to the platform's error log (logcat on
    // Android), which names the host's failing line; ours records which call it was.
    env->ExceptionDescribe();
    env->ExceptionClear();
    Log::Error("JNI: the host threw during {}", what);
    return true;
}

}  // namespace engine::jni
