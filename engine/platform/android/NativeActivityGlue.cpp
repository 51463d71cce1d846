/*
 * Joins two threads: the activity's, on which Android delivers lifecycle, window and input-queue
 * callbacks, and an engine thread that runs the app's main. One heap-allocated Glue per activity
 * hangs on activity->instance; the callbacks reach it through Of and turn into events through
 * Post. Events that announce the end of something make the activity's thread wait, the others are
 * posted and left. StartNativeActivity fills the whole context before it starts the engine thread,
 * because main reads that context without a lock. Teardown happens in onDestroy, in a fixed order
 * that ends with deleting the Glue.
 */
#include "engine/platform/android/NativeActivityGlue.h"

#include <android/asset_manager.h>
#include <android/input.h>
#include <android/looper.h>
#include <android/native_activity.h>
#include <android/native_window.h>
#include <android/window.h>

#include <thread>

#include "engine/core/Log.h"

namespace engine::android {

namespace {

constexpr int INPUT_LOOPER_ID = 1;

// Reads a whole asset into memory in one call. The manager is borrowed from the activity, so an
// instance must not be used after the activity is gone.
class ApkAssets final : public AssetSource {
public:
    explicit ApkAssets(AAssetManager* manager) : _manager(manager) {}
    std::optional<std::string> Read(const std::string& path) override {
        AAsset* asset = AAssetManager_open(_manager, path.c_str(), AASSET_MODE_STREAMING);
        if (asset == nullptr) return std::nullopt;
        std::string bytes(static_cast<std::size_t>(AAsset_getLength64(asset)), '\0');
        // One read has to deliver the full length: an error (negative) or a short read gives
        // nullopt rather than a truncated file. The asset is closed before that check, so both
        // outcomes release it.
        const int read = AAsset_read(asset, bytes.data(), bytes.size());
        AAsset_close(asset);
        if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) return std::nullopt;
        return bytes;
    }

private:
    AAssetManager* _manager;
};

// One per activity instance; lives until onDestroy has been handed to the engine.
struct Glue {
    ANativeActivity* activity = nullptr;
    // Used from both threads, and the context holds a plain pointer to it, so the Glue may only be
    // deleted after the engine thread has been joined.
    ActivityEventChannel events;
    std::unique_ptr<ApkAssets> assets;
    NativeActivityContext context;
    std::thread engineThread;
};

// Valid between StartNativeActivity, which sets instance, and the end of onDestroy, which clears
// it.
Glue* Of(ANativeActivity* activity) { return static_cast<Glue*>(activity->instance); }

void Post(ANativeActivity* a, ActivityEventKind kind, void* handle = nullptr) {
    ActivityEvent event{kind, handle};
    // The size is read here, while the callback still guarantees the window, and travels with the
    // event.
    if (kind == ActivityEventKind::WindowCreated || kind == ActivityEventKind::WindowResized) {
        auto* window = static_cast<ANativeWindow*>(handle);
        event.width = ANativeWindow_getWidth(window);
        event.height = ANativeWindow_getHeight(window);
    }
    // The window, the queue and the activity are gone once these callbacks return.
    const bool wait = kind == ActivityEventKind::WindowDestroyed ||
                      kind == ActivityEventKind::InputQueueDestroyed ||
                      kind == ActivityEventKind::Destroy;
    // The cast drops PostAndWait's answer so that both arms of the conditional have type void.
    wait ? (void)Of(a)->events.PostAndWait(event) : Of(a)->events.Post(event);
}

// Copies what the translator needs into plain data, so nothing refers to the AInputEvent once
// PumpQueue has finished it. Only the current position of each pointer is taken, not the
// historical samples a batched move may carry.
MotionEventData CopyMotion(const AInputEvent* event) {
    MotionEventData out;
    const int32_t action = AMotionEvent_getAction(event);
    // The low byte is the action and the next byte the pointer index. For 0x0105 the action is 5
    // (a further pointer went down) and actionIndex is (0x0105 & 0xff00) >> 8 = 1. The cast relies
    // on MotionAction using Android's numbers.
    out.action = static_cast<MotionAction>(action & AMOTION_EVENT_ACTION_MASK);
    out.actionIndex = (action & AMOTION_EVENT_ACTION_POINTER_INDEX_MASK) >>
                      AMOTION_EVENT_ACTION_POINTER_INDEX_SHIFT;
    const size_t count = AMotionEvent_getPointerCount(event);
    for (size_t i = 0; i < count; ++i) {
        // Position i is only an index and can shift when another finger lifts; the pointer id
        // stays the same for the whole touch, so both id and coordinates are kept.
        out.pointers.push_back({AMotionEvent_getPointerId(event, i), AMotionEvent_getX(event, i),
                                AMotionEvent_getY(event, i)});
    }
    if (out.action == MotionAction::Scroll && count > 0) {
        out.scrollX = AMotionEvent_getAxisValue(event, AMOTION_EVENT_AXIS_HSCROLL, 0);
        out.scrollY = AMotionEvent_getAxisValue(event, AMOTION_EVENT_AXIS_VSCROLL, 0);
    }
    return out;
}

void PumpQueue(AInputQueue* queue, AndroidInputTranslator& input) {
    AInputEvent* event = nullptr;
    while (AInputQueue_getEvent(queue, &event) >= 0) {
        // An event taken at this point must not be finished below, hence the continue past
        // AInputQueue_finishEvent.
        if (AInputQueue_preDispatchEvent(queue, event) != 0) {
            continue;  // the IME took it
        }
        bool handled = false;
        if (AInputEvent_getType(event) == AINPUT_EVENT_TYPE_MOTION) {
            handled = input.Motion(CopyMotion(event));
        } else if (AInputEvent_getType(event) == AINPUT_EVENT_TYPE_KEY) {
            const int32_t action = AKeyEvent_getAction(event);
            // Other key actions, such as the "multiple" one, are not translated and are finished
            // as unhandled.
            if (action == AKEY_EVENT_ACTION_DOWN || action == AKEY_EVENT_ACTION_UP) {
                handled = input.Key({AKeyEvent_getKeyCode(event), action == AKEY_EVENT_ACTION_DOWN,
                                     AKeyEvent_getRepeatCount(event),
                                     (AKeyEvent_getMetaState(event) & AMETA_SHIFT_ON) != 0});
            }
        }
        // Each event that was not pre-dispatched has to be finished, or the system goes on waiting
        // for the app. Answering 0 leaves the event to the system's default handling, for example
        // a volume key.
        AInputQueue_finishEvent(queue, event, handled ? 1 : 0);
    }
}

// Must run on the activity's thread, since activity->env belongs to it. A versionCode of 42 with a
// lastUpdateTime of 9000 gives "42/9000"; installing again changes the time even when the code
// stays the same.
std::string BuildStamp(ANativeActivity* activity) {
    // PackageManager's package info: the version and the install time name one build.
    JNIEnv* env = activity->env;
    // Despite its name, clazz is the activity object itself, not its class.
    jobject self = activity->clazz;
    jclass activityClass = env->GetObjectClass(self);
    jobject manager =
        env->CallObjectMethod(self, env->GetMethodID(activityClass, "getPackageManager",
                                                     "()Landroid/content/pm/PackageManager;"));
    jstring name = static_cast<jstring>(env->CallObjectMethod(
        self, env->GetMethodID(activityClass, "getPackageName", "()Ljava/lang/String;")));
    jobject info = env->CallObjectMethod(
        manager,
        env->GetMethodID(env->GetObjectClass(manager), "getPackageInfo",
                         "(Ljava/lang/String;I)Landroid/content/pm/PackageInfo;"),
        name, 0);
    if (env->ExceptionCheck() || info == nullptr) {
        // A pending Java exception has to be cleared before further JNI calls can be made.
        env->ExceptionClear();
        return "unknown";
    }
    jclass infoClass = env->GetObjectClass(info);
    const jlong updated =
        env->GetLongField(info, env->GetFieldID(infoClass, "lastUpdateTime", "J"));
    const jint code = env->GetIntField(info, env->GetFieldID(infoClass, "versionCode", "I"));
    return std::to_string(code) + "/" + std::to_string(updated);
}

// The local reference would end with the current native call and is bound to this thread; the
// global one can be used on the engine thread until onDestroy deletes it.
jobject ClassLoader(ANativeActivity* activity) {
    JNIEnv* env = activity->env;
    jobject loader = env->CallObjectMethod(
        activity->clazz, env->GetMethodID(env->GetObjectClass(activity->clazz), "getClassLoader",
                                          "()Ljava/lang/ClassLoader;"));
    return env->NewGlobalRef(loader);
}

}  // namespace

void StartNativeActivity(ANativeActivity* activity, NativeMain main) {
    auto* glue = new Glue;
    glue->activity = activity;
    // Set before the callbacks are installed, because each of them finds its Glue through this
    // field.
    activity->instance = glue;
    glue->assets = std::make_unique<ApkAssets>(activity->assetManager);

    NativeActivityContext& c = glue->context;
    c.vm = activity->vm;
    c.classLoader = ClassLoader(activity);
    c.internalDataPath = activity->internalDataPath != nullptr ? activity->internalDataPath : "";
    c.buildStamp = BuildStamp(activity);
    c.events = &glue->events;
    c.assets = glue->assets.get();
    // The lambdas capture the bare activity pointer. The engine thread is joined in onDestroy,
    // before Android frees the activity, so calls from main find it alive.
    c.showSoftKeyboard = [activity](bool shown) {
        shown ? ANativeActivity_showSoftInput(activity, ANATIVEACTIVITY_SHOW_SOFT_INPUT_IMPLICIT)
              : ANativeActivity_hideSoftInput(activity, 0);
    };
    c.keepScreenOn = [activity](bool on) {
        // The second argument adds flags and the third removes them, so switching on and off pass
        // the same flag in opposite places.
        ANativeActivity_setWindowFlags(activity, on ? AWINDOW_FLAG_KEEP_SCREEN_ON : 0,
                                       on ? 0 : AWINDOW_FLAG_KEEP_SCREEN_ON);
    };
    c.finish = [activity] { ANativeActivity_finish(activity); };

    // These are C function pointers, so the lambdas capture nothing and get all their state from
    // the activity argument.
    auto* cb = activity->callbacks;
    cb->onStart = [](ANativeActivity* a) { Post(a, ActivityEventKind::Start); };
    cb->onResume = [](ANativeActivity* a) { Post(a, ActivityEventKind::Resume); };
    cb->onPause = [](ANativeActivity* a) { Post(a, ActivityEventKind::Pause); };
    cb->onStop = [](ANativeActivity* a) { Post(a, ActivityEventKind::Stop); };
    cb->onLowMemory = [](ANativeActivity* a) { Post(a, ActivityEventKind::LowMemory); };
    cb->onWindowFocusChanged = [](ANativeActivity* a, int focused) {
        Post(a, focused != 0 ? ActivityEventKind::FocusGained : ActivityEventKind::FocusLost);
    };
    cb->onNativeWindowCreated = [](ANativeActivity* a, ANativeWindow* w) {
        Post(a, ActivityEventKind::WindowCreated, w);
    };
    cb->onNativeWindowResized = [](ANativeActivity* a, ANativeWindow* w) {
        Post(a, ActivityEventKind::WindowResized, w);
    };
    cb->onNativeWindowDestroyed = [](ANativeActivity* a, ANativeWindow* w) {
        Post(a, ActivityEventKind::WindowDestroyed, w);
    };
    cb->onInputQueueCreated = [](ANativeActivity* a, AInputQueue* q) {
        Post(a, ActivityEventKind::InputQueueCreated, q);
    };
    cb->onInputQueueDestroyed = [](ANativeActivity* a, AInputQueue* q) {
        Post(a, ActivityEventKind::InputQueueDestroyed, q);
    };
    cb->onDestroy = [](ANativeActivity* a) {
        Glue* g = Of(a);
        Post(a, ActivityEventKind::Destroy);
        // The join comes before the deletions because main still uses the context, the channel and
        // the class loader; destroying a joinable std::thread would also terminate the process.
        if (g->engineThread.joinable()) g->engineThread.join();
        a->env->DeleteGlobalRef(g->context.classLoader);
        a->instance = nullptr;
        delete g;
    };

    // The queue is attached to the engine thread's looper (on that thread, when the platform
    // carries InputQueueCreated) and read there every frame.
    auto queue = std::make_shared<AInputQueue*>(nullptr);
    c.attachInput = [queue](void* q) {
        *queue = static_cast<AInputQueue*>(q);
        AInputQueue_attachLooper(*queue, ALooper_prepare(0), INPUT_LOOPER_ID, nullptr, nullptr);
    };
    c.detachInput = [queue](void* q) {
        AInputQueue_detachLooper(static_cast<AInputQueue*>(q));
        *queue = nullptr;
    };
    c.pumpInput = [queue](AndroidInputTranslator& input) {
        // Without waiting: each ready source once; the queue's readiness lasts until its events
        // are read, so they are read right here.
        int events = 0;
        void* data = nullptr;
        for (int ident = ALooper_pollOnce(0, nullptr, &events, &data); ident >= 0;
             ident = ALooper_pollOnce(0, nullptr, &events, &data)) {
            if (ident == INPUT_LOOPER_ID && *queue != nullptr) PumpQueue(*queue, input);
        }
    };

    // Started last, when the context is complete. The raw glue pointer stays valid because
    // onDestroy joins this thread before deleting it.
    glue->engineThread = std::thread([glue, main = std::move(main)] {
        JNIEnv* env = nullptr;
        char name[] = "orvella-engine";
        JavaVMAttachArgs args{JNI_VERSION_1_6, name, nullptr};
        if (glue->context.vm->AttachCurrentThread(&env, &args) != JNI_OK) {
            Log::Error("PLATFORM: the engine's thread cannot attach to the VM");
            // Without this, a callback that waits for the engine would wait for a main that never
            // starts.
            glue->events.Close();
            return;
        }
        main(glue->context);
        // Whatever ended the run, the activity's waits must not outlive it.
        glue->events.Close();
        // A thread attached to the VM has to detach before it exits; Android's runtime aborts the
        // process otherwise.
        glue->context.vm->DetachCurrentThread();
    });
}

}  // namespace engine::android
