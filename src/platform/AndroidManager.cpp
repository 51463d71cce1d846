#include "src/platform/AndroidManager.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopHostBridge.h"
#include "src/platform/AppChannel.h"
#include "src/platform/HostCalls.h"

namespace orvella {
namespace {

bool OnChannel(SignalType signal) { return AppChannel::Current() == signal; }

std::string LocalResourceRoot() { return engine::Application::PersistentDataPath() + "/"; }

}  // namespace

AndroidManager::AndroidManager() = default;

void AndroidManager::Awake() {
    RegisterMethod("downNewVersionAppCallback",
                   [this](std::string_view t) { downNewVersionAppCallback(std::string(t)); });
    RegisterMethod("handleIntent", [this](std::string_view t) { handleIntent(std::string(t)); });
    RegisterMethod("onClickLink", [this](std::string_view t) { onClickLink(std::string(t)); });
    RegisterMethod("onLinkAccountSucceed",
                   [this](std::string_view t) { onLinkAccountSucceed(std::string(t)); });

    // On the desktop the app package is downloaded here and reported like the host does.
    if (auto* desktop = dynamic_cast<engine::DesktopHostBridge*>(&engine::HostBridge::Current())) {
        engine::Ref<AndroidManager> self(this);
        desktop->SetPackageDownloader(
            [self](const std::string& url, const std::string& object, const std::string& method) {
                AndroidManager* manager = self.Get();
                engine::Engine* engine = engine::Engine::Active();
                if (manager == nullptr || engine == nullptr) {
                    return;
                }
                if (!manager->_desktopDownload) {
                    manager->_desktopDownload = std::make_unique<PackageDownload>();
                }
                PackageDownload::Options options;
                // A partial download can be fetched again: the cache, not the data folder.
                options.folder =
                    std::filesystem::path(engine::Application::TemporaryCachePath()) / "downloads";
                manager->_desktopDownload->Start(url, engine->GetHostMessages(), object, method,
                                                 options);
            });
    }
}

void AndroidManager::OnDestroy() { _desktopDownload.reset(); }

engine::HostValue AndroidManager::call(const engine::HostCall& c) {
    return engine::HostBridge::Current().CallStatic(c);
}

std::string AndroidManager::GetDeviceMacID() {
    const std::string id = engine::HostValueText(call(hostcalls::GetUniqueId()));
    // The tourist login finds its account by this id alone, so the log keeps only its start.
    engine::Log::Info("DeviceMacID:{}…({} characters)", id.substr(0, 4), id.size());
    return id;
}

float AndroidManager::GetFolderSize(const std::string& path) {
    return static_cast<float>(engine::HostValueNumber(call(hostcalls::GetFolderSize(path))));
}

float AndroidManager::GetLocalResSize() {
    return GetFolderSize(engine::Application::PersistentDataPath());
}

std::int64_t AndroidManager::GetAvailableSpace() {
    const double bytes =
        engine::HostValueNumber(call(hostcalls::GetAvailSpace(LocalResourceRoot())));
    // Divided as a double and cut only at the end: 2047 bytes give 1.999 and so 1 kilobyte, 1023
    // bytes give 0.
    return static_cast<std::int64_t>(std::trunc(bytes / 1024.0));
}

void AndroidManager::DownloadNewVersionApp(const std::string& url,
                                           std::function<void(std::string)> callback) {
    // Stored before the host is called, so that even an answer arriving during the call finds it.
    // There is one slot: a second download replaces the first one's callback.
    _downNewVersionAppCallback = std::move(callback);
    call(hostcalls::DownApkInstall(url, OBJECT_NAME, "downNewVersionAppCallback"));
}

void AndroidManager::GetDuzodSDKVipInfo(std::function<void(const nlohmann::json&)> callback) {
    if (!OnChannel(SignalType::duzodAudio)) {
        return;
    }
    // Also a single slot, filled before the link is opened; handleIntent reads it when the answer
    // comes. On other channels the method has already returned, and the callback is neither kept
    // nor run.
    onDuzodGetVipInfoCallback = std::move(callback);
    engine::Log::Info("=======主动拉取百度VIP信息==========");
    call(hostcalls::OpenLink("dueros://" + m_StrDuzodBotId + "/getVipInfo"));
}

void AndroidManager::SendVirizEvent(const std::string& eventId, const std::string& label) {
    if (!OnChannel(SignalType::viriz)) {
        return;
    }
    call(hostcalls::SentVirizEvent(eventId, label));
}

// ---- Permissions ------------------------------------------------------------------------------

const std::vector<std::string>& AndroidManager::StartPermissionList() {
    static const std::vector<std::string> list = {"android.permission.READ_PHONE_STATE",
                                                  "android.permission.RECEIVE_SMS"};
    return list;
}

void AndroidManager::RequestUserPermission() {
    if (StartCoroutine(requestPermissions()) == 0) {
        // Not in a scene yet (or finished at once): ask without spreading over frames.
        engine::Log::Warn("ANDROID: permissions asked outside the frame loop");
    }
}

engine::Coroutine AndroidManager::requestPermissions() {
    // The list is a function-local static, so the loop's references stay valid while the coroutine
    // is suspended.
    for (const std::string& permission : StartPermissionList()) {
        GetUserPermission(permission);
        // Spreads the requests out: the phone state permission is handled in the first step, the
        // SMS one only after that frame has ended.
        co_await engine::EndOfFrame();
    }
}

void AndroidManager::GetUserPermission(const std::string& permission) {
    engine::HostBridge& bridge = engine::HostBridge::Current();
    // A permission already granted is not asked for again.
    if (!bridge.HasPermission(permission)) {
        bridge.RequestPermission(permission);
    }
}

bool AndroidManager::HasUserPermission(const std::string& permission) {
    return engine::HostBridge::Current().HasPermission(permission);
}

// ---- Host messages ----------------------------------------------------------------------------

void AndroidManager::downNewVersionAppCallback(const std::string& text) {
    // Runs a copy, because the callback may start another download and so replace the member while
    // it is still executing. The member is not cleared, so one download can report many texts.
    if (auto callback = _downNewVersionAppCallback) {
        callback(text);
    }
}

void AndroidManager::handleIntent(const std::string& text) {
    if (!OnChannel(SignalType::duzodAudio)) {
        return;
    }
    // The answer carries the assistant's user id, which the login uses as a credential: the
    // log names the message, not its content.
    engine::Log::Info("=======百度结果响应回调==========({} bytes)", text.size());
    std::optional<nlohmann::json> info = ParseVipInfoAnswer(text);
    // An answer without user info ends here without telling the callback, which stays stored for a
    // later message.
    if (!info) {
        return;
    }
    // Copied for the same reason as the download callback: it may ask for the info again from
    // inside.
    if (auto callback = onDuzodGetVipInfoCallback) {
        callback(*info);
    }
}

std::optional<nlohmann::json> AndroidManager::ParseVipInfoAnswer(std::string_view text) {
    // The false argument turns exceptions off, so malformed text yields a discarded value, which
    // the next test catches.
    nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object() || !answer.contains("userInfo")) {
        return std::nullopt;
    }
    // Moved out of the local answer to avoid a deep copy: {"userInfo":{"a":1}} gives {"a":1},
    // while [1] or {} has already returned none.
    return std::move(answer["userInfo"]);
}

void AndroidManager::onClickLink(const std::string& text) {
    if (OnChannel(SignalType::duzodAudio)) {
        engine::Log::Info("=======百度点击响应URL回调=========={}", text);
    }
}

void AndroidManager::onLinkAccountSucceed(const std::string& text) {
    (void)text;
    // The message only leaves a log line; no callback or stored state depends on it.
    if (OnChannel(SignalType::duzodAudio)) {
        engine::Log::Info("=======百度绑定用户成功回调==========");
    }
}

}  // namespace orvella
