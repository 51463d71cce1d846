/*
 * Writes a water splash, a toy rocket and a leaf-shadow light cookie into a Model as nodes,
 * meshes, clip events and JSON components. Burst and Flame return bare particle settings; the
 * caller adds the "type" field and appends the result to a node's component list. AddSplash puts
 * events on clips already in the model, so the clips have to be added before it is called. The
 * three leaf cookie functions share LEAF_FRAMES, which ties the list of picture names to the sway
 * drawn in them.
 */
#include "tools/demo-content/SceneProps.h"

#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Noise.h"

#include <cmath>

namespace orvella {

using namespace kit;

namespace {

// One full sway is divided into this many pictures and the name list has the same length, so a
// change here alters both together.
constexpr int LEAF_FRAMES = 4;
constexpr int LEAF_SIZE = 256;

// A short burst of particles, as the app's particle templates describe one.
nlohmann::json Burst(int count, float speed, float size, const char* colour, float gravity,
                     float lifetime) {
    // The rate is 0, so the particles come from the single burst at time 0. Keep the count within
    // maxParticles; the splash asks for 40 of the 64.
    return {{"duration", 1.0},
            {"looping", false},
            {"playOnAwake", true},
            {"rateOverTime", 0},
            {"bursts", {{{"time", 0.0}, {"count", count}}}},
            {"maxParticles", 64},
            {"startLifetime", lifetime},
            {"startSpeed", speed},
            {"startSize", size},
            {"startColor", colour},
            {"colorOverLifetimeStart", "#FFFFFFFF"},
            {"colorOverLifetimeEnd", "#FFFFFF00"},
            {"sizeOverLifetimeStart", 1.0},
            {"sizeOverLifetimeEnd", 0.4},
            {"gravityModifier", gravity},
            {"shape", "Cone"},
            {"shapeAngle", 40},
            {"shapeRadius", 0.45},
            {"simulateInWorldSpace", false},
            {"randomSeed", 17}};
}

// A steady flame pointing down from its node (the emitter's cone turned to -Y).
nlohmann::json Flame(float rate, float size, const char* colour, std::uint32_t seed) {
    // About rate times lifetime particles are alive at once: the highest rate used below, 90 a
    // second for 0.45 s, gives about 40, well under the cap of 96.
    return {{"duration", 1.0},
            {"looping", true},
            {"playOnAwake", true},
            {"rateOverTime", rate},
            {"maxParticles", 96},
            {"startLifetime", 0.45},
            {"startSpeed", 2.2},
            {"startSize", size},
            {"startColor", colour},
            {"colorOverLifetimeStart", "#FFFFFFFF"},
            {"colorOverLifetimeEnd", "#FF572200"},
            {"sizeOverLifetimeStart", 1.0},
            {"sizeOverLifetimeEnd", 0.2},
            {"gravityModifier", 0.0},
            {"shape", "Cone"},
            {"shapeAngle", 12},
            {"shapeRadius", 0.05},
            {"simulateInWorldSpace", true},
            {"additive", true},
            {"randomSeed", seed}};
}

}  // namespace

void AddSplash(Model& m, const std::string& clip, const std::vector<float>& landings) {
    // WaterSplash shows its first child for its duration and restarts its particles.
    const int splash = m.AddNode(m.Root(), "splash", glm::vec3(0, 0.03f, 0));
    AddComponent(m, splash, "WaterSplash", {{"duration", 0.45}});
    // The opposite quarter turn to the one the flames get, so the cone opens upwards. This node
    // has to stay the first child of "splash", the one WaterSplash shows.
    const int drops = m.AddNode(splash, "drops", glm::vec3(0), glm::vec3(-90, 0, 0));
    nlohmann::json ps = Burst(40, 2.4f, 0.13f, "#29B6F6FF", 0.7f, 0.7f);
    ps["type"] = "ParticleSystem";
    // push_back makes an array of a missing entry and extends an existing one, so components added
    // to the node earlier are kept.
    m.nodes[drops].extras["components"].push_back(ps);
    // The reference goes by node name, so it has to change together with the name given to the
    // splash node above.
    AddComponent(m, m.Root(), "PlayWaterSplash", {{"SmallSplash", {{"ref", "splash"}}}});
    // Each clip of that name gets one event per landing; a name that matches no clip leaves the
    // animations as they are.
    for (Animation& a : m.animations) {
        if (a.name != clip) continue;
        for (float t : landings) a.events.push_back({t, "PlaySplash"});
    }
}

void AddToyRocket(Model& m, int parent, glm::vec3 at) {
    // RocketAnim leans the rocket's node (the parent of its animated body) and lights the
    // flames its launch clip's events name.
    const int pad = m.AddNode(parent, "launch_pad", at, glm::vec3(0), glm::vec3(1.4f));
    m.AddMesh(pad, Cone(0.9f, 0.9f, 0.15f, 24), m.AddMaterial("launch_pad", Hex(0x90A4AE)));
    // The rocket is a sibling of the pad, not its child, with the same place and scale, so the pad
    // stays level while the rocket's node leans.
    const int rocket = m.AddNode(parent, "rocket", at, glm::vec3(0), glm::vec3(1.4f));
    // The lift of 0.15 stands the body on top of the pad. The launch clip's first key repeats the
    // value, because its keys replace this translation; change both together.
    const int body = m.AddNode(rocket, "body", glm::vec3(0, 0.15f, 0));
    m.nodes[body].extras["animator"] = true;
    const int hull = m.AddMaterial("rocket_hull", Hex(0xF5F5F5), 0.4f);
    const int red = m.AddMaterial("rocket_red", Hex(0xE53935), 0.5f);
    const int glass = m.AddMaterial("rocket_window", Hex(0x4FC3F7), 0.2f);
    m.AddMesh(body, Cone(0.32f, 0.32f, 1.6f, 24).Transformed(Trs(glm::vec3(0, 0.25f, 0))), hull);
    // The nose starts where the hull ends: 0.25 + 1.6 = 1.85.
    m.AddMesh(body, Cone(0.32f, 0.0f, 0.7f, 24).Transformed(Trs(glm::vec3(0, 1.85f, 0))), red);
    m.AddMesh(body, Sphere(0.13f).Transformed(Trs(glm::vec3(0, 1.35f, 0.29f))), glass);
    for (int i = 0; i < 4; ++i) {
        // The right-hand transform applies first: the fin moves out along Z, then turns about the
        // axis by 0, 90, 180 or 270 degrees. The other order would put all four in one place.
        m.AddMesh(body,
                  RoundedBox(glm::vec3(0.05f, 0.55f, 0.35f), 0.02f)
                      .Transformed(Trs(glm::vec3(0), glm::vec3(0, 90.0f * i, 0)) *
                                   Trs(glm::vec3(0, 0.5f, 0.38f))),
                  red);
    }
    // Flames 0–3 at the four nozzles for the launch, 4 a big one, 5 a small one.
    nlohmann::json refs = nlohmann::json::array();
    for (int i = 0; i < 6; ++i) {
        // The extra 45 degrees sets the flames between the fins: flame 0 lands at x = z = 0.16 ·
        // sin 45° ≈ 0.113.
        const float a = glm::radians(90.0f * i + 45.0f);
        const glm::vec3 where = i < 4 ? glm::vec3(0.16f * std::sin(a), 0.22f, 0.16f * std::cos(a))
                                      : glm::vec3(0, 0.2f, 0);
        const int flame = m.AddNode(body, "flame" + std::to_string(i), where, glm::vec3(90, 0, 0));
        nlohmann::json ps = i < 4    ? Flame(45, 0.2f, "#FFCA28FF", 31 + i)
                            : i == 4 ? Flame(90, 0.3f, "#FFB300FF", 41)
                                     : Flame(30, 0.12f, "#FFE082FF", 43);
        ps["type"] = "ParticleSystem";
        m.nodes[flame].extras["components"].push_back(ps);
        // The order of this list gives each flame its number, so it must follow the loop index.
        refs.push_back({{"ref", "flame" + std::to_string(i)}});
    }
    AddComponent(m, body, "RocketAnim", {{"FireParticle", refs}});
    // The launch, played once when the scene wakes (no idle clip): it stands, lights, climbs.
    Animation launch{"launch", {}, {}};
    std::vector<float> times;
    std::vector<glm::vec3> heights;
    for (int i = 0; i <= 20; ++i) {
        const float t = 0.5f * i;
        // The body rests until 3.5 s, then rises with the square of time, so it leaves without a
        // jolt: 0.11 at 4 s and about 19 at 10 s, before the node's scale of 1.4.
        const float climb = t < 3.5f ? 0.0f : 0.45f * (t - 3.5f) * (t - 3.5f);
        times.push_back(t);
        heights.push_back(glm::vec3(0, 0.15f + climb, 0));
    }
    launch.channels.push_back(TranslationKeys(body, times, heights));
    // The first flames are lit one second before the climb begins, and the last event comes before
    // the final key at 10 s, so it still falls inside the clip.
    launch.events = {{2.5f, "startFire"}, {6.0f, "fire_1"}, {8.0f, "fire_2"}, {9.8f, "noFire"}};
    m.animations.push_back(launch);
}

std::vector<std::string> LeafCookieFrameNames() {
    std::vector<std::string> names;
    for (int i = 0; i < LEAF_FRAMES; ++i)
        names.push_back("textures/cookie/leaves_" + std::to_string(i));
    return names;
}

Image LeafCookieFrame(int frame) {
    // Leaf blobs on a torus (so the picture tiles), each swaying on its own phase.
    Image img(LEAF_SIZE, LEAF_SIZE, glm::vec4(1.0f));
    constexpr int leaves = 70;
    // Frames 0 to 3 stand a quarter turn apart. Frame 4 would equal frame 0, so the sequence loops
    // without a jump.
    const float sway = 6.2831853f * static_cast<float>(frame) / LEAF_FRAMES;
    for (int y = 0; y < LEAF_SIZE; ++y) {
        for (int x = 0; x < LEAF_SIZE; ++x) {
            float shade = 0.0f;
            for (int k = 0; k < leaves; ++k) {
                const float phase = 6.2831853f * Hash01(k, 5);
                const float cx = LEAF_SIZE * Hash01(k, 1) + 3.0f * std::sin(sway + phase);
                const float cy = LEAF_SIZE * Hash01(k, 2) + 2.0f * std::cos(sway + phase);
                const float r = 6.0f + 7.0f * Hash01(k, 3);
                float dx = x - cx, dy = y - cy;
                // Takes the nearest copy of the leaf across the picture's edge: dx = 250 becomes
                // 250 − 256 = −6, so a leaf cut off on the right goes on at the left.
                dx -= LEAF_SIZE * std::round(dx / LEAF_SIZE);
                dy -= LEAF_SIZE * std::round(dy / LEAF_SIZE);
                // A leaf: an ellipse stretched along its own angle.
                const float ang = 3.14159265f * Hash01(k, 4);
                const float u = dx * std::cos(ang) + dy * std::sin(ang);
                const float v = -dx * std::sin(ang) + dy * std::cos(ang);
                // d is 1 on the leaf's outline. Since 0.36 is 0.6 squared, a leaf with r = 10 is
                // 10 long and 6 wide, measured from its centre.
                const float d = (u * u) / (r * r) + (v * v) / (0.36f * r * r);
                // Full shade up to d = 1/3, fading to none at d = 1. Taking the maximum instead of
                // a sum keeps overlapping leaves no darker than one, so lit stays at 0.45 or
                // above.
                shade = std::max(shade, glm::clamp(1.5f - 1.5f * d, 0.0f, 1.0f));
            }
            const float lit = 1.0f - 0.55f * shade;
            img.Set(x, y, glm::vec4(lit, lit, lit, 1.0f));
        }
    }
    return img;
}

void AddLeafCookie(Model& m, int light) {
    nlohmann::json frames = nlohmann::json::array();
    for (const std::string& f : LeafCookieFrameNames()) frames.push_back(f);
    AddComponent(m, light, "LightCookie", {{"TextureList", frames}, {"FramesPerSec", 3}});
}

}  // namespace orvella
