/*
 * Gives figure builders their small shared parts and turns a finished rig into keyframed clips.
 * The helpers add eyes, patches, a collider and component data straight to the model, addressing
 * nodes by index. The two animation functions read node roles from the rig, sample sine swings or
 * hand-set poses into channels, and append one clip after another to the model. They take rest
 * rotations from the nodes as they stand, so a figure has to be complete before they run. Optional
 * roles of -1 are skipped, so one clip set fits figures with different limbs.
 */
#include "tools/demo-content/FigureKit.h"

#include "tools/demo-content/Raster.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace orvella::kit {

// Takes the colour as 0xRRGGBB and scales each byte to 0..1 with no gamma conversion: 0x6FAE4A
// becomes about (0.435, 0.682, 0.290). Bits above the lowest 24 are ignored, and alpha comes only
// from its own argument.
glm::vec4 Hex(unsigned rgb, float alpha) {
    return glm::vec4(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                     (rgb & 0xFF) / 255.0f, alpha);
}

// Call it once the meshes are in place, since the box is taken from the bounds at that moment.
// node must be a real index; Quad::Finish passes rig.body, so a builder has to set that role
// first.
void AddBodyCollider(Model& m, int node) {
    glm::vec3 mn, mx;
    ModelBounds(m, mn, mx);
    const glm::mat4 inv = glm::inverse(m.WorldMatrix(node));
    const glm::vec3 a = glm::vec3(inv * glm::vec4(mn, 1.0f));
    const glm::vec3 b = glm::vec3(inv * glm::vec4(mx, 1.0f));
    // A rotation in the node's transform can swap which corner is lower on an axis. Sorting again
    // keeps the size from going negative.
    const glm::vec3 lo = glm::min(a, b), hi = glm::max(a, b);
    auto& ex = m.nodes[node].extras;
    ex["tag"] = "ModelBody";
    const glm::vec3 c = (lo + hi) * 0.5f, s = hi - lo;
    ex["collider"] = {{"type", "box"}, {"center", {c.x, c.y, c.z}}, {"size", {s.x, s.y, s.z}}};
}

void AddComponent(Model& m, int node, const std::string& type, const nlohmann::json& fields) {
    // Same form as a template's component: the type and its fields side by side.
    nlohmann::json c = fields.is_object() ? fields : nlohmann::json::object();
    // Written after the fields are copied, so the type argument wins over a field that is also
    // called "type".
    c["type"] = type;
    // The first push turns the missing "components" entry into an array; later calls append to it.
    m.nodes[node].extras["components"].push_back(std::move(c));
}

// The pupil, 0.62 r wide and moved forward by 0.55 r, reaches 1.17 r and so shows in front of the
// white ball; the highlight reaches 1.25 r. Only pos.x is mirrored: the highlight's own x offset
// is the same for both eyes, as if lit from one side.
void AddEyes(Model& m, int head, glm::vec3 pos, float r, int white, int black) {
    for (int side = -1; side <= 1; side += 2) {
        const glm::vec3 p(pos.x * side, pos.y, pos.z);
        m.AddMesh(head, Sphere(r, 10, 14).Transformed(Trs(p)), white);
        m.AddMesh(head, Sphere(r * 0.62f, 10, 14).Transformed(Trs(p + glm::vec3(0, 0, r * 0.55f))),
                  black);
        const int shine = m.AddMaterial("eye_shine", Hex(0xFFFFFF), 0.2f);
        m.materials[shine].emissive = glm::vec3(0.4f);
        m.AddMesh(
            head,
            Sphere(r * 0.2f, 6, 8).Transformed(Trs(p + glm::vec3(r * 0.2f, r * 0.25f, r * 1.05f))),
            shine);
    }
}

// Reads right to left: the twist turns the patch in its own plane, then +Z is swung onto the
// normal, then it moves to c. n may have any length except zero. thickness is the half depth, and
// half of the patch sinks into the surface.
Mesh Patch(glm::vec3 c, glm::vec3 n, glm::vec2 r, float thickness, float twistDeg) {
    const glm::quat q = glm::rotation(glm::vec3(0, 0, 1), glm::normalize(n)) *
                        glm::angleAxis(glm::radians(twistDeg), glm::vec3(0, 0, 1));
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), c) * glm::mat4_cast(q);
    return Ellipsoid(glm::vec3(r.x, r.y, thickness), 8, 14).Transformed(m);
}

namespace {

// Returns steps + 1 times including both ends: Times(2, 4) gives 0, 0.5, 1, 1.5, 2. steps must be
// above zero.
std::vector<float> Times(float len, int steps) {
    std::vector<float> t;
    for (int i = 0; i <= steps; ++i) t.push_back(len * i / steps);
    return t;
}

glm::quat Rest(const Model& m, int node) { return m.nodes[node].rotation; }

// Adds a sine swing about the rest rotation, with axisAmp as the peak angles in degrees. cycles is
// a whole number, so the last key equals the first and the clip loops without a jump, whatever the
// phase. Three cycles over the default 24 steps get 8 keys each.
void Swing(Animation& a, const Model& m, int node, float len, int cycles, glm::vec3 axisAmp,
           float phase, int steps = 24) {
    if (node < 0) return;
    std::vector<glm::vec3> e;
    for (int i = 0; i <= steps; ++i) {
        const float s = std::sin(6.2831853f * cycles * i / steps + phase);
        e.push_back(axisAmp * s);
    }
    a.channels.push_back(RotationKeys(node, Times(len, steps), e, Rest(m, node)));
}

// Two equal keys with zero offset, so the clip states the rest rotation for its full length
// instead of leaving the node out.
void Hold(Animation& a, const Model& m, int node, float len) {
    if (node < 0) return;
    a.channels.push_back(
        RotationKeys(node, {0.0f, len}, {glm::vec3(0.0f), glm::vec3(0.0f)}, Rest(m, node)));
}

}  // namespace

void AddCreatureAnimations(Model& m, const Rig& rig) {
    const glm::vec3 pr = rig.pivotRest;
    {
        Animation a{"daiji", {}, {}};
        const float len = 3.0f;
        // Breathing: the body grows by 2.5 % in height halfway through and is back at its start
        // size at 3 s, which must match len. Nodes under the body scale with it.
        if (rig.body >= 0)
            a.channels.push_back(
                ScaleKeys(rig.body, {0.0f, 1.5f, 3.0f},
                          {glm::vec3(1.0f), glm::vec3(1.0f, 1.025f, 1.01f), glm::vec3(1.0f)}));
        Swing(a, m, rig.head, len, 1, glm::vec3(0, 10, 3), 0.0f);
        Swing(a, m, rig.tail, len, 3, glm::vec3(0, 20, 0), 0.0f);
        for (int e : rig.ears) Swing(a, m, e, len, 2, glm::vec3(0, 0, 8), 0.5f);
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 2, glm::vec3(0, 0, 10), 0.0f);
        // The opposite sign mirrors the flap, so both wings rise together.
        for (int w : rig.wingsRight) Swing(a, m, w, len, 2, glm::vec3(0, 0, -10), 0.0f);
        m.animations.push_back(a);
    }
    {
        Animation a{"a1", {}, {}};
        const float len = 2.4f;
        // Front and hind legs of a side are half a cycle apart and the right side is the reverse
        // of the left, so the front left leg moves with the hind right one, as in a trot. This
        // relies on the front leg coming first in each list.
        for (size_t i = 0; i < rig.legsLeft.size(); ++i)
            Swing(a, m, rig.legsLeft[i], len, 3, glm::vec3(rig.legSwing, 0, 0),
                  i % 2 ? 3.14159f : 0.0f);
        for (size_t i = 0; i < rig.legsRight.size(); ++i)
            Swing(a, m, rig.legsRight[i], len, 3, glm::vec3(rig.legSwing, 0, 0),
                  i % 2 ? 0.0f : 3.14159f);
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 4, glm::vec3(0, 0, 35), 0.0f);
        for (int w : rig.wingsRight) Swing(a, m, w, len, 4, glm::vec3(0, 0, -35), 0.0f);
        Swing(a, m, rig.head, len, 3, glm::vec3(6, 0, 0), 1.0f);
        Swing(a, m, rig.tail, len, 3, glm::vec3(0, 25, 0), 0.0f);
        if (rig.pivot >= 0) {
            std::vector<glm::vec3> v;
            const auto t = Times(len, 24);
            // The absolute value turns three sine cycles into six small rises, one per step. The
            // keys hold full positions rather than offsets, hence the added rest position.
            for (size_t i = 0; i < t.size(); ++i)
                v.push_back(
                    pr + glm::vec3(0, 0.03f * std::abs(std::sin(6.2831853f * 3 * t[i] / len)), 0));
            a.channels.push_back(TranslationKeys(rig.pivot, t, v));
        }
        m.animations.push_back(a);
    }
    {
        Animation a{"a2", {}, {}};
        const float len = 1.6f;
        if (rig.pivot >= 0) {
            // A short crouch, a jump to full height at 0.55 s, a landing, then a second hop of
            // half the height: 0.25 and 0.125 with the default. The pivot rests for the last
            // quarter second.
            a.channels.push_back(
                TranslationKeys(rig.pivot, {0.0f, 0.25f, 0.55f, 0.85f, 1.1f, 1.35f, 1.6f},
                                {pr, pr - glm::vec3(0, 0.03f, 0), pr + glm::vec3(0, rig.jump, 0),
                                 pr, pr + glm::vec3(0, rig.jump * 0.5f, 0), pr, pr}));
        }
        Swing(a, m, rig.head, len, 2, glm::vec3(-12, 0, 0), 0.0f);
        Swing(a, m, rig.tail, len, 4, glm::vec3(0, 30, 0), 0.0f);
        for (int e : rig.ears) Swing(a, m, e, len, 4, glm::vec3(0, 0, 15), 0.0f);
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 5, glm::vec3(0, 0, 40), 0.0f);
        for (int w : rig.wingsRight) Swing(a, m, w, len, 5, glm::vec3(0, 0, -40), 0.0f);
        m.animations.push_back(a);
    }
    {
        Animation a{"a3", {}, {}};
        const float len = 2.5f;
        if (rig.pivot >= 0) {
            std::vector<glm::vec3> e;
            const auto t = Times(len, 8);
            // Steps of 45 degrees are needed because 0 and 360 degrees are the same orientation:
            // with only those two keys nothing would turn.
            for (size_t i = 0; i < t.size(); ++i) e.push_back(glm::vec3(0, 360.0f * i / 8, 0));
            a.channels.push_back(RotationKeys(rig.pivot, t, e, Rest(m, rig.pivot)));
        }
        for (size_t i = 0; i < rig.legsLeft.size(); ++i)
            Swing(a, m, rig.legsLeft[i], len, 4, glm::vec3(rig.legSwing * 0.7f, 0, 0),
                  i % 2 ? 3.14159f : 0.0f);
        for (size_t i = 0; i < rig.legsRight.size(); ++i)
            Swing(a, m, rig.legsRight[i], len, 4, glm::vec3(rig.legSwing * 0.7f, 0, 0),
                  i % 2 ? 0.0f : 3.14159f);
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 6, glm::vec3(0, 0, 35), 0.0f);
        for (int w : rig.wingsRight) Swing(a, m, w, len, 6, glm::vec3(0, 0, -35), 0.0f);
        m.animations.push_back(a);
    }
    {
        Animation a{"eat", {}, {}};
        if (rig.head >= 0) {
            // The head dips by 28 degrees, stays down until 0.7 s, nods between smaller angles as
            // if chewing, and returns to rest.
            a.channels.push_back(RotationKeys(
                rig.head, {0.0f, 0.4f, 0.7f, 0.9f, 1.1f, 1.3f, 1.5f, 1.9f},
                {glm::vec3(0), glm::vec3(28, 0, 0), glm::vec3(28, 0, 0), glm::vec3(18, 0, 0),
                 glm::vec3(26, 0, 0), glm::vec3(16, 0, 0), glm::vec3(24, 0, 0), glm::vec3(0)},
                Rest(m, rig.head)));
        }
        Swing(a, m, rig.tail, 1.9f, 3, glm::vec3(0, 30, 0), 0.0f);
        // Falls just after the head reaches its lowest point at 0.4 s and inside the pause there.
        // Move it along if the dip is retimed.
        a.events.push_back({0.45f, "onAnimalChi"});
        m.animations.push_back(a);
    }
    {
        Animation a{"noteat", {}, {}};
        Swing(a, m, rig.head, 1.5f, 3, glm::vec3(0, 28, 0), 0.0f);
        for (int e : rig.ears) Swing(a, m, e, 1.5f, 3, glm::vec3(0, 0, -12), 0.0f);
        Hold(a, m, rig.tail, 1.5f);
        m.animations.push_back(a);
    }
}

// Adds only the idle clip and "a1" to "a3"; unlike the creature set it has no "eat" or "noteat".
void AddFlyerAnimations(Model& m, const Rig& rig) {
    const glm::vec3 pr = rig.pivotRest;
    {
        Animation a{"daiji", {}, {}};
        const float len = 3.0f;
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 2, glm::vec3(0, 0, 12), 0.0f);
        for (int w : rig.wingsRight) Swing(a, m, w, len, 2, glm::vec3(0, 0, -12), 0.0f);
        Swing(a, m, rig.head, len, 1, glm::vec3(0, 8, 0), 0.0f);
        for (int e : rig.ears) Swing(a, m, e, len, 2, glm::vec3(8, 0, 0), 0.0f);
        Hold(a, m, rig.pivot, len);
        m.animations.push_back(a);
    }
    {
        Animation a{"a1", {}, {}};
        const float len = 2.0f;
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 10, glm::vec3(0, 0, 45), 0.0f);
        for (int w : rig.wingsRight) Swing(a, m, w, len, 10, glm::vec3(0, 0, -45), 0.0f);
        if (rig.pivot >= 0)
            a.channels.push_back(
                TranslationKeys(rig.pivot, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f},
                                {pr, pr + glm::vec3(0, 0.35f, 0), pr + glm::vec3(0, 0.45f, 0),
                                 pr + glm::vec3(0, 0.35f, 0), pr}));
        m.animations.push_back(a);
    }
    {
        Animation a{"a2", {}, {}};
        const float len = 3.0f;
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 14, glm::vec3(0, 0, 45), 0.0f);
        for (int w : rig.wingsRight) Swing(a, m, w, len, 14, glm::vec3(0, 0, -45), 0.0f);
        if (rig.pivot >= 0) {
            std::vector<glm::vec3> p, e;
            const auto t = Times(len, 12);
            for (size_t i = 0; i < t.size(); ++i) {
                const float ang = 6.2831853f * i / 12;
                const float lift = std::sin(3.14159f * i / 12) * 0.4f;
                // A circle of radius 0.5 that starts and ends at the rest position, with its
                // centre 0.5 behind it. Halfway round the figure is 1.0 back and at its highest,
                // 0.4 up.
                p.push_back(pr + glm::vec3(0.5f * std::sin(ang), lift, 0.5f * (std::cos(ang) - 1)));
                // The extra 90 degrees points the figure along its path: near the start the circle
                // runs towards +X while the figure faces +Z. The first and last keys leave it out,
                // so the clip begins and ends facing forward.
                e.push_back(glm::vec3(0, 360.0f * i / 12 + 90.0f * (i > 0 && i < 12), 0));
            }
            e.front() = glm::vec3(0);
            e.back() = glm::vec3(0, 360, 0);
            a.channels.push_back(TranslationKeys(rig.pivot, t, p));
            a.channels.push_back(RotationKeys(rig.pivot, t, e, Rest(m, rig.pivot)));
        }
        m.animations.push_back(a);
    }
    {
        Animation a{"a3", {}, {}};
        const float len = 2.0f;
        for (int w : rig.wingsLeft) Swing(a, m, w, len, 3, glm::vec3(0, 0, 60), 0.0f);
        for (int w : rig.wingsRight) Swing(a, m, w, len, 3, glm::vec3(0, 0, -60), 0.0f);
        // Legs on one side move together and the two sides alternate, unlike the diagonal pairs of
        // the creature walk.
        for (size_t i = 0; i < rig.legsLeft.size(); ++i)
            Swing(a, m, rig.legsLeft[i], len, 4, glm::vec3(rig.legSwing, 0, 0), 0.0f);
        for (size_t i = 0; i < rig.legsRight.size(); ++i)
            Swing(a, m, rig.legsRight[i], len, 4, glm::vec3(rig.legSwing, 0, 0), 3.14159f);
        Swing(a, m, rig.head, len, 2, glm::vec3(10, 0, 0), 0.0f);
        m.animations.push_back(a);
    }
}

}  // namespace orvella::kit
