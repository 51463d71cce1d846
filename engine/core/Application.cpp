/*
 * Keeps the process-wide facts about the app and its screen in two static objects, which the
 * Application and Screen calls read and change. Defaults come from the environment, the install
 * layout and the build platform when the app state is first used; setters then override them. Some
 * requests go on to replaceable handlers: OpenURL falls back to xdg-open when none is set, while a
 * sleep timeout change without a handler is just stored.
 */
#include "engine/core/Application.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/InstallLayout.h"
#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

constexpr std::string_view DEFAULT_VERSION = "1.0.0";

// The first variable that is set and not empty wins. With only HOME=/home/user the result is
// /home/user/.local/share/orvella; with none of them it is a folder relative to the working
// directory.
std::string DefaultPersistentDataPath() {
    if (const char* dir = std::getenv("ORVELLA_DATA_DIR"); dir != nullptr && dir[0] != '\0') {
        return dir;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] != '\0') {
        return std::string(xdg) + "/orvella";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/orvella";
    }
    return "orvella-data";
}

std::string DefaultStreamingAssetsPath() {
    if (const auto installed = InstalledDataFolder()) {
        return (*installed / "streaming-assets").string();
    }
    std::error_code ec;
    // The error_code overload reports an unreadable link through ec instead of throwing; the
    // fallback is then relative to the working directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return "streaming-assets";
    }
    return (exe.parent_path() / "streaming-assets").string();
}

std::string DefaultPlatformName() {
#ifdef __ANDROID__
    return "Android";
#else
    return "Linux";
#endif
}

bool HasScheme(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) {
        return false;
    }
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) {
            return false;
        }
    }
    return true;
}

// The desktop browser launch: xdg-open gets the address as one argument vector entry, so no
// shell ever parses it. Without a graphical session (tests, servers) the address is only logged.
bool DesktopOpenUrl(const std::string& url) {
    Log::Info("APP: open url {}", url);
    const bool graphical =
        std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!graphical) {
        // Counts as opened, so the caller sees the same answer as after a launch.
        return true;
    }
    // The spawn call takes pointers to non-const characters, hence the writable array and the copy
    // of the address.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno. Zero means that the child was started, not
    // that a browser showed the page.
    const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warn("APP: could not start xdg-open (error {})", rc);
        return false;
    }
    // Some xdg-open back ends wait for the browser to close, so the main thread must not wait;
    // a detached waiter reaps the child so that no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

struct AppState {
    std::string persistentDataPath = DefaultPersistentDataPath();
    std::string streamingAssetsPath = DefaultStreamingAssetsPath();
    // Empty until set: then the XDG cache, or "cache" inside a data folder that was chosen
    // (ORVELLA_DATA_DIR, SetPersistentDataPath: tests, the demo), keeping such a run in one place.
    std::string cachePath;
    bool persistentDataChosen = false;
    // Dereferenced unchecked, so DEFAULT_VERSION must stay a text that AppVersion::Parse accepts.
    AppVersion version = *AppVersion::Parse(DEFAULT_VERSION);
    std::string platformName = DefaultPlatformName();
    bool quitRequested = false;
    NetworkReachability reachability = NetworkReachability::ViaLocalAreaNetwork;
    Application::OpenUrlHandler openUrl;
    int sleepTimeout = SLEEP_TIMEOUT_SYSTEM;
    Application::SleepTimeoutHandler sleepHandler;
};

// Built on the first call, which is when the environment is read for the default paths; changing
// the variables later has no effect until Reset().
AppState& App() {
    static AppState state;
    return state;
}

struct ScreenState {
    int width = 1280;
    int height = 720;
    float dpi = 0.0f;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
};

ScreenState& ScreenFacts() {
    static ScreenState state;
    return state;
}

}  // namespace

const std::string& Application::PersistentDataPath() { return App().persistentDataPath; }
void Application::SetPersistentDataPath(std::string path) {
    App().persistentDataPath = std::move(path);
    // Makes TemporaryCachePath() derive its folder from this path, unless a cache path is already
    // in place.
    App().persistentDataChosen = true;
}

const std::string& Application::TemporaryCachePath() {
    AppState& app = App();
    if (app.cachePath.empty()) {
        // Worked out on the first read and then kept, so a later change of the data path does not
        // move it. A chosen data path of "/tmp/run" gives "/tmp/run/cache". Setting an empty cache
        // path makes the next read derive it again.
        app.cachePath =
            app.persistentDataChosen ? app.persistentDataPath + "/cache" : DefaultCacheFolder();
    }
    return app.cachePath;
}
void Application::SetTemporaryCachePath(std::string path) { App().cachePath = std::move(path); }

const std::string& Application::StreamingAssetsPath() { return App().streamingAssetsPath; }
void Application::SetStreamingAssetsPath(std::string path) {
    App().streamingAssetsPath = std::move(path);
}

const AppVersion& Application::Version() { return App().version; }
std::string Application::VersionText() { return App().version.ToString(); }

bool Application::SetVersion(std::string_view text) {
    const auto parsed = AppVersion::Parse(text);
    // A text that does not parse leaves the current version untouched; a short one such as "1.2"
    // is accepted and stored as 1.2.0.
    if (!parsed) {
        Log::Error("APP: \"{}\" is not a version (three dot-separated integers); keeping {}", text,
                   VersionText());
        return false;
    }
    App().version = *parsed;
    return true;
}

const std::string& Application::PlatformName() { return App().platformName; }
void Application::SetPlatformName(std::string name) { App().platformName = std::move(name); }

// Only raises a flag for others to poll; it stays up until ClearQuitRequest() or Reset(). Repeated
// calls log once.
void Application::Quit() {
    if (!App().quitRequested) {
        Log::Info("APP: quit requested");
    }
    App().quitRequested = true;
}
bool Application::IsQuitRequested() { return App().quitRequested; }
void Application::ClearQuitRequest() { App().quitRequested = false; }

NetworkReachability Application::InternetReachability() { return App().reachability; }
void Application::SetInternetReachability(NetworkReachability reachability) {
    App().reachability = reachability;
}

bool Application::OpenURL(std::string_view url) {
    // Tested before either the handler or xdg-open sees the text. It also means the argument
    // begins with "http", so xdg-open cannot take it for an option.
    if (!HasScheme(url, "http://") && !HasScheme(url, "https://")) {
        Log::Warn("APP: refused to open \"{}\": only http and https addresses are opened", url);
        return false;
    }
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would read as -61, fall
    // below 0x20 and get the address refused.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        Log::Warn("APP: refused to open an address with control characters");
        return false;
    }
    const std::string text(url);
    const auto& handler = App().openUrl;
    // A handler replaces the desktop launch entirely, and its answer becomes the result.
    return handler ? handler(text) : DesktopOpenUrl(text);
}

void Application::SetOpenUrlHandler(OpenUrlHandler handler) { App().openUrl = std::move(handler); }

int Application::SleepTimeout() { return App().sleepTimeout; }

void Application::SetSleepTimeout(int seconds) {
    // Any negative number other than the two named constants is replaced by the system setting,
    // then handled like a normal request.
    if (seconds < 0 && seconds != SLEEP_TIMEOUT_NEVER && seconds != SLEEP_TIMEOUT_SYSTEM) {
        Log::Warn("APP: sleep timeout {} is not valid; using the system setting", seconds);
        seconds = SLEEP_TIMEOUT_SYSTEM;
    }
    AppState& s = App();
    if (s.sleepTimeout == seconds) {
        return;
    }
    // Stored before the handler runs, so a handler that calls SleepTimeout() reads the new value.
    s.sleepTimeout = seconds;
    if (s.sleepHandler) {
        s.sleepHandler(seconds);
    }
}

// Installing a handler does not call it with the current timeout; it first hears of the next
// change.
void Application::SetSleepTimeoutHandler(SleepTimeoutHandler handler) {
    App().sleepHandler = std::move(handler);
}

// Reads the environment again for the defaults and drops both handlers. The state object stays in
// place, so references returned earlier by the path getters now show the new values.
void Application::Reset() { App() = AppState{}; }

int Screen::Width() { return ScreenFacts().width; }
int Screen::Height() { return ScreenFacts().height; }
void Screen::SetSize(int width, int height) {
    ScreenFacts().width = std::max(width, 0);
    ScreenFacts().height = std::max(height, 0);
}

float Screen::Dpi() { return ScreenFacts().dpi; }
// Zero, negative and NaN values are all stored as 0, since none of them compares greater than 0.
void Screen::SetDpi(float dpi) { ScreenFacts().dpi = dpi > 0.0f ? dpi : 0.0f; }

ScreenOrientation Screen::Orientation() { return ScreenFacts().orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) {
    ScreenFacts().orientation = orientation;
}

// Independent of Application::Reset(): each restores its own state only.
void Screen::Reset() { ScreenFacts() = ScreenState{}; }

}  // namespace engine
