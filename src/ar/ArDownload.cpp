/*
 * Forwards the AR windows' package work to the update service and keeps no state of its own. The
 * service is looked up anew on each call, so callers must be ready for its absence: starting a
 * download and asking for a package then answer false, and stopping does nothing.
 */
#include "src/ar/ArDownload.h"

#include <algorithm>
#include <cctype>

#include "src/content/ContentRecords.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"

namespace orvella {

namespace {

ResUpdate* resUpdate() {
    NetServices* services = NetServices::Instance();
    return services != nullptr ? &services->Res() : nullptr;
}

}  // namespace

std::string ArPackageFolder(const ARInfo& info) {
    std::string name = info.Name;
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char may hold. A Name of "Sea" gives "ar/sea".
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "ar/" + name;
}

std::string ArDownloadingToast(const std::string& chinese) {
    return "正在下载《" + chinese + "》,请稍后!";
}

std::string ArDownloadFailedToast(const std::string& chinese) {
    return "下载《" + chinese + "》失败！";
}

bool StartArDownload(const ARInfo& info, std::function<void(bool ok)> done,
                     std::function<void(int percent)> progress) {
    ResUpdate* res = resUpdate();
    // Neither callback runs on this path, so the caller has to act on the false itself.
    if (res == nullptr) {
        return false;
    }
    res->GoUpdate(ArPackageFolder(info), std::move(done), std::move(progress), false);
    return true;
}

void StopArDownload() {
    if (ResUpdate* res = resUpdate()) res->StopDownload();
}

bool IsArPackageOnDevice(const std::string& arId) {
    ResUpdate* res = resUpdate();
    return res != nullptr && res->IsExistARFile(arId);
}

}  // namespace orvella
