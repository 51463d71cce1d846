// The Android host bridge on a real JVM: OpenJDK's JNI runs the same backend the NDK builds, with
// Java doubles of the host classes that have the host's static signatures.
#include <jni.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/HostMessages.h"
#include "engine/core/SceneObject.h"
#include "engine/jni/HostSecretStore.h"
#include "engine/jni/JniEnv.h"
#include "engine/jni/JniHostBridge.h"
#include "engine/jni/Utf16.h"
#include "engine/platform/DesktopHostBridge.h"
#include "engine/platform/HostShareService.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/testing/LogCapture.h"
#include "src/android/AndroidBridge.h"
#include "src/platform/AndroidHostMethods.h"
#include "src/platform/HostCalls.h"

namespace {

using engine::HostValue;
using engine::jni::JniHostBridge;

// Mixes Chinese with two emoji outside the 16-bit range. Each emoji is four bytes in UTF-8 but a
// pair of units in UTF-16 (🦖 is D83E DD96), so a conversion that treats units one by one would
// damage the text.
const std::string CHINESE_EMOJI = "恐龙 🦖 in 太阳系 🪐";

// One JVM per process (a JVM cannot be created twice); ctest runs each case in its own process.
JavaVM* Vm() {
    // The static runs its initialiser once. A failed start is remembered as null too, so later
    // calls do not try again and the tests assert on the pointer first.
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + ORVELLA_JVM_TEST_CLASSPATH;
        // The options point into classPath's buffer, so that string has to live until
        // JNI_CreateJavaVM returns. With -Xcheck:jni the JVM checks the native calls as they are
        // made, and -Xrs keeps it from taking over some of the process's signals.
        JavaVMOption options[] = {{classPath.data(), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        // The 3 must match the number of options above. JNI_FALSE means that an option the JVM
        // does not know makes the start fail instead of being skipped.
        JavaVMInitArgs args{JNI_VERSION_1_8, 3, options, JNI_FALSE};
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        const jint rc = JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args);
        return rc == JNI_OK ? created : nullptr;
    }();
    return vm;
}

// Copies the app's own method table into the bridge's form, so the tests look up Java methods by
// the signatures the app uses and a mismatch with the doubles shows here.
std::vector<engine::jni::JniMethod> AppMethods() {
    std::vector<engine::jni::JniMethod> out;
    for (const orvella::AndroidHostMethod& m : orvella::AndroidHostMethods()) {
        out.push_back({m.className, m.method, m.signature});
    }
    return out;
}

// Calls a static String method (or void method with String arguments) of cc.tarv.orvella.Recorder.
std::string Recorder(const char* method) {
    // The environment belongs to the calling thread, so it is fetched on each call; the worker
    // test calls this from its own thread. The frame releases the class and string references on
    // return.
    JNIEnv* env = engine::jni::ThreadEnv(Vm());
    engine::jni::LocalFrame frame(env, 4);
    jclass cls = env->FindClass("cc/tarv/orvella/Recorder");
    jmethodID id = env->GetStaticMethodID(cls, method, "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
    // Reads UTF-16 because JNI's own UTF-8 form writes an emoji as two three-byte halves. The
    // length is passed along since the characters need not end in a zero, and the text is copied
    // out before the release.
    const jchar* chars = env->GetStringChars(text, nullptr);
    std::string out = engine::jni::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(chars), env->GetStringLength(text)));
    env->ReleaseStringChars(text, chars);
    return out;
}

// Builds the string from UTF-16 for the same reason as Recorder reads it so. The result is a local
// reference, valid on this thread only.
jstring JavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string utf16 = engine::jni::Utf8ToUtf16(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                          static_cast<jsize>(utf16.size()));
}

// Has no behaviour of its own; it gives a scene object a component on which a message method can
// be registered.
class Receiver : public engine::Component {};

class AndroidJniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Vm(), nullptr) << "the JVM did not start";
        bridge = std::make_unique<JniHostBridge>(Vm(), AppMethods(), messages);
        ASSERT_TRUE(bridge->NativesRegistered());
        // Empties the record, so a test compares only the calls it makes itself.
        Recorder("takeCalls");
    }
    // Declared before the bridge, which is given this queue: members are destroyed in reverse
    // order, so the queue outlives the bridge.
    engine::HostMessageQueue messages;
    std::unique_ptr<JniHostBridge> bridge;
};

TEST_F(AndroidJniBridgeTest, EveryHostCallReachesItsJavaMethodWithItsArguments) {
    namespace hc = orvella::hostcalls;
    EXPECT_EQ(bridge->CallStatic(hc::GetUniqueId()), HostValue{std::string("设备-🦖-42")});
    // 1.5 * 7 is 10.5, which a double holds exactly, so comparing for equality is sound.
    EXPECT_EQ(bridge->CallStatic(hc::GetFolderSize("/data/x")), HostValue{1.5 * 7});
    // Five thousand million does not fit in 32 bits. A result cut down to an int would arrive as
    // 705,032,704 and fail here.
    EXPECT_EQ(bridge->CallStatic(hc::GetAvailSpace("/data")),
              HostValue{std::int64_t{5'000'000'000}});
    // An empty HostValue is also what a failed call answers, so this line alone does not prove
    // that the call arrived; the recorded list at the end does.
    EXPECT_EQ(
        bridge->CallStatic(hc::DownApkInstall("https://h/a.apk", "AndroidManager", "OnProgress")),
        HostValue{});
    bridge->CallStatic(hc::OpenLink("https://h/page"));
    bridge->CallStatic(hc::SentVirizEvent("OPEN_APP", CHINESE_EMOJI));
    // Calls without a helper in hostcalls are spelled out as class, method and arguments. The
    // argument types matter, because they have to fit the Java signature: std::string for a
    // String, std::int64_t for the camera's sizes.
    EXPECT_EQ(bridge->CallStatic({orvella::ORVELLA_HOST_CLASS,
                                  "sharePicture",
                                  {std::string("/tmp/p.png"), std::string("t"), CHINESE_EMOJI}}),
              HostValue{true});
    EXPECT_EQ(
        bridge->CallStatic(
            {orvella::ORVELLA_HOST_CLASS, "startCamera", {std::int64_t{640}, std::int64_t{480}}}),
        HostValue{true});
    EXPECT_EQ(
        bridge->CallStatic(
            {orvella::ORVELLA_HOST_CLASS, "openUrl", {std::string("https://h/privacy.html")}}),
        HostValue{true});
    // One string holds the calls in order, one per line, so a missing, repeated or reordered call
    // fails as surely as a wrong argument.
    EXPECT_EQ(Recorder("takeCalls"),
              "getUniqueId\ngetFolderSize /data/x\ngetAvailSpace /data\n"
              "downApkInstall https://h/a.apk AndroidManager OnProgress\nopenLink https://h/page\n"
              "sentEvent OPEN_APP " +
                  CHINESE_EMOJI + "\nsharePicture /tmp/p.png t " + CHINESE_EMOJI +
                  "\nstartCamera 640x480\nopenUrl https://h/privacy.html");
}

TEST(AndroidBridge, IsTheBridgeInUseWhileItLivesAndTellsTheHostItIsReady) {
    ASSERT_NE(Vm(), nullptr);
    Recorder("takeCalls");
    engine::HostMessageQueue messages;
    {
        // The inner scope ends the bridge's life before the last two checks, which look at what it
        // leaves behind.
        orvella::AndroidBridge android(Vm(), messages);
        EXPECT_EQ(&engine::HostBridge::Current(), &android.Bridge());
        EXPECT_EQ(engine::HostBridge::Current().CallStatic(orvella::hostcalls::GetAvailSpace("/")),
                  HostValue{std::int64_t{5'000'000'000}});
        auto secrets = android.MakeSecretStore();
        EXPECT_TRUE(secrets->Store("login", "s"));
        EXPECT_EQ(secrets->Load("login"), "s");
    }
    // Once the Android bridge is gone, a desktop bridge is the current one again, so later callers
    // do not reach a destroyed object.
    EXPECT_NE(dynamic_cast<engine::DesktopHostBridge*>(&engine::HostBridge::Current()), nullptr);
    // engineReady comes first, before any call the test makes. The secret store's calls are not
    // part of this record.
    EXPECT_EQ(Recorder("takeCalls"), "engineReady\ngetAvailSpace /");
}

TEST_F(AndroidJniBridgeTest, AClassOfAnotherChannelOrAWrongArgumentCountAnswersNothing) {
    engine::LogCapture log;
    // ZodaDiActivity exists only in its channel's build; it is absent here.
    EXPECT_EQ(bridge->CallStatic(orvella::hostcalls::RecordZodaDiEvent("OPEN_APP", "x")),
              HostValue{});
    // getFolderSize takes one argument and gets none. The count is checked on the native side,
    // which logs "takes 1".
    EXPECT_EQ(bridge->CallStatic({orvella::hostcalls::UTIL_CLASS, "getFolderSize", {}}),
              HostValue{});
    EXPECT_TRUE(log.Contains("takes 1"));
    // The empty record shows that neither call got as far as a Java method.
    EXPECT_EQ(Recorder("takeCalls"), "");
}

TEST_F(AndroidJniBridgeTest, AJavaExceptionIsLoggedAndClearedAndTheBridgeGoesOn) {
    engine::LogCapture log;
    EXPECT_EQ(bridge->CallStatic(orvella::hostcalls::GetFolderSize("/throw")), HostValue{});
    EXPECT_TRUE(
        log.Contains("the host threw during cn.tarv.bridgeutils.Util.getFolderSize(/throw)"));
    // JNI allows very few calls while an exception is pending, so the bridge has to clear it
    // before returning. The call after this one shows that the same bridge still gets answers.
    EXPECT_FALSE(engine::jni::ThreadEnv(Vm())->ExceptionCheck());
    EXPECT_EQ(bridge->CallStatic(orvella::hostcalls::GetUniqueId()),
              HostValue{std::string("设备-🦖-42")});
}

TEST_F(AndroidJniBridgeTest, HostMessagesReachTheQueueWithTheirTextIntact) {
    JNIEnv* env = engine::jni::ThreadEnv(Vm());
    jclass recorder = env->FindClass("cc/tarv/orvella/Recorder");
    jmethodID send =
        env->GetStaticMethodID(recorder, "sendFromHostThread",
                               "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    env->CallStaticVoidMethod(recorder, send, JavaString(env, "GameManager"),
                              JavaString(env, "InitMessage"), JavaString(env, CHINESE_EMOJI));
    ASSERT_FALSE(env->ExceptionCheck());
    // Checked straight after the Java call returns, so the message must be in the queue by then.
    // It stays there until Deliver runs; nothing is handed to the scene from the host's side.
    ASSERT_EQ(messages.Pending(), 1U);
    engine::HeadlessHarness h;
    std::string received;
    // Delivery finds its target by the object's name and then the registered method, so both have
    // to match what was sent.
    h.CreateObject("GameManager")
        ->AddComponent<Receiver>()
        ->RegisterMethod("InitMessage", [&](std::string_view text) { received = text; });
    // Deliver returns how many messages it handed over.
    EXPECT_EQ(messages.Deliver(h.GetScene()), 1U);
    EXPECT_EQ(received, CHINESE_EMOJI);
}

TEST_F(AndroidJniBridgeTest, AfterTheBridgeEndsTheHostsMessagesAreRefusedNotThrown) {
    JNIEnv* env = engine::jni::ThreadEnv(Vm());
    jclass natives = env->FindClass("cc/tarv/orvella/OrvellaNative");
    jmethodID trySend = env->GetStaticMethodID(
        natives, "trySendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z");
    auto send = [&] {
        return env->CallStaticBooleanMethod(natives, trySend, JavaString(env, "GameManager"),
                                            JavaString(env, "InitMessage"), JavaString(env, "x"));
    };
    EXPECT_EQ(send(), JNI_TRUE);
    // Only the native bridge ends here; the JVM and the Java class with its native method live on
    // and can still call in. Such a call has to answer false rather than touch the destroyed
    // bridge.
    bridge.reset();
    EXPECT_EQ(send(), JNI_FALSE);
    EXPECT_FALSE(env->ExceptionCheck());
    // The one message left is from the first send. The refused one was not queued, and ending the
    // bridge did not discard what was already waiting.
    EXPECT_EQ(messages.Pending(), 1U);
}

TEST_F(AndroidJniBridgeTest, APermissionAnswerFromTheHostShowsInHasPermission) {
    const std::string camera = "android.permission.CAMERA";
    EXPECT_FALSE(bridge->HasPermission(camera));
    bridge->RequestPermission(camera);
    EXPECT_TRUE(bridge->HasPermission(camera));
    bridge->RequestPermission("android.permission.DENIED_ONE");
    EXPECT_FALSE(bridge->HasPermission("android.permission.DENIED_ONE"));
    // The camera is asked about once although HasPermission ran twice: after the grant the bridge
    // answers without going to Java. A denial is not kept in that way, so the last check does ask
    // the host again.
    EXPECT_EQ(Recorder("takeCalls"), "hasPermission " + camera + "\nrequestPermission " + camera +
                                         "\nrequestPermission android.permission.DENIED_ONE"
                                         "\nhasPermission android.permission.DENIED_ONE");
}

TEST_F(AndroidJniBridgeTest, AWorkerThreadIsAttachedForItsCallsAndDetachedWhenItEnds) {
    std::string answer;
    std::thread worker([&] {
        // Many calls on one attached thread: the local references of each die with its frame.
        for (int i = 0; i < 5000; ++i) {
            // A thread attached from native code does not return to Java between calls, so nothing
            // would free its local references until it detaches; 5000 calls would pile them up if
            // each did not clean up after itself.
            answer = engine::HostValueText(bridge->CallStatic(orvella::hostcalls::GetUniqueId()));
        }
        EXPECT_EQ(Recorder("lastThread"), "orvella-native");
        // Counted while the worker still runs: one Java thread for all its calls, not a new
        // attachment for each.
        EXPECT_EQ(Recorder("liveThreadsNamedNative"), "1");
    });
    // The join comes before the last two checks because detaching happens as the thread ends, and
    // because answer is a plain string written by the worker.
    worker.join();
    EXPECT_EQ(answer, "设备-🦖-42");
    EXPECT_EQ(Recorder("liveThreadsNamedNative"), "0");
}

TEST_F(AndroidJniBridgeTest, TheSecretStoreKeepsTextsInTheHostAndTellsNothingFromEmpty) {
    engine::jni::HostSecretStore store(*bridge, orvella::ORVELLA_HOST_CLASS);
    EXPECT_EQ(store.Load("login"), std::nullopt);
    EXPECT_TRUE(store.Store("login", CHINESE_EMOJI));
    EXPECT_TRUE(store.Store("empty", ""));
    EXPECT_EQ(store.Load("login"), CHINESE_EMOJI);
    // A stored empty text comes back as an empty string, while a key that was never stored or was
    // erased gives nullopt. Callers can tell the two apart.
    EXPECT_EQ(store.Load("empty"), std::string());
    EXPECT_TRUE(store.Erase("login"));
    // Erase answers true only if there was something to remove, so the second call is false.
    EXPECT_FALSE(store.Erase("login"));
    EXPECT_EQ(store.Load("login"), std::nullopt);
}

TEST_F(AndroidJniBridgeTest, CameraFramesReachTheSinkAndShortBuffersAreDropped) {
    std::vector<engine::jni::CameraFrame> frames;
    bridge->SetCameraFrameSink([&](const engine::jni::CameraFrame& f) { frames.push_back(f); });
    JNIEnv* env = engine::jni::ThreadEnv(Vm());
    jclass recorder = env->FindClass("cc/tarv/orvella/Recorder");
    jmethodID send = env->GetStaticMethodID(recorder, "sendCameraFrame", "(III)V");
    // A 4 × 3 picture needs 12 brightness bytes. The first buffer has exactly 12; the second has
    // 11 and must be dropped, not read past its end.
    env->CallStaticVoidMethod(recorder, send, 4, 3, 12);
    env->CallStaticVoidMethod(recorder, send, 4, 3, 11);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].width, 4);
    EXPECT_EQ(frames[0].timestampNs, 123'456'789);
    EXPECT_EQ(frames[0].luma.size(), 12U);
    // Index 11 is the last byte of the picture, so the whole buffer came through and not just its
    // start.
    EXPECT_EQ(frames[0].luma[11], 11);
}

}  // namespace

namespace {

// The target is a file path for a picture and an address for a link. The callback writes to a
// local variable, so this works only with a service that answers before its share call returns;
// the preset detail marks the case where no answer came.
engine::ShareResult ShareThrough(engine::ShareService& service, bool picture,
                                 const std::string& target) {
    engine::ShareResult out;
    out.detail = "no answer";
    const auto keep = [&out](const engine::ShareResult& r) { out = r; };
    if (picture) {
        service.SharePicture(target, {"【Orvella】标题", CHINESE_EMOJI}, keep);
    } else {
        service.ShareLink(target, "https://h/icon.png", {"【Orvella】标题", CHINESE_EMOJI}, keep);
    }
    return out;
}

}  // namespace

TEST_F(AndroidJniBridgeTest, SharingGoesToTheHostsShareSheetAndReportsItsAnswer) {
    engine::HostShareService share(orvella::ORVELLA_HOST_CLASS, bridge.get());
    using Status = engine::ShareResult::Status;

    const engine::ShareResult picture = ShareThrough(share, true, "/data/files/DCIM/Orvella_1.png");
    EXPECT_EQ(picture.status, Status::Shared);
    EXPECT_FALSE(picture.confirm) << "the share sheet is its own confirmation";
    EXPECT_EQ(Recorder("takeCalls"),
              "sharePicture /data/files/DCIM/Orvella_1.png 【Orvella】标题 " + CHINESE_EMOJI);

    // A host that declines and a host that throws both end as Failed. The log line checked further
    // down is what tells them apart.
    EXPECT_EQ(ShareThrough(share, true, "/data/REFUSED.png").status, Status::Failed);
    // Drops the refused call from the record, so the next comparison sees the link alone.
    Recorder("takeCalls");

    EXPECT_EQ(ShareThrough(share, false, "https://h/app").status, Status::Shared);
    EXPECT_EQ(Recorder("takeCalls"),
              "shareLink https://h/app https://h/icon.png 【Orvella】标题 " + CHINESE_EMOJI);

    engine::LogCapture log;
    EXPECT_EQ(ShareThrough(share, false, "https://h/THROW").status, Status::Failed);
    EXPECT_TRUE(log.Contains("the host threw during")) << "the host's exception is logged";
    // The bridge goes on after the exception.
    EXPECT_EQ(ShareThrough(share, false, "https://h/again").status, Status::Shared);
}

TEST(AndroidJniBridgeLoader, FindsTheHostClassesThroughTheGivenClassLoaderOnANativeThread) {
    ASSERT_NE(Vm(), nullptr);
    engine::HostMessageQueue messages;
    JNIEnv* env = engine::jni::ThreadEnv(Vm());
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID system =
        env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    // A local reference is valid only on the thread that got it, and the loader is used on another
    // one, so it has to be a global reference.
    jobject loader = env->NewGlobalRef(env->CallStaticObjectMethod(loaderClass, system));
    env->DeleteLocalRef(loaderClass);

    bool registered = false;
    HostValue answer;
    // A thread started in native code, as the engine's thread is on a device.
    std::thread engineThread([&] {
        JniHostBridge::Config config;
        config.classLoader = loader;
        // On Android, a class lookup from a natively started thread does not see the app's
        // classes, so the bridge is given a loader to search with. It is built and destroyed on
        // this thread.
        JniHostBridge onNative(Vm(), AppMethods(), messages, config);
        registered = onNative.NativesRegistered();
        answer = onNative.CallStatic(orvella::hostcalls::GetUniqueId());
    });
    engineThread.join();
    EXPECT_TRUE(registered);
    EXPECT_EQ(answer, HostValue{std::string("设备-🦖-42")});
    // Released only after the join, when the bridge that used the loader is gone.
    engine::jni::ThreadEnv(Vm())->DeleteGlobalRef(loader);
}
