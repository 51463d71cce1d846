#include "engine/ar/CameraFrame.h"

#include <cmath>

namespace engine::ar {

namespace {
constexpr double PI = 3.14159265358979323846;
}

CameraIntrinsics CameraIntrinsics::FromHorizontalFov(int width, int height,
                                                     double horizontalFovDegrees) {
    CameraIntrinsics k;
    k.fx = k.fy = 0.5 * width / std::tan(horizontalFovDegrees * PI / 360.0);
    // OpenCV puts pixel centres on whole numbers, so the middle of the picture is at (w−1)/2.
    k.cx = 0.5 * (width - 1);
    k.cy = 0.5 * (height - 1);
    return k;
}

CameraIntrinsics CameraIntrinsics::FromVerticalFov(int width, int height,
                                                   double verticalFovDegrees) {
    CameraIntrinsics k;
    k.fx = k.fy = 0.5 * height / std::tan(verticalFovDegrees * PI / 360.0);
    k.cx = 0.5 * (width - 1);
    k.cy = 0.5 * (height - 1);
    return k;
}

}  // namespace engine::ar
