/*
 * Picks the cameras to use and converts points between world, viewport and screen. Sizes build on
 * one another: TargetSize feeds PixelRect, which feeds Aspect, which shapes the projection, so a
 * change of target or rect shows in the next conversion with nothing cached. Screen conversions
 * only rescale by PixelRect and leave the rest to the viewport ones.
 */
#include "engine/scene3d/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

Camera* Camera::Main(const Scene* scene) {
    if (scene == nullptr) {
        scene = Scene::Active();
    }
    if (scene == nullptr) {
        return nullptr;
    }
    for (SceneObject* o : scene->FindObjectsWithTag(MAIN_CAMERA_TAG)) {
        // A disabled camera does not end the search; later cameras on the same object and later
        // tagged objects are still tried.
        for (Camera* c : o->GetComponents<Camera>()) {
            if (c->IsActiveAndEnabled()) {
                return c;
            }
        }
    }
    return nullptr;
}

std::vector<Camera*> Camera::CamerasToDraw(const Scene& scene) {
    std::vector<Camera*> out;
    for (Camera* c : scene.FindObjectsOfType<Camera>()) {
        // The request is only read here, so it stays set until ClearRenderRequest is called.
        if (c->IsActiveAndEnabled() || c->RenderRequested()) {
            out.push_back(c);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::CopyFrom(const Camera& other) {
    bOrthographic = other.bOrthographic;
    fieldOfView = other.fieldOfView;
    orthographicSize = other.orthographicSize;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    cullingMask = other.cullingMask;
    depth = other.depth;
    rect = other.rect;
    // The target comes along too, so a capture camera must set its own targetTexture after this
    // call, not before.
    targetTexture = other.targetTexture;
    GetTransform().SetPosition(other.GetTransform().Position());
    GetTransform().SetRotation(other.GetTransform().Rotation());
    GetSceneObject().SetLayer(other.GetSceneObject().Layer());
}

bool Camera::DrawsLayer(int layer) const {
    // The range test has to come first, because shifting a 32-bit value by a negative count or by
    // 32 and more is undefined.
    return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0;
}

glm::ivec2 Camera::TargetSize() const {
    if (targetTexture) {
        return {targetTexture->Width(), targetTexture->Height()};
    }
    return {Screen::Width(), Screen::Height()};
}

glm::vec4 Camera::PixelRect() const {
    const glm::vec2 size = glm::vec2(TargetSize());
    // A rect of x 0.5, width 0.5 and full height on a 1920x1080 target gives (960, 0, 960, 1080),
    // and so an aspect of about 0.89.
    return {rect.x * size.x, rect.y * size.y, rect.width * size.x, rect.height * size.y};
}

float Camera::Aspect() const {
    const glm::vec4 px = PixelRect();
    // An empty viewport answers 1, which spares the projection a division by zero.
    return px.z > 0.0f && px.w > 0.0f ? px.z / px.w : 1.0f;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    // Rigid inverse of the placement (scale ignored), then flip Z: eye space looks down -Z.
    const Transform& t = GetTransform();
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t.Rotation()));
    const glm::mat4 view = glm::translate(rotation, -t.Position());
    // The flip is applied last, in eye space: for an unrotated camera at the origin, a point at
    // (0, 0, 5) ends at eye z -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * view;
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    if (bOrthographic) {
        const float h = orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 eye = WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * eye;
    // A point in the camera's plane has no projection; answer the centre at depth 0.
    const glm::vec2 ndc = std::abs(clip.w) > 1e-12f ? glm::vec2(clip) / clip.w : glm::vec2(0.0f);
    // z is the distance along the forward axis, not GL depth. Behind a perspective camera it is
    // negative and x and y come out mirrored, so check z before using them.
    return {ndc * 0.5f + 0.5f, -eye.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
    const float distance = viewport.z;
    glm::vec2 half;  // half the view size at that distance
    if (bOrthographic) {
        half = {orthographicSize * Aspect(), orthographicSize};
    } else {
        // Half the view height grows with distance: at 60° and distance 10 it is about 5.77. At
        // distance 0 every perspective point falls on the camera itself.
        const float t = std::tan(glm::radians(fieldOfView) * 0.5f) * distance;
        half = {t * Aspect(), t};
    }
    const glm::vec4 eye(ndc * half, -distance, 1.0f);
    return glm::vec3(glm::inverse(WorldToCameraMatrix()) * eye);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    const glm::vec4 px = PixelRect();
    return {px.x + v.x * px.z, px.y + v.y * px.w, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const glm::vec4 px = PixelRect();
    // The lower bound on the size avoids dividing by zero when the viewport is empty.
    const glm::vec2 v((screen.x - px.x) / std::max(px.z, 1e-6f),
                      (screen.y - px.y) / std::max(px.w, 1e-6f));
    return ViewportToWorldPoint({v, screen.z});
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    // The near plane replaces viewport.z, and for a perspective camera it must not be 0, or the
    // start would equal the camera position and leave no direction.
    const glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (bOrthographic) {
        // Orthographic rays are parallel, so only their start differs from point to point.
        return Ray(onNear, GetTransform().Forward());
    }
    return Ray(onNear, onNear - GetTransform().Position());
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    const glm::vec4 px = PixelRect();
    const glm::vec2 v((screen.x - px.x) / std::max(px.z, 1e-6f),
                      (screen.y - px.y) / std::max(px.w, 1e-6f));
    return ViewportPointToRay({v, 0.0f});
}

}  // namespace engine
