// The solar-system bodies: unit spheres with procedural equirectangular textures (bands, craters,
// continents and clouds), rings as "circle", moons under "satellites", the markers "zf1"/"zf2"
// of the Moon's close-up, and a comet with its tail. The spinning part is "MoveObj".
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/Noise.h"

#include <cmath>
#include <functional>

namespace orvella {

using namespace kit;

namespace {

using ColourFn = std::function<glm::vec3(glm::vec3 dir, float lat, float lon)>;

// Calls f once for each pixel and stores the result with alpha 1. Row 0 lies at the north pole and
// longitude runs once round across the width; longitude 0 looks along +Z and a quarter turn along
// +X. Colour functions that use the direction d rather than lon have no seam where the left and
// right edges meet.
Image SphereTexture(int w, int h, const ColourFn& f) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        // The half pixel samples pixel centres, so no row falls exactly on a pole: with h = 256
        // the first row is at about 89.6 degrees.
        const float lat = 1.5707963f - (y + 0.5f) / h * 3.14159265f;
        for (int x = 0; x < w; ++x) {
            const float lon = (x + 0.5f) / w * 6.2831853f;
            const glm::vec3 d(std::cos(lat) * std::sin(lon), std::sin(lat),
                              std::cos(lat) * std::cos(lon));
            // The clamp lets colour functions overshoot the range 0 to 1, which the noise mixes
            // and crater rims below make use of.
            img.Set(x, y, glm::vec4(glm::clamp(f(d, lat, lon), 0.0f, 1.0f), 1.0f));
        }
    }
    return img;
}

glm::vec3 C3(unsigned hex) { return glm::vec3(Hex(hex)); }

// Where the Earth's continents are (above 0.53), the same for its day and night pictures.
float EarthLand(glm::vec3 d) { return SphereFbm(d.x, d.y, d.z, 1.8f, 41); }

// Darkened bowls with bright rims at fixed pseudo-random places.
float Craters(glm::vec3 d, std::uint32_t seed, int count, float maxR) {
    float shade = 0.0f;
    for (int i = 0; i < count; ++i) {
        // An even spread of z together with an even spread of the angle covers the sphere evenly;
        // picking the latitude evenly instead would crowd craters at the poles. Each crater takes
        // three hash indices of its own.
        const float z = Hash01(i * 3, seed) * 2 - 1, a = Hash01(i * 3 + 1, seed) * 6.2831853f;
        const float r = std::sqrt(1 - z * z);
        const glm::vec3 c(r * std::cos(a), z, r * std::sin(a));
        // Squaring the hash favours small craters: a hash of 0.5 gives 0.44 of maxR, and the
        // smallest is a quarter of it.
        const float size =
            maxR * (0.25f + 0.75f * Hash01(i * 3 + 2, seed) * Hash01(i * 3 + 2, seed));
        // The angle to the crater's centre in units of its size, so 1 is the rim. Rounding can
        // push the dot product slightly past 1, where acos would give NaN, hence the clamp.
        const float dist = std::acos(std::clamp(glm::dot(d, c), -1.0f, 1.0f)) / size;
        // The bowl goes from -0.25 at the centre to 0 at the rim; the bright ring then starts at
        // +0.15 and fades out at 1.25 sizes.
        if (dist < 1.0f)
            shade -= 0.25f * (1.0f - dist * dist);
        else if (dist < 1.25f)
            shade += 0.15f * (1.0f - (dist - 1.0f) / 0.25f);
    }
    return shade;
}

glm::vec3 Bands(float lat, const std::vector<unsigned>& cols, float turbulence, glm::vec3 d,
                std::uint32_t seed) {
    const float wob = (SphereFbm(d.x, d.y, d.z, 4.0f, seed) - 0.5f) * turbulence;
    // Back and forth through the colours (a triangle wave): wrapping round from the last to the
    // first would draw a hard seam across the globe.
    const float span = float(cols.size() - 1);
    float t = std::fmod(std::abs((std::sin(lat) * 0.5f + 0.5f + wob) * span * 1.6f), 2.0f * span);
    if (t > span) t = 2.0f * span - t;
    const int i = static_cast<int>(t);
    return glm::mix(C3(cols[i]), C3(cols[std::min<size_t>(i + 1, cols.size() - 1)]), t - i);
}

Image BodyTexture(const std::string& kind) {
    const int W = 512, H = 256;
    if (kind == "sun")
        return SphereTexture(W, H, [](glm::vec3 d, float, float) {
            const float n = SphereFbm(d.x, d.y, d.z, 12.0f, 11);
            return glm::mix(C3(0xFF8A00), C3(0xFFE45C), n * 1.3f - 0.1f);
        });
    if (kind == "mercury" || kind == "moon")
        return SphereTexture(W, H, [kind](glm::vec3 d, float, float) {
            const bool moon = kind == "moon";
            const float n = SphereFbm(d.x, d.y, d.z, 3.0f, moon ? 21 : 22);
            glm::vec3 base = moon ? glm::mix(C3(0x8D8D8D), C3(0xD6D6D2), n)
                                  : glm::mix(C3(0x7A6E64), C3(0xBFB2A2), n);
            // Dark lowland plains (the Moon's "seas").
            if (moon && SphereFbm(d.x, d.y, d.z, 1.6f, 5) > 0.56f) base *= 0.68f;
            return base * (1.0f + Craters(d, moon ? 7 : 8, 60, 0.22f));
        });
    if (kind == "venus")
        return SphereTexture(W, H, [](glm::vec3 d, float lat, float) {
            return Bands(lat, {0xE8C27A, 0xF3DDA6, 0xD9A95B, 0xF0D8A0}, 0.5f, d, 31);
        });
    if (kind == "earth")
        return SphereTexture(W, H, [](glm::vec3 d, float lat, float) {
            const float land = EarthLand(d);
            const float polar = std::abs(lat) / 1.5708f;
            if (polar > 0.86f) return C3(0xF4F8FB);
            if (land > 0.53f) {
                const float dry = SphereFbm(d.x, d.y, d.z, 5.0f, 43);
                return glm::mix(
                    C3(0x3E9A3E), C3(0xC9A66B),
                    std::clamp((dry - 0.45f) * 3.0f + (0.35f - std::abs(lat)) * 0.8f, 0.0f, 1.0f));
            }
            return glm::mix(C3(0x1E5FB4), C3(0x3B8EDB),
                            std::clamp((land - 0.35f) * 5.0f, 0.0f, 1.0f));
        });
    if (kind == "earth_night")
        return SphereTexture(W * 2, H * 2, [](glm::vec3 d, float lat, float) {
            // The night side: dark oceans, dark land, and the lights of towns and cities, most
            // of them along the coasts and in the warm middle latitudes, none on the ice.
            const float land = EarthLand(d);
            if (land <= 0.53f || std::abs(lat) / 1.5708f > 0.8f) return C3(0x02050E);
            const float coast = 1.0f - std::clamp((land - 0.53f) / 0.08f, 0.0f, 1.0f);
            const float warm = 1.0f - std::clamp((std::abs(lat) - 0.35f) / 0.6f, 0.0f, 1.0f);
            const float region = SphereFbm(d.x, d.y, d.z, 4.0f, 45);
            const float towns = SphereFbm(d.x, d.y, d.z, 48.0f, 47, 2);
            const float density = (0.35f + 0.65f * coast) * (0.3f + 0.7f * warm) * region;
            const float light = glm::smoothstep(0.68f, 0.8f, towns + density * 0.4f);
            return glm::mix(C3(0x0A0906), C3(0xFFD27A), light);
        });
    if (kind == "clouds" || kind == "clouds_night") {
        // Cloud banks whose coverage is the alpha: the clear sky between them must not darken
        // the globe under the shell. White by day; by night the same banks, dark.
        Image img = SphereTexture(W, H, [](glm::vec3 d, float, float) {
            const float c = SphereFbm(d.x * 1.0f, d.y * 2.2f, d.z * 1.0f, 3.5f, 51);
            return glm::vec3(glm::smoothstep(0.52f, 0.6f, c));
        });
        const glm::u8vec3 colour = kind == "clouds" ? glm::u8vec3(255) : glm::u8vec3(8, 10, 18);
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            img.rgba[i + 3] = img.rgba[i];
            img.rgba[i] = colour.r;
            img.rgba[i + 1] = colour.g;
            img.rgba[i + 2] = colour.b;
        }
        return img;
    }
    if (kind == "mars")
        return SphereTexture(W, H, [](glm::vec3 d, float lat, float) {
            if (std::abs(lat) > 1.38f) return C3(0xF2EDE6);
            const float n = SphereFbm(d.x, d.y, d.z, 2.5f, 61);
            glm::vec3 c = glm::mix(C3(0xB5502B), C3(0xE0864E), n);
            if (n < 0.42f) c *= 0.75f;
            return c * (1.0f + 0.5f * Craters(d, 9, 20, 0.12f));
        });
    if (kind == "jupiter")
        return SphereTexture(W, H, [](glm::vec3 d, float lat, float lon) {
            glm::vec3 c = Bands(lat, {0xD9B38C, 0xF2E6D0, 0xB97E57, 0xEAD7BD, 0xC98F64, 0xF4EBDD},
                                0.12f, d, 71);
            // The Great Red Spot, in the southern hemisphere.
            const float dl = (lon - 1.2f) / 0.28f, dt = (lat + 0.38f) / 0.13f;
            const float spot = dl * dl + dt * dt;
            if (spot < 1.0f) c = glm::mix(C3(0xC1442E), c, spot * spot);
            return c;
        });
    if (kind == "saturn")
        return SphereTexture(W, H, [](glm::vec3 d, float lat, float) {
            return Bands(lat, {0xE9D8A6, 0xD8BE80, 0xF1E4BF, 0xCDAE6E}, 0.06f, d, 81);
        });
    if (kind == "uranus")
        return SphereTexture(W, H, [](glm::vec3 d, float lat, float) {
            return Bands(lat, {0x9FDCE3, 0xB8E8EC, 0x8ED0DA}, 0.04f, d, 91);
        });
    if (kind == "neptune")
        return SphereTexture(W, H, [](glm::vec3 d, float lat, float lon) {
            glm::vec3 c = Bands(lat, {0x3558C8, 0x4A6FE0, 0x2B47A8, 0x5A7FE8}, 0.1f, d, 95);
            const float dl = (lon - 3.5f) / 0.25f, dt = (lat + 0.35f) / 0.12f;
            if (dl * dl + dt * dt < 1.0f) c *= 0.55f;
            return c;
        });
    if (kind == "rings")
        return SphereTexture(W, 8, [](glm::vec3, float, float lon) {
            // Used along u (inner → outer): gaps and bright lanes.
            const float t = lon / 6.2831853f;
            const float lane = 0.75f + 0.25f * std::sin(t * 60.0f) * std::sin(t * 13.0f);
            if (t > 0.6f && t < 0.66f) return glm::vec3(0.15f);
            return C3(0xD8C08C) * lane;
        });
    return SphereTexture(W, H, [](glm::vec3 d, float, float) {  // comet nucleus
        const float n = SphereFbm(d.x, d.y, d.z, 4.0f, 99);
        return glm::mix(C3(0x3A342F), C3(0x7C7168), n);
    });
}

// The white base colour leaves the texture's own colours unchanged. Each call draws its texture
// afresh, even for a name used before.
int TexturedMaterial(Model& m, const std::string& name, const std::string& tex,
                     float rough = 0.9f) {
    const int t = m.AddTexture(tex, BodyTexture(tex));
    const int mat = m.AddMaterial(name, glm::vec4(1.0f), rough);
    m.materials[mat].texture = t;
    return mat;
}

void Globe(Model& m, int parent, const std::string& name, const std::string& tex, float r) {
    const int n = m.AddNode(parent, name);
    m.AddMesh(n, Sphere(r, 32, 48), TexturedMaterial(m, name + "_" + tex, tex));
}

// Places the moon in the XZ plane, with angle 0 on +Z and 90 on +X: distance 3 at 60 degrees gives
// about (2.6, 0, 1.5). The offset is on the node, so turning the parent carries the moon round.
void Moonlet(Model& m, int parent, const std::string& name, const std::string& tex, float r,
             float dist, float angleDeg) {
    const float a = glm::radians(angleDeg);
    const int n = m.AddNode(parent, name, glm::vec3(dist * std::sin(a), 0, dist * std::cos(a)));
    m.AddMesh(n, Sphere(r, 16, 24), TexturedMaterial(m, name, tex));
}

// Only sets the flag and returns the same node, so that it can wrap AddNode; the node's meshes are
// still added as usual.
int Inactive(Model& m, int node) {
    m.nodes[node].extras["active"] = false;
    return node;
}

}  // namespace

Model BuildBody(const std::string& kind, const std::string& rootName, bool withSatellites) {
    Model m(rootName);
    const int move = m.AddNode(m.Root(), "MoveObj");
    if (kind == "comet") {
        // An irregular icy nucleus, its glowing coma and a long tail pointing away from the Sun.
        const int nucleus = m.AddNode(move, "Globe");
        Mesh rock = Sphere(1.0f, 24, 32);
        for (auto& v : rock.vertices) {
            const glm::vec3 d = glm::normalize(v.position);
            v.position = d * (0.75f + 0.5f * SphereFbm(d.x, d.y, d.z, 1.5f, 97, 3)) *
                         glm::vec3(1.3f, 0.9f, 1.0f);
        }
        m.AddMesh(nucleus, rock, TexturedMaterial(m, "nucleus", "comet"));
        const int coma = m.AddMaterial("coma", Hex(0xCFF3FF, 0.2f), 0.2f);
        m.materials[coma].emissive = glm::vec3(0.3f, 0.45f, 0.5f);
        m.AddMesh(m.Root(), Sphere(2.2f), coma);
        const int tail = m.AddMaterial("tail", Hex(0xBDEBFF, 0.09f), 0.2f);
        m.materials[tail].emissive = glm::vec3(0.35f, 0.5f, 0.6f);
        m.materials[tail].doubleSided = true;
        const int t = m.AddNode(m.Root(), "tail", glm::vec3(0), glm::vec3(0, 0, 90));
        m.AddMesh(t, Cone(2.0f, 0.2f, 14.0f, 24), tail);
        const int dust = m.AddMaterial("dust_tail", Hex(0xFFF2C4, 0.07f), 0.2f);
        m.materials[dust].emissive = glm::vec3(0.5f, 0.45f, 0.3f);
        const int t2 = m.AddNode(m.Root(), "dust", glm::vec3(0), glm::vec3(0, 0, 75));
        m.AddMesh(t2, Cone(1.6f, 0.4f, 10.0f, 24), dust);
        m.materials[dust].doubleSided = true;
        // Gas and dust streaming off the nucleus along the tail, away from the Sun. The
        // particles live in the comet's own space, so the tail goes where the comet goes.
        const int stream =
            m.AddNode(m.Root(), "tailParticles", glm::vec3(-0.8f, 0, 0), glm::vec3(0, -90, 0));
        AddComponent(m, stream, "ParticleSystem",
                     {{"duration", 4.0},
                      {"rateOverTime", 70},
                      {"maxParticles", 260},
                      {"startLifetime", 3.0},
                      {"startSpeed", 5.0},
                      {"startSize", 1.8},
                      {"startColor", "#CFEFFF3C"},
                      {"colorOverLifetimeStart", "#FFFFFFFF"},
                      {"colorOverLifetimeEnd", "#6FA8FF14"},
                      {"sizeOverLifetimeStart", 0.6},
                      {"sizeOverLifetimeEnd", 3.6},
                      {"shape", "Cone"},
                      {"shapeAngle", 7},
                      {"shapeRadius", 0.8},
                      {"simulateInWorldSpace", false},
                      {"scaleWithHierarchy", true},
                      {"additive", true},
                      {"randomSeed", 61}});
    } else if (kind == "sun") {
        Globe(m, move, "Globe", "sun", 1.0f);
        const int g = m.materials.size() - 1;
        m.materials[g].emissive = glm::vec3(0.55f, 0.35f, 0.05f);
        const int glow = m.AddMaterial("corona", Hex(0xFFC94F, 0.06f), 0.2f);
        m.materials[glow].emissive = glm::vec3(1.0f, 0.7f, 0.2f);
        m.AddMesh(m.AddNode(m.Root(), "Crown"), Sphere(1.12f, 24, 32), glow);
        // The glow: small soft flares welling up all over the disc and drifting off its rim (small,
        // so where one dips into the globe its cut edge is short).
        const int flare = m.AddNode(m.Root(), "glow");
        AddComponent(m, flare, "ParticleSystem",
                     {{"duration", 5.0},
                      {"rateOverTime", 60},
                      {"maxParticles", 200},
                      {"startLifetime", 3.0},
                      {"startSpeed", 0.15},
                      {"startSize", 0.6},
                      {"startColor", "#FFB74D58"},
                      {"colorOverLifetimeStart", "#FFFFFFFF"},
                      {"colorOverLifetimeEnd", "#FF6F0000"},
                      {"sizeOverLifetimeStart", 0.7},
                      {"sizeOverLifetimeEnd", 1.4},
                      {"shape", "Sphere"},
                      {"shapeRadius", 1.0},
                      {"simulateInWorldSpace", false},
                      {"scaleWithHierarchy", true},
                      {"additive", true},
                      {"randomSeed", 67}});
        // A soft halo round the disc: a few large faint dots at the centre, behind the globe's
        // face, so only their outer light shows round the rim.
        AddComponent(m, m.AddNode(m.Root(), "halo"), "ParticleSystem",
                     {{"duration", 2.0},
                      {"rateOverTime", 3},
                      {"maxParticles", 16},
                      {"startLifetime", 4.0},
                      {"startSpeed", 0.0},
                      {"startSize", 3.4},
                      {"startColor", "#FFB3406A"},
                      {"colorOverLifetimeStart", "#FFFFFFFF"},
                      {"colorOverLifetimeEnd", "#FFFFFF60"},
                      {"sizeOverLifetimeStart", 1.0},
                      {"sizeOverLifetimeEnd", 1.08},
                      {"shape", "Point"},
                      {"simulateInWorldSpace", false},
                      {"scaleWithHierarchy", true},
                      {"additive", true},
                      {"randomSeed", 71}});
    } else if (kind == "earth") {
        // The day picture where the revealing light shines, the city lights on the night side.
        Globe(m, move, "Globe", kind, 1.0f);
        Material& globe = m.materials.back();
        globe.shader = "Custom/NightEarth";
        globe.extraTextures.push_back(
            {"_NightTex", m.AddTexture("earth_night", BodyTexture("earth_night"))});
        AddComponent(m, m.Find("Globe"), "RevealNightEarthTexture");
    } else {
        Globe(m, move, "Globe", kind, 1.0f);
    }
    if (const int g = m.Find("Globe"); g >= 0)
        AddComponent(m, g, "ObjectRotation", {{"planetSpeedRotation", kind == "sun" ? 4.0 : 12.0}});
    if (kind == "earth") {
        // The clouds are lit by the revealing light like the globe under them: white by day,
        // dark veils over the city lights by night.
        const int clouds = m.AddMaterial("Crown_clouds", glm::vec4(1, 1, 1, 0.55f), 0.9f);
        m.materials[clouds].texture = m.AddTexture("clouds", BodyTexture("clouds"));
        m.materials[clouds].shader = "Custom/NightEarth";
        m.materials[clouds].extraTextures.push_back(
            {"_NightTex", m.AddTexture("clouds_night", BodyTexture("clouds_night"))});
        const int crown = m.AddNode(move, "Crown");
        m.AddMesh(crown, Sphere(1.015f, 32, 48), clouds);
        AddComponent(m, crown, "RevealNightEarthTexture");
        const int air = m.AddMaterial("Atmosphere", Hex(0x8CC8FF, 0.18f), 0.2f);
        m.AddMesh(m.AddNode(move, "Atmosphere"), Sphere(1.05f, 24, 32), air);
        // A cloudless globe that a channel can show instead of globe, clouds and air.
        const int g2 = Inactive(m, m.AddNode(move, "Globe2"));
        m.AddMesh(g2, Sphere(1.0f, 32, 48), TexturedMaterial(m, "Globe2", "earth", 0.6f));
    }
    if (kind == "saturn" || kind == "uranus") {
        const int ring = m.AddNode(m.Root(), "circle", glm::vec3(0),
                                   glm::vec3(kind == "uranus" ? 80.0f : -20.0f, 0, 0));
        const int mat =
            m.AddMaterial("rings", glm::vec4(1, 1, 1, kind == "uranus" ? 0.5f : 0.9f), 0.8f);
        m.materials[mat].texture = m.AddTexture("rings", BodyTexture("rings"));
        // Sunlight scattered in the ice: the rings keep their gold when the light grazes them.
        m.materials[mat].emissive = glm::vec3(0.28f, 0.24f, 0.16f);
        m.materials[mat].doubleSided = true;
        m.AddMesh(ring, kind == "uranus" ? Annulus(1.6f, 1.75f, 96) : Annulus(1.25f, 2.3f, 96),
                  mat);
    }
    if (withSatellites &&
        (kind == "earth" || kind == "jupiter" || kind == "mars" || kind == "saturn")) {
        const int sats = m.AddNode(m.Root(), "satellites");
        AddComponent(m, sats, "ObjectRotation", {{"planetSpeedRotation", 8.0}});
        if (kind == "earth") Moonlet(m, sats, "moon", "moon", 0.27f, 3.0f, 60);
        if (kind == "mars") {
            Moonlet(m, sats, "phobos", "mercury", 0.06f, 1.6f, 40);
            Moonlet(m, sats, "deimos", "mercury", 0.04f, 2.3f, 200);
        }
        if (kind == "jupiter") {
            const char* names[] = {"io", "europa", "ganymede", "callisto"};
            const char* tex[] = {"venus", "moon", "mercury", "moon"};
            for (int i = 0; i < 4; ++i)
                Moonlet(m, sats, names[i], tex[i], 0.08f, 1.6f + 0.35f * i, 50.0f + 80.0f * i);
        }
        if (kind == "saturn") Moonlet(m, sats, "titan", "venus", 0.1f, 3.0f, 45);
        // The orbit line of the satellites.
        const int line = m.AddMaterial("orbit", Hex(0xFFFFFF, 0.5f), 0.5f);
        m.materials[line].emissive = glm::vec3(0.3f);
        if (kind == "earth" && m.Find("circle") < 0) {
            const int c = m.AddNode(m.Root(), "circle");
            m.AddMesh(c, Annulus(2.98f, 3.02f, 128), line);
        }
    }
    {
        // "daiji" holds still (the globe spins by itself), "a1" turns the body once round, "a2"
        // rocks it to show its poles.
        const int mv = m.Find("MoveObj");
        Animation idle{"daiji", {RotationKeys(mv, {0.0f, 2.0f}, {glm::vec3(0), glm::vec3(0)})}, {}};
        std::vector<float> t;
        std::vector<glm::vec3> turn, rock;
        for (int i = 0; i <= 8; ++i) {
            t.push_back(3.0f * i / 8);
            turn.push_back(glm::vec3(0, 360.0f * i / 8, 0));
            rock.push_back(glm::vec3(25.0f * std::sin(6.2831853f * i / 8), 0,
                                     15.0f * std::sin(12.566f * i / 8)));
        }
        m.animations.push_back(idle);
        m.animations.push_back(Animation{"a1", {RotationKeys(mv, t, turn)}, {}});
        m.animations.push_back(Animation{"a2", {RotationKeys(mv, t, rock)}, {}});
    }
    if (kind == "moon") {
        // The close-up markers: a flag and a landing craft where astronauts first stood (1969).
        const int flagMat = m.AddMaterial("flag", Hex(0xE53935), 0.6f);
        const int pole = m.AddMaterial("pole", Hex(0xEEEEEE), 0.4f);
        const int gold = m.AddMaterial("lander", Hex(0xE0B040), 0.4f, 0.3f);
        const int zf1 = Inactive(m, m.AddNode(m.Root(), "zf1", glm::vec3(0.03f, 0.0f, -1.0f)));
        m.AddMesh(zf1, Limb(glm::vec3(0, -0.02f, 0), glm::vec3(0, 0.03f, 0), 0.002f, 0.002f), pole);
        m.AddMesh(zf1,
                  RoundedBox(glm::vec3(0.025f, 0.015f, 0.002f), 0.001f)
                      .Transformed(Trs(glm::vec3(0.013f, 0.022f, 0))),
                  flagMat);
        const int zf2 = Inactive(m, m.AddNode(m.Root(), "zf2", glm::vec3(-0.03f, 0.0f, -1.0f)));
        m.AddMesh(zf2, RoundedBox(glm::vec3(0.03f, 0.02f, 0.02f), 0.003f), gold);
        for (int s = -1; s <= 1; s += 2)
            m.AddMesh(zf2,
                      Limb(glm::vec3(0.012f * s, -0.008f, 0), glm::vec3(0.022f * s, -0.02f, 0),
                           0.002f, 0.002f),
                      pole);
    }
    return m;
}

}  // namespace orvella
