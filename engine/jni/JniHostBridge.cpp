/*
 * Carries calls both ways between the engine and the host's Java classes. The constructor turns
 * the method table into class references and method ids, then registers the native methods and
 * publishes this bridge in gNativesOwner. CallStatic finds an entry by "class.method", opens a
 * local reference frame and lets Invoke convert arguments and result by the entry's signature.
 * Calls from Java find the bridge through gNativesOwner and end in the On... methods. The tables
 * are filled during construction and only read by later calls, so they need no lock; _mutex guards
 * the permission answers and the camera sink.
 */
#include "engine/jni/JniHostBridge.h"

#include <atomic>
#include <cmath>
#include <optional>

#include "engine/core/Assert.h"
#include "engine/core/HostMessages.h"
#include "engine/core/Log.h"
#include "engine/jni/JniEnv.h"
#include "engine/jni/Utf16.h"

namespace engine::jni {
namespace {

// ParseSignature compares against this text and steps over its 18 characters, so String is the one
// object type it accepts.
constexpr const char* STRING_TYPE = "Ljava/lang/String;";

// The bridge the native methods reach; one at a time.
std::atomic<JniHostBridge*> gNativesOwner{nullptr};

// FindClass wants slashes where loadClass wants dots: "java.util.List" becomes "java/util/List".
std::string Slashed(std::string dotted) {
    for (char& c : dotted) {
        if (c == '.') c = '/';
    }
    return dotted;
}

// The argument type codes of a signature ('L' for String) and its result code, or nothing for
// a signature this bridge does not convert.
struct Signature {
    // One code per Java parameter, in order, so its size is the argument count Invoke demands.
    std::vector<char> args;
    char result = 'V';
};

// Walks the text once with i as the cursor. "(Ljava/lang/String;I)Z" reads 'L' at 1, 'I' at 19,
// meets ')' at 20 and takes 'Z' as the result, giving args {L, I}. Arrays, other object types, a
// missing ')' and trailing characters all give nothing.
std::optional<Signature> ParseSignature(const std::string& text) {
    if (text.empty() || text[0] != '(') return std::nullopt;
    Signature out;
    std::size_t i = 1;
    // Reads one type at i and moves past it; on failure i stays where it was and the whole parse
    // is given up.
    auto readType = [&](char& code) {
        if (i >= text.size()) return false;
        const char c = text[i];
        if (c == 'L') {
            if (text.compare(i, std::char_traits<char>::length(STRING_TYPE), STRING_TYPE) != 0) {
                return false;
            }
            i += std::char_traits<char>::length(STRING_TYPE);
        } else if (c == 'Z' || c == 'I' || c == 'J' || c == 'F' || c == 'D' || c == 'V') {
            ++i;
        } else {
            return false;
        }
        code = c;
        return true;
    };
    while (i < text.size() && text[i] != ')') {
        char code = 0;
        // void is a valid code only for the result, so "(V)V" is refused here.
        if (!readType(code) || code == 'V') return std::nullopt;
        out.args.push_back(code);
    }
    if (i >= text.size()) return std::nullopt;
    ++i;
    // The cursor must land exactly on the end, which refuses text such as "()VI".
    if (!readType(out.result) || i != text.size()) return std::nullopt;
    return out;
}

// The length is passed along, so a NUL inside the text does not cut it short. The result is a
// local reference, which in Invoke belongs to the frame CallStatic opened.
jstring NewJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                          static_cast<jsize>(utf16.size()));
}

// Null and empty both read as "", so a caller that must tell them apart tests for null first, as
// Invoke does.
std::string ReadJavaString(JNIEnv* env, jstring text) {
    if (text == nullptr) return {};
    // GetStringChars does not promise a terminating NUL, so the length has to come from here.
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (chars == nullptr) {
        ClearJavaException(env, "reading a string");
        return {};
    }
    std::string out =
        Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
    env->ReleaseStringChars(text, chars);
    return out;
}

// --- The native methods the host calls -------------------------------------------------------

void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
    // With no owner the message is dropped. The Java strings are copied into engine strings before
    // the call, so nothing keeps a JNI reference.
    if (JniHostBridge* bridge = gNativesOwner.load()) {
        bridge->OnHostMessage(ReadJavaString(env, object), ReadJavaString(env, method),
                              ReadJavaString(env, text));
    }
}

void JNICALL NativePermissionResult(JNIEnv* env, jclass, jstring permission, jboolean granted) {
    if (JniHostBridge* bridge = gNativesOwner.load()) {
        bridge->OnPermissionResult(ReadJavaString(env, permission), granted == JNI_TRUE);
    }
}

void JNICALL NativeCameraFrame(JNIEnv* env, jclass, jint width, jint height, jlong timestampNs,
                               jbyteArray luma) {
    JniHostBridge* bridge = gNativesOwner.load();
    if (bridge == nullptr || luma == nullptr || width <= 0 || height <= 0) return;
    const jsize length = env->GetArrayLength(luma);
    // A frame whose buffer is shorter than it claims is dropped rather than read past its end.
    if (static_cast<std::int64_t>(width) * height > length) {
        Log::Warn("JNI: camera frame {}x{} with {} bytes dropped", width, height, length);
        return;
    }
    // The frame lives only until this function returns; a sink that needs the pixels later must
    // copy them.
    CameraFrame frame{width, height, timestampNs,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    // The int product cannot overflow here: the 64-bit check above has shown that it is at most
    // the array's length, itself a jsize.
    env->GetByteArrayRegion(luma, 0, width * height, reinterpret_cast<jbyte*>(frame.luma.data()));
    if (ClearJavaException(env, "reading a camera frame")) return;
    bridge->OnCameraFrame(frame);
}

}  // namespace

// Resolves what it can and skips the rest, so one bad entry does not cost the others. Without an
// environment the table stays empty, no natives are registered, and every CallStatic answers
// nothing.
JniHostBridge::JniHostBridge(JavaVM* vm, std::vector<JniMethod> methods, HostMessageQueue& messages,
                             Config config)
    : _vm(vm), _messages(messages), _config(std::move(config)) {
    ORVELLA_ASSERT(vm != nullptr, "JniHostBridge needs the Java VM");
    JNIEnv* env = ThreadEnv(_vm);
    if (env == nullptr) return;
    // The permission calls go through the same table as any other call, so they need entries of
    // their own. Being added last, they replace a caller's entry for the same class and method.
    methods.push_back({_config.hostClass, "hasPermission", "(Ljava/lang/String;)Z"});
    methods.push_back({_config.hostClass, "requestPermission", "(Ljava/lang/String;)V"});
    for (const JniMethod& m : methods) {
        jclass cls = ResolveClass(env, m.className);
        if (cls == nullptr) continue;
        // Invoke asserts that a stored signature parses, so an entry that fails here must not
        // reach _methods.
        if (!ParseSignature(m.signature)) {
            Log::Error("JNI: {}.{} has a signature this bridge cannot call: {}", m.className,
                       m.method, m.signature);
            continue;
        }
        jmethodID id = env->GetStaticMethodID(cls, m.method.c_str(), m.signature.c_str());
        if (id == nullptr) {
            // A failed lookup leaves a Java exception pending, which must be cleared before the
            // loop makes its next JNI call.
            ClearJavaException(env, "looking up " + m.className + "." + m.method);
            Log::Warn("JNI: the host has no static {}.{}{}", m.className, m.method, m.signature);
            continue;
        }
        // The key leaves out the signature, so two overloads of one method share a slot and the
        // later one wins.
        _methods[m.className + "." + m.method] = ResolvedMethod{cls, id, m.signature};
    }
    RegisterNatives(env);
}

JniHostBridge::~JniHostBridge() {
    JniHostBridge* self = this;
    // Gives up ownership only if this bridge still holds it; a later bridge that took over stays
    // in place. A failed exchange writes the current owner into self, hence the local copy of
    // this.
    gNativesOwner.compare_exchange_strong(self, nullptr);
    JNIEnv* env = ThreadEnv(_vm);
    if (env == nullptr) return;
    if (_nativesRegistered) {
        env->UnregisterNatives(_nativesClass);
    }
    for (auto& [name, cls] : _classes) {
        if (cls != nullptr) env->DeleteGlobalRef(cls);
    }
    if (_nativesClass != nullptr) env->DeleteGlobalRef(_nativesClass);
}

// Remembers failures too: an absent class is stored as nullptr, so several methods of one class
// cause a single search and a single log line.
jclass JniHostBridge::ResolveClass(JNIEnv* env, const std::string& dottedName) {
    if (const auto it = _classes.find(dottedName); it != _classes.end()) return it->second;
    LocalFrame frame(env, 4);
    jclass global = nullptr;
    if (frame.Ok()) {
        jclass local = FindAppClass(env, dottedName);
        if (local == nullptr) {
            // Expected for the classes of the other channels: say it once.
            Log::Info("JNI: host class {} is not in this app; its calls answer nothing",
                      dottedName);
        } else {
            // The local reference dies with the frame at the end of this function; the global one
            // can be used from any thread until the destructor deletes it.
            global = static_cast<jclass>(env->NewGlobalRef(local));
        }
    }
    _classes[dottedName] = global;
    return global;
}

// Leaves local references behind, so callers open a LocalFrame around it. Without a configured
// loader it relies on FindClass, whose view of the classes depends on the calling thread.
jclass JniHostBridge::FindAppClass(JNIEnv* env, const std::string& dottedName) {
    if (_config.classLoader == nullptr) {
        jclass found = env->FindClass(Slashed(dottedName).c_str());
        if (found == nullptr) env->ExceptionClear();
        return found;
    }
    jclass loaderClass = env->GetObjectClass(_config.classLoader);
    jmethodID loadClass =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->DeleteLocalRef(loaderClass);
    jstring name = env->NewStringUTF(dottedName.c_str());  // class names are ASCII
    jobject found = loadClass != nullptr && name != nullptr
                        ? env->CallObjectMethod(_config.classLoader, loadClass, name)
                        : nullptr;
    if (name != nullptr) env->DeleteLocalRef(name);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();  // ClassNotFoundException: a class of another channel
        return nullptr;
    }
    return static_cast<jclass>(found);
}

// Failure leaves _nativesRegistered false while calls from engine to host still work.
void JniHostBridge::RegisterNatives(JNIEnv* env) {
    LocalFrame frame(env, 4);
    if (!frame.Ok()) return;
    jclass local = FindAppClass(env, _config.nativesClass);
    if (local == nullptr) {
        Log::Error("JNI: the natives class {} is not in this app", _config.nativesClass);
        return;
    }
    _nativesClass = static_cast<jclass>(env->NewGlobalRef(local));
    // Some jni.h versions declare these JNINativeMethod fields as char* without const, which a
    // string literal cannot convert to, so the texts are held in arrays.
    char sendName[] = "sendMessage";
    char sendSig[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    char permName[] = "permissionResult";
    char permSig[] = "(Ljava/lang/String;Z)V";
    char frameName[] = "cameraFrame";
    // Two ints, a long and a byte array, matching NativeCameraFrame's parameters after env and
    // jclass; a change to one needs the same change to the other.
    char frameSig[] = "(IIJ[B)V";
    const JNINativeMethod natives[] = {
        {sendName, sendSig, reinterpret_cast<void*>(&NativeSendMessage)},
        {permName, permSig, reinterpret_cast<void*>(&NativePermissionResult)},
        {frameName, frameSig, reinterpret_cast<void*>(&NativeCameraFrame)},
    };
    if (env->RegisterNatives(_nativesClass, natives, 3) != JNI_OK) {
        ClearJavaException(env, "registering the native methods");
        return;
    }
    _nativesRegistered = true;
    // Published only after registration succeeded, so a failed bridge does not displace a working
    // one.
    JniHostBridge* previous = gNativesOwner.exchange(this);
    if (previous != nullptr) {
        Log::Warn("JNI: a second host bridge took over the native methods");
    }
}

HostValue JniHostBridge::CallStatic(const HostCall& call) {
    // An unknown method returns before ThreadEnv, so it does not attach the calling thread.
    const auto it = _methods.find(call.className + "." + call.method);
    if (it == _methods.end()) {
        Log::Debug("JNI: no host method for {}", DescribeHostCall(call));
        return {};
    }
    JNIEnv* env = ThreadEnv(_vm);
    if (env == nullptr) return {};
    // Every reference made for the call (argument strings, the result) dies with this frame.
    LocalFrame frame(env, static_cast<jint>(call.args.size()) + 4);
    if (!frame.Ok()) return {};
    return Invoke(env, it->second, call);
}

// Runs inside CallStatic's frame and returns only engine values, since every local reference is
// gone once that frame closes.
HostValue JniHostBridge::Invoke(JNIEnv* env, const ResolvedMethod& method, const HostCall& call) {
    const std::optional<Signature> signature = ParseSignature(method.signature);
    ORVELLA_ASSERT(signature.has_value(), "signatures are checked when resolved");
    // The call functions below read as many jvalues as the signature has parameters and are given
    // no count, so a short array would be read past its end.
    if (signature->args.size() != call.args.size()) {
        Log::Error("JNI: {} has {} arguments, the host method takes {}", DescribeHostCall(call),
                   call.args.size(), signature->args.size());
        return {};
    }
    std::vector<jvalue> args(call.args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const HostValue& value = call.args[i];
        // Needs no default: ParseSignature lets no other code into args.
        switch (signature->args[i]) {
            case 'L':
                args[i].l = NewJavaString(env, HostValueText(value));
                if (args[i].l == nullptr) {
                    ClearJavaException(env, "making an argument of " + DescribeHostCall(call));
                    return {};
                }
                break;
            case 'Z':
                // Any number but zero is true, so 2 and -1 both become JNI_TRUE.
                args[i].z = HostValueNumber(value) != 0.0 ? JNI_TRUE : JNI_FALSE;
                break;
            case 'I':
                // Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3 and
                // -2.5 becomes -3.
                args[i].i = static_cast<jint>(std::llround(HostValueNumber(value)));
                break;
            case 'J':
                // A 64-bit integer is passed on untouched, because a double is exact only up to
                // 2^53: 9007199254740993 would turn into 9007199254740992.
                args[i].j = std::holds_alternative<std::int64_t>(value)
                                ? std::get<std::int64_t>(value)
                                : static_cast<jlong>(std::llround(HostValueNumber(value)));
                break;
            case 'F':
                args[i].f = static_cast<jfloat>(HostValueNumber(value));
                break;
            case 'D':
                args[i].d = HostValueNumber(value);
                break;
        }
    }
    const std::string what = DescribeHostCall(call);
    HostValue result;
    switch (signature->result) {
        case 'V':
            env->CallStaticVoidMethodA(method.cls, method.id, args.data());
            break;
        case 'Z':
            result = env->CallStaticBooleanMethodA(method.cls, method.id, args.data()) == JNI_TRUE;
            break;
        case 'I':
            // Java int and long both come back as std::int64_t, and float as double, so callers
            // need not know which the host method declares.
            result = std::int64_t{env->CallStaticIntMethodA(method.cls, method.id, args.data())};
            break;
        case 'J':
            result = std::int64_t{env->CallStaticLongMethodA(method.cls, method.id, args.data())};
            break;
        case 'F':
            result = double{env->CallStaticFloatMethodA(method.cls, method.id, args.data())};
            break;
        case 'D':
            result = env->CallStaticDoubleMethodA(method.cls, method.id, args.data());
            break;
        case 'L': {
            auto text = static_cast<jstring>(
                env->CallStaticObjectMethodA(method.cls, method.id, args.data()));
            // A null String is "nothing", apart from the empty text.
            if (!env->ExceptionCheck() && text != nullptr) result = ReadJavaString(env, text);
            break;
        }
    }
    // After a throw the returned value means nothing, so it is discarded along with the exception.
    if (ClearJavaException(env, what)) return {};
    return result;
}

bool JniHostBridge::HasPermission(const std::string& permission) {
    {
        // The lock covers only the lookup. If the host answers through permissionResult during the
        // call below, OnPermissionResult takes the same mutex and would deadlock were it still
        // held.
        std::lock_guard lock(_mutex);
        if (const auto it = _answers.find(permission); it != _answers.end() && it->second) {
            return true;
        }
    }
    // A grant stands (Android restarts the app when one is revoked); anything else is asked of
    // the system again, since the user may have granted it in the system settings since.
    const HostValue answer = CallStatic({_config.hostClass, "hasPermission", {permission}});
    // A call that failed or found no host method holds no bool and so counts as not granted.
    return std::holds_alternative<bool>(answer) && std::get<bool>(answer);
}

// Returns no verdict; the user's answer comes in through OnPermissionResult.
void JniHostBridge::RequestPermission(const std::string& permission) {
    CallStatic({_config.hostClass, "requestPermission", {permission}});
}

void JniHostBridge::SetCameraFrameSink(CameraFrameSink sink) {
    // Waits for a frame being delivered, so once this returns the old sink is no longer running
    // and gets no more frames. An empty function turns delivery off.
    std::lock_guard lock(_mutex);
    _cameraSink = std::move(sink);
}

void JniHostBridge::OnHostMessage(std::string objectName, std::string method, std::string text) {
    _messages.Post(std::move(objectName), std::move(method), std::move(text));
}

void JniHostBridge::OnPermissionResult(const std::string& permission, bool granted) {
    std::lock_guard lock(_mutex);
    // The latest answer replaces the earlier one. A stored false does not settle the matter, as
    // HasPermission then asks the host again.
    _answers[permission] = granted;
}

void JniHostBridge::OnCameraFrame(const CameraFrame& frame) {
    std::lock_guard lock(_mutex);
    // Runs with _mutex held, so the sink must not call SetCameraFrameSink or HasPermission, and a
    // slow sink holds up threads that do.
    if (_cameraSink) _cameraSink(frame);
}

}  // namespace engine::jni
