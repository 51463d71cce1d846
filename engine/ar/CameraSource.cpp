#include "engine/ar/CameraSource.h"

#include <opencv2/core.hpp>

namespace engine::ar {

void CameraSource::ApplyMirror(CameraFrame& frame) const {
    if (!_bMirror || frame.Empty()) return;
    cv::flip(frame.rgb, frame.rgb, 1);
    // The principal point mirrors with the picture.
    frame.intrinsics.cx = (frame.Width() - 1) - frame.intrinsics.cx;
    frame.bMirrored = true;
}

}  // namespace engine::ar
