// AndroidManager: the one place that calls into the host app (through engine::HostBridge, the
// calls listed in HostCalls.h) and receives its answers: the host sends text messages to the
// scene object "AndroidManager" (downNewVersionAppCallback, handleIntent, onClickLink,
// onLinkAccountSucceed), delivered by the engine's host messages.
//
// Calls on a channel's own classes are made only on that channel (GameManager::Signal).
//
// Instance(): on first use, a scene object "AndroidManager" kept across scene changes with the
// component added.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Coroutine.h"
#include "engine/platform/HostBridge.h"
#include "src/app/PersistentSingleton.h"
#include "src/platform/PackageDownload.h"

namespace orvella {

class AndroidManager : public PersistentSingleton<AndroidManager> {
    ORVELLA_COMPONENT(AndroidManager)

public:
    static constexpr const char* OBJECT_NAME = "AndroidManager";

    AndroidManager();
    AndroidManager(const AndroidManager&) = delete;

    // The duzodAudio voice assistant's skill id (a UUID, configuration).
    std::string m_StrDuzodBotId;

    std::string GetDeviceMacID();
    // Kilobytes of a folder and its content.
    float GetFolderSize(const std::string& path);
    // GetFolderSize of the app's persistent data folder.
    float GetLocalResSize();
    // Free space of the local resource root in kilobytes (bytes / 1024, rounded toward zero).
    std::int64_t GetAvailableSpace();
    // The host downloads and installs the app package; callback gets each progress text.
    void DownloadNewVersionApp(const std::string& url, std::function<void(std::string)> callback);
    // duzodAudio only: asks the voice assistant for the user's info; callback gets the
    // "userInfo" object of its answer.
    void GetDuzodSDKVipInfo(std::function<void(const nlohmann::json&)> callback);
    void SendVirizEvent(const std::string& eventId, const std::string& label);

    // Permissions.
    static const std::vector<std::string>& StartPermissionList();
    void RequestUserPermission();
    void GetUserPermission(const std::string& permission);
    bool HasUserPermission(const std::string& permission);

    // The "userInfo" object of a voice-assistant answer, or none when the text is not a JSON
    // object with one.
    static std::optional<nlohmann::json> ParseVipInfoAnswer(std::string_view text);

    // Host messages (also registered as named methods for the host).
    void downNewVersionAppCallback(const std::string& text);
    void handleIntent(const std::string& text);
    void onClickLink(const std::string& text);
    void onLinkAccountSucceed(const std::string& text);

    // The desktop's app-package download (nullptr until one started).
    PackageDownload* DesktopDownload() const { return _desktopDownload.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Coroutine requestPermissions();
    engine::HostValue call(const engine::HostCall& call);

    std::function<void(std::string)> _downNewVersionAppCallback;
    std::function<void(const nlohmann::json&)> onDuzodGetVipInfoCallback;
    std::unique_ptr<PackageDownload> _desktopDownload;
};

}  // namespace orvella
