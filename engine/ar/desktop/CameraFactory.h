// CameraFactory: the camera a `--camera` choice (CameraChoice.h) names, on desktops.
//
//   auto            the first webcam when one is present, else the virtual camera (the default)
//   webcam[:N]      /dev/video<N> (0 by default)
//   virtual         the virtual camera filming the first targets of the list on a table
//   <folder>        the pictures of a folder, in name order
//   <file>          a video file: in the programs that link engine_ar_video (orvella-track, the
//                   tests: EnableVideoFiles()); elsewhere a source whose Open() fails with a log
//                   line that names orvella-track
//
// The virtual camera needs cards to film: the caller passes them (the session's target list
// pictures); without any it films an empty table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ar/CameraChoice.h"
#include "engine/ar/CameraSource.h"
#include "engine/ar/desktop/VirtualCamera.h"

namespace engine::ar {

// The source for a choice (not yet open: a webcam choice's device is the index to open); for
// Auto the webcam when a device node exists. The virtual camera
// films `cards` in a slow sweep above the table, looping.
std::unique_ptr<CameraSource> MakeCameraSource(const CameraChoice& choice,
                                               const std::vector<VirtualCard>& cards = {});

// What opens a video file for a Recorded choice that is no folder (engine_ar_video's
// EnableVideoFiles() sets it); empty by default. Main thread, at start-up.
using VideoFileOpener = std::function<std::unique_ptr<CameraSource>(const std::string& path)>;
void SetVideoFileOpener(VideoFileOpener opener);

// The slow looping sweep the virtual camera shows when nothing else is asked for: the cards laid
// out in a row, the camera gliding over them and tilting.
VirtualCameraOptions DemoTableOptions(std::vector<VirtualCard> cards);

}  // namespace engine::ar
