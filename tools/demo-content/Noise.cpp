/*
 * Computes repeatable noise from integer hashes of grid points and seeds. Noise3 blends the eight
 * corners of a grid cell, ValueNoise takes a plane through it, and Fbm and SphereFbm add up
 * octaves of it; Hash01 uses the same mixing without a grid.
 */
#include "tools/demo-content/Noise.h"

#include <cmath>

namespace orvella {
namespace {

std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float Lattice(int x, int y, int z, std::uint32_t seed) {
    // The hashes are nested, so swapping coordinates gives a different value. 24 bits fit a float
    // exactly, and the divisor lets the result reach 1.
    const std::uint32_t h = Mix(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^
                                Mix(static_cast<std::uint32_t>(y) * 0x85EBCA77U ^
                                    Mix(static_cast<std::uint32_t>(z) * 0xC2B2AE3DU ^ seed)));
    return (h & 0xFFFFFF) / float(0xFFFFFF);
}

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float Noise3(float x, float y, float z, std::uint32_t seed) {
    // floor, not a bare cast, keeps cells even below zero: -0.3 belongs to cell -1 with fraction
    // 0.7.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)),
              zi = static_cast<int>(std::floor(z));
    const float tx = Smooth(x - xi), ty = Smooth(y - yi), tz = Smooth(z - zi);
    auto L = [&](int a, int b, int c) { return Lattice(xi + a, yi + b, zi + c, seed); };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float x00 = lerp(L(0, 0, 0), L(1, 0, 0), tx), x10 = lerp(L(0, 1, 0), L(1, 1, 0), tx);
    const float x01 = lerp(L(0, 0, 1), L(1, 0, 1), tx), x11 = lerp(L(0, 1, 1), L(1, 1, 1), tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

}  // namespace

float ValueNoise(float x, float y, std::uint32_t seed) { return Noise3(x, y, 0.5f, seed); }

float Fbm(float x, float y, std::uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed, and the factor 2.03 keeps the grids from lining up.
        // Dividing by norm at the end restores the range, so octaves must be at least 1.
        sum += amp * ValueNoise(x, y, seed + i * 101);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

float SphereFbm(float dx, float dy, float dz, float freq, std::uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise3(dx * freq, dy * freq, dz * freq, seed + i * 131);
        norm += amp;
        freq *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

float Hash01(std::uint32_t index, std::uint32_t seed) {
    // Dividing by 2^24, one more than the largest masked value, keeps the result below 1.
    return (Mix(index * 0x9E3779B1U ^ Mix(seed)) & 0xFFFFFF) / float(0x1000000);
}

}  // namespace orvella
