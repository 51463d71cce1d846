// Deterministic value noise for procedural textures (fixed integer hashing, no global state).
#pragma once

#include <cstdint>

namespace orvella {

// Smooth noise in [0, 1] at (x, y) for a seed; fbm sums octaves of it.
float ValueNoise(float x, float y, std::uint32_t seed);
float Fbm(float x, float y, std::uint32_t seed, int octaves = 5);
// Noise on the unit sphere from a direction, so textures have no seam.
float SphereFbm(float dx, float dy, float dz, float freq, std::uint32_t seed, int octaves = 5);
// A reproducible pseudo-random number in [0, 1) for (index, seed).
float Hash01(std::uint32_t index, std::uint32_t seed);

}  // namespace orvella
