#include "src/platform/AndroidHostMethods.h"

#include "src/platform/HostCalls.h"

namespace orvella {

std::vector<AndroidHostMethod> AndroidHostMethods() {
    using namespace hostcalls;
    constexpr const char* S = "Ljava/lang/String;";
    const std::string s = S;
    return {
        {UTIL_CLASS, "getUniqueId", "()" + s},
        {UTIL_CLASS, "getFolderSize", "(" + s + ")F"},
        {UTIL_CLASS, "getAvailSpace", "(" + s + ")J"},
        {UTIL_CLASS, "downApkInstall", "(" + s + s + s + ")V"},
        {DUZOD_CLASS, "openLink", "(" + s + ")V"},
        {VIRIZ_CLASS, "sentEvent", "(" + s + s + ")V"},
        {ZODADI_CLASS, "recordEvent", "(" + s + s + ")V"},
        // The system share sheet (engine/platform/HostShareService.h): true when it opened.
        {ORVELLA_HOST_CLASS, "sharePicture", "(" + s + s + s + ")Z"},
        {ORVELLA_HOST_CLASS, "shareLink", "(" + s + s + s + s + ")Z"},
        // A web page in the system's browser (Application::OpenURL): true when it was opened.
        {ORVELLA_HOST_CLASS, "openUrl", "(" + s + ")Z"},
        // The back camera for the AR screens: frames arrive through the natives' cameraFrame.
        {ORVELLA_HOST_CLASS, "startCamera", "(II)Z"},
        {ORVELLA_HOST_CLASS, "stopCamera", "()V"},
        // Called once the bridge is up, so that an intent that came earlier reaches the engine.
        {ORVELLA_HOST_CLASS, "engineReady", "()V"},
        // The login secret in the Android keystore (engine/jni/HostSecretStore.h).
        {ORVELLA_HOST_CLASS, "storeSecret", "(" + s + s + ")Z"},
        {ORVELLA_HOST_CLASS, "loadSecret", "(" + s + ")" + s},
        {ORVELLA_HOST_CLASS, "eraseSecret", "(" + s + ")Z"},
    };
}

}  // namespace orvella
