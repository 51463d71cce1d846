// DesktopHostBridge: the host bridge of a Linux desktop, answering the app's host calls from
// this machine:
// - cn.tarv.bridgeutils.Util.getUniqueId: a stable device id, derived one way from the machine
//   id (/etc/machine-id) so the machine id itself never leaves the machine; without one, a
//   random id kept in the data folder ("device-id");
// - getFolderSize(path): kilobytes of the files below path, as a double;
// - getAvailSpace(path): free bytes of the file system holding path, as a 64-bit integer;
// - downApkInstall(url, object, method): hands the download to the package downloader set by the
//   app (the desktop never installs or runs what it downloads); without one it is logged;
// - every other call (channel classes, links): logged, answers nothing.
// Permissions are always granted.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/platform/HostBridge.h"

namespace engine {

class DesktopHostBridge final : public HostBridge {
public:
    // (url, object name, method): download the package and report progress as host messages.
    using PackageDownloader = std::function<void(
        const std::string& url, const std::string& objectName, const std::string& method)>;

    HostValue CallStatic(const HostCall& call) override;
    bool HasPermission(const std::string& permission) override;
    void RequestPermission(const std::string& permission) override;

    void SetPackageDownloader(PackageDownloader downloader) { _downloader = std::move(downloader); }

    // The device id for a machine id text (a hex SHA-256 of an app-specific prefix and the id,
    // cut to 32 characters).
    static std::string DeviceIdFromMachineId(const std::string& machineId);
    // The machine's device id (see above); stable across runs.
    static std::string DeviceId();
    static double FolderSizeKb(const std::filesystem::path& folder);
    static std::int64_t AvailableBytes(const std::filesystem::path& path);

private:
    PackageDownloader _downloader;
    std::set<std::string> _granted;
};

// SHA-256 of bytes as lower-case hex.
std::string Sha256Hex(const std::string& bytes);

}  // namespace engine
