// ParticleSystem: a CPU emitter of camera-facing billboards. It emits `rateOverTime` particles a
// second plus timed bursts, for `duration` seconds (again and again when looping); each particle
// flies from the emitter shape with `startSpeed`, lives `startLifetime` seconds and changes size
// and colour over its life. The drawing side draws Particles() as quads facing the camera with
// the renderer's material (its "_MainTex"; none: a soft round dot), alpha blended or additive.
//
// Simulation runs in Update with the scene's game time; Simulate() steps it by hand (tests,
// previews). Random values come from a generator seeded with `randomSeed`, so a run repeats.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene3d/Renderer.h"

namespace engine {

struct Particle {
    glm::vec3 position{0.0f};  // world space, or the emitter's space when not simulating in world
    glm::vec3 velocity{0.0f};
    glm::vec4 color{1.0f};
    float size = 1.0f;
    float rotation = 0.0f;  // degrees about the view axis
    float age = 0.0f;
    float lifetime = 1.0f;
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
};

enum class ParticleShape : std::uint8_t { Point, Sphere, Cone };

class ParticleSystem : public RendererComponent {
    ORVELLA_COMPONENT(ParticleSystem)

public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    // --- Settings --------------------------------------------------------------------------
    float duration = 5.0f;
    bool bLooping = true;
    bool bPlayOnAwake = true;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
    // Multipliers at the start and the end of a particle's life, blended linearly.
    float sizeOverLifetimeStart = 1.0f;
    float sizeOverLifetimeEnd = 1.0f;
    glm::vec4 colorOverLifetimeStart{1.0f};
    glm::vec4 colorOverLifetimeEnd{1.0f};
    float gravityModifier = 0.0f;  // times 9.81 m/s² downwards
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;  // cone half angle, degrees; the cone opens along Forward()
    float shapeRadius = 1.0f;
    bool bSimulateInWorldSpace = true;
    // Sizes are world units; with this set they are in the emitter's space instead and grow and
    // shrink with its hierarchy's scale (the largest axis), so an effect inside a model keeps its
    // look whatever scale the model is shown at.
    bool bScaleWithHierarchy = false;
    bool bAdditive = false;
    std::uint32_t randomSeed = 1;

    // --- Control ---------------------------------------------------------------------------
    void Play();
    // Stops emitting; living particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles at once (also while stopped).
    void Emit(int count);
    // Advances by `seconds` (in steps of at most 1/30 s).
    void Simulate(float seconds);

    bool IsPlaying() const { return _bPlaying; }
    // Playing or still showing particles.
    bool IsAlive() const { return _bPlaying || !_particles.empty(); }
    std::size_t ParticleCount() const { return _particles.size(); }
    std::span<const Particle> Particles() const { return _particles; }
    // Seconds into the current cycle.
    float Time() const { return _time; }

    Bounds WorldBounds() const override;
    // What a particle's size is multiplied by when drawn: 1, or the hierarchy's scale.
    float DrawnSizeScale() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void step(float dt);
    void emitOne();

    std::vector<Particle> _particles;
    std::mt19937 _random{1};
    float _time = 0.0f;
    float _emitCarry = 0.0f;  // fraction of a particle owed by the rate
    std::size_t _nextBurst = 0;
    bool _bPlaying = false;
};

}  // namespace engine
