// The JNI plumbing every call into Java needs:
// - ThreadEnv(vm): this thread's JNIEnv, attaching a thread the VM does not know (an engine worker)
//   once; such a thread detaches itself when it exits, since a thread that ends attached keeps
//   its Java thread object alive and, on Android, aborts the process.
// - LocalFrame: a scope for local references, so a call made in a loop (or from a native thread
//   that never returns to Java, where nothing frees them) does not pile them up.
// - ClearJavaException: a Java exception thrown by the host is described, logged and cleared
//   instead of being left pending (the next JNI call would abort).
#pragma once

#include <jni.h>

#include <string_view>

namespace engine::jni {

// nullptr (logged) when the thread cannot be attached.
JNIEnv* ThreadEnv(JavaVM* vm);

class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity);
    ~LocalFrame();
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool Ok() const { return _ok; }

private:
    JNIEnv* _env;
    bool _ok;
};

// True when an exception was pending (it is now logged with `what` and cleared).
bool ClearJavaException(JNIEnv* env, std::string_view what);

}  // namespace engine::jni
