// The rules of the AR model screen and the tracking manager that are plain arithmetic: how a
// pinch sizes the model, which animation a tap plays, whether a dragged model stays on screen,
// the camera and centre-mode cycles, the photo's size and the corners of a colouring page.
#pragma once

#include <array>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ar/ArSession.h"

namespace orvella {

// The model's new size after a pinch or wheel step `offset` (positive: smaller), for a model of
// table size `baseScale` now at `current`: current − offset × baseScale, kept within
// [0.5, 2] × baseScale.
float PinchedScale(float current, float offset, float baseScale);

// The animation a tap plays: "a" + index, the index wrapping to 1 past `animCount`; `index`
// advances to the next one. A model without animations ("a1" is asked all the same: the
// animator ignores a missing state) keeps index 1.
std::string NextAnimClip(int& index, int animCount);

// Whether a screen point (pixels, origin bottom-left) lies on a `screen`-sized screen, edges
// included; a drag that would take the model's centre off it is not applied.
bool OnScreen(const glm::vec3& screenPoint, glm::vec2 screen);

// The device after `current` of `count` cameras (wrapping); −1 without any camera.
int NextCameraIndex(int current, int count);

// The centre mode after `mode` among first target, camera and specific target — the modes that
// keep content on its card; world root and external control are skipped.
engine::ar::CenterMode NextCenterMode(engine::ar::CenterMode mode);

// The photo's picture size in canvas units for a canvas of `reference` resolution on a `screen`
// of pixels: the screen scaled to fit the canvas, times the screen's size rate, and 0.6 of that
// in landscape (the frame leaves room around it).
glm::vec2 PhotoPictureSize(glm::vec2 reference, glm::vec2 screen, float sizeRate);

// The four corners of a page `size` wide and high lying in its target's plane (x right, z away
// from the viewer, y up): 1 left far, 2 left near, 3 right far, 4 right near.
std::array<glm::vec3, 4> PageCorners(glm::vec2 size);

}  // namespace orvella
