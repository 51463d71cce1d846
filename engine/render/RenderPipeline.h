// RenderPipeline: what draws each frame, in order. Modules add passes — the 3D cameras by their
// depth, the UI after them — and the platform's frame driver runs them between BeginFrame and
// the buffer swap, after clearing the screen to ClearColour().
//
// Orders: lower first; equal orders keep the order they were added in. UI_ORDER leaves room
// for any number of camera passes below it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include <glm/vec4.hpp>

namespace engine {

class Renderer;

class RenderPipeline {
public:
    using PassId = uint64_t;
    using Pass = std::function<void(Renderer&)>;

    static constexpr int CAMERA_ORDER = 0;
    static constexpr int UI_ORDER = 1000;

    static PassId AddPass(int order, Pass pass);
    // Takes effect at once, also from inside a pass.
    static void RemovePass(PassId id);

    // BeginFrame(width, height), clear, every pass, EndFrame — without presenting.
    static void RenderFrame(Renderer& renderer, int width, int height);

    static void SetClearColour(const glm::vec4& colour);
    static glm::vec4 ClearColour();

    // Removes every pass and restores the clear colour (tests).
    static void Reset();
};

}  // namespace engine
