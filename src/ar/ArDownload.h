// The download (or update) of one AR entry's package "ar/<name in lower case>", shared by the AR
// entry grid and the intro window: progress goes to the window's bar, the end to a completion,
// and a window that closes stops it. The storage check is off, as for every AR package.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace orvella {

struct ARInfo;

// "ar/" + the entry's folder name in lower case.
std::string ArPackageFolder(const ARInfo& info);
// The toasts of the AR windows, built around the entry's display name.
std::string ArDownloadingToast(const std::string& chinese);
std::string ArDownloadFailedToast(const std::string& chinese);

// Starts the package update of `info`; false (and nothing runs) without the update service.
bool StartArDownload(const ARInfo& info, std::function<void(bool ok)> done,
                     std::function<void(int percent)> progress);
// Stops every running download and update (their completions never run).
void StopArDownload();
// The entry's package is on the device (its version file is present).
bool IsArPackageOnDevice(const std::string& arId);

}  // namespace orvella
