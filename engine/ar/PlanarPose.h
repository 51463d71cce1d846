// PlanarPose: the pose of a flat card from where its four corners are in a frame, and the
// conversion between OpenCV's camera axes (x right, y down, z forward) and the engine's
// (x right, y up, z forward; left-handed).
//
// A card's own axes in the engine: +X along its width (left to right), +Y out of its picture,
// +Z towards its top edge, origin at its centre — so content put under a target node stands on
// the card.
#pragma once

#include <array>
#include <optional>

#include <glm/glm.hpp>
#include <opencv2/core.hpp>

#include "engine/ar/CameraFrame.h"

namespace engine::ar {

// The card (width × height world units) in the camera's engine axes, from its corners in pixels
// (top-left, top-right, bottom-right, bottom-left). None when no pose fits (degenerate corners).
std::optional<glm::mat4> CardPoseFromCorners(const std::array<cv::Point2f, 4>& corners, float width,
                                             float height, const CameraIntrinsics& intrinsics);

// The angle in degrees between two rotations (the rotation parts of two poses).
float RotationAngleDegrees(const glm::mat4& a, const glm::mat4& b);

}  // namespace engine::ar
