// Props that the app's scene behaviours drive by animation events and time: the splash of a
// model landing in water (PlayWaterSplash, WaterSplash), a toy rocket that launches when its
// scene appears (RocketAnim) and the dappled shadow of leaves moving in the wind, a light cookie
// (LightCookie) whose frames are built-in pictures.
#pragma once

#include "tools/demo-content/Image.h"
#include "tools/demo-content/Model.h"

#include <string>
#include <vector>

namespace orvella {

// A splash of drops at the model's feet (a "splash" child of the root), started by the event
// "PlaySplash" of the root's clips at each of `landings` (seconds) of clip `clip`.
void AddSplash(Model& m, const std::string& clip, const std::vector<float>& landings);

// A toy rocket on its pad at `at` under `parent`: it stands, lights its engines, leans and
// climbs out of sight once, a few seconds after its scene appears.
void AddToyRocket(Model& m, int parent, glm::vec3 at);

// Leaf shadows drifting over everything the directional light at node `light` shines on.
void AddLeafCookie(Model& m, int light);

// The leaf cookie's frames: built-in pictures by resource path (without extension).
std::vector<std::string> LeafCookieFrameNames();
// One frame: white with darker leaf blobs, tileable, the blobs swaying a little frame by frame.
Image LeafCookieFrame(int frame);

}  // namespace orvella
