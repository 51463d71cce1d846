// CameraChoice: which camera the program was asked for (`--camera`), as the AR screens read it.
// Pure data: the sources it names are made by the platform's camera code (on desktops
// engine/ar/desktop/CameraFactory.h), so that the tracker and session carry none of them.
//
//   auto            the platform's camera: on desktops the first webcam, else the virtual camera
//   webcam[:N]      /dev/video<N> (0 by default)
//   virtual         the virtual camera filming the first targets of the list on a table
//   <folder>/<file> pictures of a folder in name order, or a video file
#pragma once

#include <string>

namespace engine::ar {

struct CameraChoice {
    enum class Kind { Auto, Webcam, Virtual, Recorded } kind = Kind::Auto;
    int device = 0;
    std::string path;
};

// Reads a `--camera` value; false for a malformed one (an unknown word is taken as a path).
bool ParseCameraChoice(const std::string& text, CameraChoice& choice);

// The choice the program was started with, for the AR screens to open; Auto until set. Main
// thread.
void SetPreferredCamera(const CameraChoice& choice);
const CameraChoice& PreferredCamera();

}  // namespace engine::ar
