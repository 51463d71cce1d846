// An 8-bit RGBA picture with straight alpha, and its PNG encoding (no time stamp or text chunks,
// so the same pixels give the same bytes).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvella {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h, glm::vec4 fill = glm::vec4(0.0f));
    glm::vec4 At(int x, int y) const;
    void Set(int x, int y, glm::vec4 c);
    // Bilinear sample with wrap in u and clamp in v (how sphere textures are used).
    glm::vec4 Sample(glm::vec2 uv) const;
    // Box-filter down by an integer factor (anti-aliasing after supersampled drawing).
    Image Downsampled(int factor) const;
};

std::vector<std::uint8_t> EncodePng(const Image& image);
bool DecodePng(const std::vector<std::uint8_t>& png, Image& out);

}  // namespace orvella
