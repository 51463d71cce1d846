#include "engine/ar/PlanarPose.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>

namespace engine::ar {

std::optional<glm::mat4> CardPoseFromCorners(const std::array<cv::Point2f, 4>& corners, float width,
                                             float height, const CameraIntrinsics& intrinsics) {
    if (!intrinsics.IsValid() || !(width > 0.0f) || !(height > 0.0f)) return std::nullopt;
    // The card in OpenCV object axes: X right, Y down the picture, Z into the card.
    const float x = 0.5f * width, y = 0.5f * height;
    const std::vector<cv::Point3f> object = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}};
    const std::vector<cv::Point2f> image(corners.begin(), corners.end());
    cv::Vec3d rvec, tvec;
    bool bSolved = false;
    try {
        // IPPE: the planar solver, exact for four coplanar points and free of a start guess.
        bSolved = cv::solvePnP(object, image, cv::Mat(intrinsics.Matrix()), cv::noArray(), rvec,
                               tvec, false, cv::SOLVEPNP_IPPE);
    } catch (const cv::Exception&) {
        bSolved = false;
    }
    if (!bSolved || !std::isfinite(tvec[2]) || tvec[2] <= 0.0) return std::nullopt;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // engine camera = C · (R · object + t) with object = M · engine card, where C flips y and M
    // maps the card's engine axes (x, y, z) to object axes (x, −z, −y). Both flip handedness, so
    // the product is a proper rotation.
    const cv::Matx33d c(1, 0, 0, 0, -1, 0, 0, 0, 1);
    const cv::Matx33d m(1, 0, 0, 0, 0, -1, 0, -1, 0);
    const cv::Matx33d rotation = c * r * m;
    const cv::Vec3d translation = c * tvec;
    glm::mat4 pose(1.0f);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) pose[col][row] = static_cast<float>(rotation(row, col));
    pose[3] = glm::vec4(static_cast<float>(translation[0]), static_cast<float>(translation[1]),
                        static_cast<float>(translation[2]), 1.0f);
    return pose;
}

float RotationAngleDegrees(const glm::mat4& a, const glm::mat4& b) {
    const glm::mat3 relative = glm::transpose(glm::mat3(a)) * glm::mat3(b);
    const float trace = relative[0][0] + relative[1][1] + relative[2][2];
    const float cosine = std::clamp((trace - 1.0f) * 0.5f, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

}  // namespace engine::ar
