/*
 * Drives an emitter's particles from birth to removal. Update passes the frame's time to Simulate,
 * which cuts it into short steps; each step first moves and drops living particles, then, while
 * playing, emits what the rate and the bursts owe. All births go through Emit, which holds the
 * cap, and emitOne, which draws from the seeded generator. Play resets the cycle clock, carry and
 * burst index that step advances.
 */
#include "engine/scene3d/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// A long frame is split by this: 0.05 s becomes one step of 1/30 s and one of about 0.017 s.
constexpr float MAX_STEP = 1.0f / 30.0f;
constexpr float GRAVITY = 9.81f;
}  // namespace

// Copies settings only, so a copy starts stopped, with no particles and a fresh cycle. A new
// setting must be added to this list, or copies silently get its default.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : RendererComponent(other),
      duration(other.duration),
      bLooping(other.bLooping),
      bPlayOnAwake(other.bPlayOnAwake),
      rateOverTime(other.rateOverTime),
      bursts(other.bursts),
      maxParticles(other.maxParticles),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      startColor(other.startColor),
      sizeOverLifetimeStart(other.sizeOverLifetimeStart),
      sizeOverLifetimeEnd(other.sizeOverLifetimeEnd),
      colorOverLifetimeStart(other.colorOverLifetimeStart),
      colorOverLifetimeEnd(other.colorOverLifetimeEnd),
      gravityModifier(other.gravityModifier),
      shape(other.shape),
      shapeAngle(other.shapeAngle),
      shapeRadius(other.shapeRadius),
      bSimulateInWorldSpace(other.bSimulateInWorldSpace),
      bScaleWithHierarchy(other.bScaleWithHierarchy),
      bAdditive(other.bAdditive),
      randomSeed(other.randomSeed) {}

void ParticleSystem::Awake() {
    // Seeded before Play, so no particle is drawn from the generator's earlier state.
    _random.seed(randomSeed);
    if (bPlayOnAwake) {
        Play();
    }
}

void ParticleSystem::Update() { Simulate(GetTime().DeltaTime()); }

void ParticleSystem::Play() {
    // A call while already playing must not rewind the cycle or fire its bursts again.
    if (_bPlaying) {
        return;
    }
    _bPlaying = true;
    _time = 0.0f;
    _emitCarry = 0.0f;
    _nextBurst = 0;
    // step walks the bursts with a single forward index, which works only in ascending time. This
    // reorders the public list itself.
    std::sort(bursts.begin(), bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleSystem::Stop(bool clear) {
    _bPlaying = false;
    if (clear) {
        Clear();
    }
}

void ParticleSystem::Clear() { _particles.clear(); }

void ParticleSystem::Emit(int count) {
    // With maxParticles 1000 and 990 alive, Emit(30) adds 10; the other 20 are dropped, not
    // postponed.
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        emitOne();
    }
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(seconds > 0.0f)) {
        return;
    }
    while (seconds > 0.0f) {
        const float dt = std::min(seconds, MAX_STEP);
        step(dt);
        seconds -= dt;
    }
}

void ParticleSystem::step(float dt) {
    // Age and move the living particles; the dead ones leave (order kept).
    const glm::vec3 gravity(0.0f, -GRAVITY * gravityModifier, 0.0f);
    // Write index for compacting in place; it never passes the particle being read. If the second
    // of three dies, the third moves into slot 1 and alive ends at 2.
    std::size_t alive = 0;
    for (Particle& p : _particles) {
        p.age += dt;
        if (p.age >= p.lifetime) {
            continue;
        }
        // Velocity changes before position, so the new speed already counts in this step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        // Recomputed from the current settings, so editing startSize or startColor also changes
        // living particles.
        p.size = startSize * glm::mix(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
        p.color = startColor * glm::mix(colorOverLifetimeStart, colorOverLifetimeEnd, t);
        _particles[alive++] = p;
    }
    _particles.resize(alive);

    if (!_bPlaying) {
        return;
    }
    // The floor keeps the loop below finite: a zero duration would never reduce `to`.
    const float cycleEnd = std::max(duration, 1e-3f);
    float from = _time;
    float to = _time + dt;
    while (true) {
        const float segmentEnd = std::min(to, cycleEnd);
        // At 10 per second a 1/30 s step owes 0.33 of a particle; the carry saves such fractions
        // until a whole one is due.
        _emitCarry += std::max(rateOverTime, 0.0f) * (segmentEnd - from);
        const int n = static_cast<int>(_emitCarry);
        _emitCarry -= static_cast<float>(n);
        Emit(n);
        while (_nextBurst < bursts.size() && bursts[_nextBurst].time < segmentEnd) {
            Emit(bursts[_nextBurst].count);
            ++_nextBurst;
        }
        if (to < cycleEnd) {
            _time = to;
            break;
        }
        if (!bLooping) {
            _time = cycleEnd;
            _bPlaying = false;
            break;
        }
        // Next cycle: bursts start over.
        from = 0.0f;
        // With duration 5, _time 4.99 and dt 0.03, the first pass covers 0.01 s and the next cycle
        // gets the remaining 0.02 s.
        to -= cycleEnd;
        _nextBurst = 0;
        if (to <= 0.0f) {
            _time = 0.0f;
            break;
        }
    }
}

// Builds place and direction in the emitter's space, then converts them if needed. It doesn't
// check maxParticles; Emit does.
void ParticleSystem::emitOne() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    glm::vec3 localPos(0.0f);
    glm::vec3 localDir(0.0f, 0.0f, 1.0f);
    switch (shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Sphere: {
            // An even z with an even angle spreads directions evenly over the sphere.
            const float z = unit(_random) * 2.0f - 1.0f;
            const float a = unit(_random) * glm::two_pi<float>();
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            localDir = {r * std::cos(a), r * std::sin(a), z};
            // The cube root fills the volume evenly instead of crowding the centre: a draw of 0.5
            // lands at 0.79 of the radius.
            localPos = localDir * shapeRadius * std::cbrt(unit(_random));
            break;
        }
        case ParticleShape::Cone: {
            // A direction inside the cone, spread evenly over its solid angle.
            const float cosMax = std::cos(glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)));
            const float cosT = 1.0f - unit(_random) * (1.0f - cosMax);
            const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
            const float a = unit(_random) * glm::two_pi<float>();
            localDir = {sinT * std::cos(a), sinT * std::sin(a), cosT};
            // Reusing angle `a` makes each particle lean outwards from its place on the base disc;
            // the square root spreads places evenly over the disc.
            const float r = shapeRadius * std::sqrt(unit(_random));
            localPos = {r * std::cos(a), r * std::sin(a), 0.0f};
            break;
        }
    }
    Particle p;
    // Keeps the age / lifetime division in step away from zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize * sizeOverLifetimeStart;
    p.color = startColor * colorOverLifetimeStart;
    p.rotation = 0.0f;
    if (bSimulateInWorldSpace) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(localPos);
        p.velocity = t.TransformDirection(localDir) * startSpeed;
    } else {
        p.position = localPos;
        p.velocity = localDir * startSpeed;
    }
    _particles.push_back(p);
}

float ParticleSystem::DrawnSizeScale() const {
    if (!bScaleWithHierarchy) {
        return 1.0f;
    }
    // The absolute value keeps sizes positive under mirroring: a scale of (-2, 1, 1) gives 2.
    const glm::vec3 s = glm::abs(GetTransform().LossyScale());
    return std::max({s.x, s.y, s.z});
}

Bounds ParticleSystem::WorldBounds() const {
    if (_particles.empty()) {
        return RendererComponent::WorldBounds();
    }
    const glm::mat4 toWorld =
        bSimulateInWorldSpace ? glm::mat4(1.0f) : GetTransform().LocalToWorldMatrix();
    const float sizeScale = DrawnSizeScale();
    Bounds b;
    bool bFirst = true;
    for (const Particle& p : _particles) {
        const glm::vec3 c = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
        const Bounds one(c, glm::vec3(p.size * sizeScale));
        // The first box replaces the default one, so that default can't stretch the result.
        if (bFirst) {
            b = one;
            bFirst = false;
        } else {
            b.Encapsulate(one);
        }
    }
    return b;
}

}  // namespace engine
