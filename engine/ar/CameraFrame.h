// CameraFrame: one picture from a camera source, with what the tracker needs to turn corners
// into a pose: when it was taken and the pinhole intrinsics of the lens that took it.
//
// Pixels are 8-bit RGB, rows from the top down (OpenCV's CV_8UC3 order is BGR; sources store
// RGB because the renderer's textures and the video background use it). Pixel coordinates are
// OpenCV's: x right, y down, the centre of the top-left pixel at (0, 0).
#pragma once

#include <cstdint>

#include <opencv2/core/mat.hpp>

namespace engine::ar {

// A pinhole camera without lens distortion (webcams that need it are undistorted upstream).
struct CameraIntrinsics {
    double fx = 0.0;  // focal lengths in pixels
    double fy = 0.0;
    double cx = 0.0;  // principal point in pixels
    double cy = 0.0;

    bool IsValid() const { return fx > 0.0 && fy > 0.0; }
    // Square pixels and a centred principal point for a lens of `horizontalFovDegrees`.
    static CameraIntrinsics FromHorizontalFov(int width, int height, double horizontalFovDegrees);
    // The same for a vertical field of view (what the renderer's cameras use).
    static CameraIntrinsics FromVerticalFov(int width, int height, double verticalFovDegrees);
    cv::Matx33d Matrix() const { return {fx, 0.0, cx, 0.0, fy, cy, 0.0, 0.0, 1.0}; }
};

struct CameraFrame {
    cv::Mat rgb;              // CV_8UC3, RGB
    double timestamp = 0.0;   // seconds on the source's clock; increasing
    std::uint64_t index = 0;  // 0, 1, 2 … since the source opened
    CameraIntrinsics intrinsics;
    bool bMirrored = false;  // the picture was flipped left-right as the source was asked to

    bool Empty() const { return rgb.empty(); }
    int Width() const { return rgb.cols; }
    int Height() const { return rgb.rows; }
};

}  // namespace engine::ar
