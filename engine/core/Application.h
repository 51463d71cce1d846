// Facts about the running application and its screen, in one place so that app code never asks
// the operating system directly. The platform layer fills them in at start-up and keeps them
// current (size, orientation, reachability); tests set them to whatever a case needs and call
// Reset() afterwards.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/AppVersion.h"

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

// Sleep timeout values besides a number of seconds.
inline constexpr int SLEEP_TIMEOUT_NEVER = -1;
inline constexpr int SLEEP_TIMEOUT_SYSTEM = -2;

class Application {
public:
    // Writable folder that survives restarts (downloads, settings, photos). Default:
    // $ORVELLA_DATA_DIR, else $XDG_DATA_HOME/orvella, else ~/.local/share/orvella.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // Writable folder for what may be lost and fetched again (partial downloads). Default:
    // DefaultCacheFolder() (InstallLayout.h): $XDG_CACHE_HOME/orvella, else ~/.cache/orvella,
    // or "cache" in $ORVELLA_DATA_DIR; "cache" in the persistent data folder once that was set.
    static const std::string& TemporaryCachePath();
    static void SetTemporaryCachePath(std::string path);

    // Read-only folder of files shipped with the app. Default: "streaming-assets" in the
    // installed data folder (InstallLayout.h), else beside the executable.
    static const std::string& StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    // The app's version. SetVersion refuses (and logs) a text that is not a version, keeping
    // the previous one.
    static const AppVersion& Version();
    static std::string VersionText();
    static bool SetVersion(std::string_view text);

    // "Android" on Android, "Linux" on the desktop, or what the platform layer set.
    static const std::string& PlatformName();
    static void SetPlatformName(std::string name);

    // Asks the frame loop to stop after the current frame; the loop reads IsQuitRequested().
    static void Quit();
    static bool IsQuitRequested();
    static void ClearQuitRequest();

    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability reachability);
    static bool IsInternetReachable() {
        return InternetReachability() != NetworkReachability::NotReachable;
    }

    // Opens a web page in the system browser through the hook the platform set. Only http and
    // https addresses are passed on; others are refused with a log line. Returns whether the
    // address was handed over. The desktop default logs the address and, when a graphical
    // session is present, starts xdg-open with the address as its only argument (no shell).
    using OpenUrlHandler = std::function<bool(const std::string& url)>;
    static bool OpenURL(std::string_view url);
    static void SetOpenUrlHandler(OpenUrlHandler handler);  // empty restores the default

    // Seconds of no input before the screen dims, or SLEEP_TIMEOUT_NEVER / _SYSTEM. The
    // platform applies it whenever it changes.
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);
    using SleepTimeoutHandler = std::function<void(int seconds)>;
    static void SetSleepTimeoutHandler(SleepTimeoutHandler handler);

    // Back to the start-up defaults, hooks included (tests).
    static void Reset();
};

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);  // pixels; negative values clamp to 0

    // Dots per inch; 0 when the platform does not know.
    static float Dpi();
    static void SetDpi(float dpi);

    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);

    static void Reset();
};

}  // namespace engine
