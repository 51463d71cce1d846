// The animals course: toy-like figures built from ellipsoids and rounded limbs. Units are
// arbitrary (about 1.5 units long); FigureRealSize gives the real size for the size comparison.
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/SceneProps.h"

#include <cmath>

namespace orvella {

using namespace kit;

namespace {

// The steps depend on their order. Quad's constructor has already made the eye materials, Pivot
// must run before Legs because the legs hang from rig.pivot, and Finish comes last because it
// sizes the collider to the model's bounds and builds the animations from the filled rig. Meshes
// or rig roles added after Finish would be left out of that work.
Model Panda(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int w = m.AddMaterial("fur_white", Hex(0xF7F5EE));
    const int k = m.AddMaterial("fur_black", Hex(0x2B2B2E));
    const int nose = m.AddMaterial("nose", Hex(0x111111), 0.3f);
    // Pivot also stores the node in the rig. Until then rig.pivot is -1, which Legs would pass on
    // as the parent.
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.55f, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.42f, 0.38f, 0.55f)), w);
    // The black band over the shoulders.
    m.AddMesh(q.rig.body,
              Ellipsoid(glm::vec3(0.44f, 0.36f, 0.2f)).Transformed(Trs(glm::vec3(0, 0.02f, 0.22f))),
              k);
    // Hip height equals leg length, so the paws end at the ground. With r = 0.13 the paw centre is
    // at 0.45 - 0.45 + 0.0715 and its half height is 0.078, so the sole is at about -0.007.
    q.Legs(glm::vec3(0.22f, 0.45f, 0.32f), glm::vec3(0.22f, 0.45f, -0.32f), 0.45f, 0.13f, k, k);
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 0.88f, 0.5f));
    const int h = q.rig.head;
    m.AddMesh(h, Ellipsoid(glm::vec3(0.33f, 0.29f, 0.3f)), w);
    m.AddMesh(h,
              Ellipsoid(glm::vec3(0.14f, 0.1f, 0.1f)).Transformed(Trs(glm::vec3(0, -0.08f, 0.26f))),
              w);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.05f, 0.035f, 0.03f)).Transformed(Trs(glm::vec3(0, -0.04f, 0.36f))),
        nose);
    // s is -1 and then 1, so a factor of s on x mirrors a part. The tilt about z needs the same
    // factor, or both patches would lean the same way.
    for (int s = -1; s <= 1; s += 2) {
        // Black eye patches, tilted like a panda's.
        m.AddMesh(
            h,
            Ellipsoid(glm::vec3(0.07f, 0.1f, 0.05f))
                .Transformed(Trs(glm::vec3(0.11f * s, 0.04f, 0.25f), glm::vec3(0, 0, 35.0f * s))),
            k);
        // The ears are nodes of their own, listed in the rig, so an animation can move them
        // separately from the head mesh.
        const int ear =
            m.AddNode(h, s < 0 ? "ear_l" : "ear_r", glm::vec3(0.22f * s, 0.22f, -0.02f));
        m.AddMesh(ear, Ellipsoid(glm::vec3(0.1f, 0.1f, 0.05f)), k);
        q.rig.ears.push_back(ear);
    }
    // Called once, outside the mirror loop, because AddEyes mirrors the position in x itself.
    AddEyes(m, h, glm::vec3(0.11f, 0.05f, 0.29f), 0.03f, q.white, q.black);
    q.rig.tail = m.AddNode(p, "tail", glm::vec3(0, 0.7f, -0.55f));
    m.AddMesh(q.rig.tail, Sphere(0.08f), w);
    // A child of the head, so the target follows when the head moves. The position is relative to
    // the head: at rest it lies at y = 0.88 - 0.15 = 0.73 and z = 0.5 + 0.35 = 0.85 under the
    // pivot.
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.15f, 0.35f));
    // The food point is a child of the root, not of the pivot, so it stays put while the figure
    // jumps or turns.
    q.Finish(glm::vec3(0, 0.05f, 0.85f));
    // q.m is a member, not a local variable, so a plain return would copy the whole model. The
    // reference m must not be used after this.
    return std::move(q.m);
}

Model Lion(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int fur = m.AddMaterial("fur", Hex(0xE8B04A));
    const int mane = m.AddMaterial("mane", Hex(0xA0521D));
    const int muzzle = m.AddMaterial("muzzle", Hex(0xF6DDA8));
    const int nose = m.AddMaterial("nose", Hex(0x5A2E1A), 0.3f);
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.62f, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.3f, 0.3f, 0.62f)), fur);
    q.Legs(glm::vec3(0.17f, 0.5f, 0.4f), glm::vec3(0.17f, 0.5f, -0.42f), 0.55f, 0.1f, fur, fur);
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 0.95f, 0.62f));
    const int h = q.rig.head;
    // The mane: a ring of puffs around the face.
    for (int i = 0; i < 12; ++i) {
        // Steps of 30 degrees in the plane of the face: i = 0 gives (0.27, 0) and i = 3 gives (0,
        // 0.27). Neighbouring centres are about 0.14 apart and the puffs are 0.28 wide, so they
        // overlap without gaps.
        const float a = 6.2831853f * i / 12;
        m.AddMesh(h,
                  Sphere(0.14f).Transformed(
                      Trs(glm::vec3(0.27f * std::cos(a), 0.27f * std::sin(a), -0.06f))),
                  mane);
    }
    // Fills the middle of the ring from behind. Its front reaches z = 0.12, short of the face at
    // 0.2, so the fur still shows.
    m.AddMesh(h, Ellipsoid(glm::vec3(0.3f, 0.3f, 0.22f)).Transformed(Trs(glm::vec3(0, 0, -0.1f))),
              mane);
    m.AddMesh(h, Ellipsoid(glm::vec3(0.22f, 0.22f, 0.2f)), fur);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.12f, 0.09f, 0.1f)).Transformed(Trs(glm::vec3(0, -0.07f, 0.16f))),
        muzzle);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.045f, 0.03f, 0.03f)).Transformed(Trs(glm::vec3(0, -0.02f, 0.26f))),
        nose);
    for (int s = -1; s <= 1; s += 2) {
        const int ear = m.AddNode(h, s < 0 ? "ear_l" : "ear_r", glm::vec3(0.15f * s, 0.18f, 0.02f));
        m.AddMesh(ear, Ellipsoid(glm::vec3(0.06f, 0.06f, 0.03f)), fur);
        q.rig.ears.push_back(ear);
    }
    AddEyes(m, h, glm::vec3(0.08f, 0.06f, 0.17f), 0.028f, q.white, q.black);
    // The rest angle slopes the tail down: the limb itself runs almost straight back along -Z. The
    // tuft is on the same node and so moves with the tail.
    q.rig.tail = m.AddNode(p, "tail", glm::vec3(0, 0.72f, -0.6f), glm::vec3(-35, 0, 0));
    m.AddMesh(q.rig.tail, Limb(glm::vec3(0), glm::vec3(0, -0.05f, -0.5f), 0.035f, 0.03f), fur);
    m.AddMesh(q.rig.tail, Sphere(0.07f).Transformed(Trs(glm::vec3(0, -0.05f, -0.52f))), mane);
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.12f, 0.25f));
    q.Finish(glm::vec3(0, 0.05f, 0.95f));
    return std::move(q.m);
}

Model Elephant(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int skin = m.AddMaterial("skin", Hex(0x9AA3B0));
    const int dark = m.AddMaterial("skin_dark", Hex(0x7D8694));
    const int tusk = m.AddMaterial("tusk", Hex(0xFFF8E6), 0.4f);
    const int ear_in = m.AddMaterial("ear_inner", Hex(0xE7B9B9));
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.85f, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.48f, 0.45f, 0.68f)), skin);
    q.Legs(glm::vec3(0.27f, 0.65f, 0.38f), glm::vec3(0.27f, 0.65f, -0.4f), 0.65f, 0.16f, skin,
           dark);
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 1.12f, 0.62f));
    const int h = q.rig.head;
    m.AddMesh(h, Ellipsoid(glm::vec3(0.32f, 0.33f, 0.3f)), skin);
    // Trunk: a curved chain of tapering segments.
    glm::vec3 a(0, -0.05f, 0.25f);
    // Each segment starts at the end point and end radius of the one before, so the trunk has no
    // steps. Six factors of 0.86 take the radius from 0.1 to about 0.04.
    float r = 0.1f;
    for (int i = 0; i < 6; ++i) {
        // The angle below the forward direction grows from 0.35 to 1.75 radians. The first segment
        // moves 0.12 forward and 0.06 down; the last is past a right angle, so it drops 0.15 and
        // curls back by 0.02.
        const float ang = 0.35f + 0.28f * i;
        glm::vec3 b = a + glm::vec3(0, -0.13f * std::sin(ang) - 0.02f, 0.13f * std::cos(ang));
        m.AddMesh(h, Limb(a, b, r, r * 0.86f), skin);
        a = b;
        r *= 0.86f;
    }
    for (int s = -1; s <= 1; s += 2) {
        // The sign on the 25 degree turn about y sweeps both ears backwards. The flap is shifted
        // outwards by 0.15 from its node, so it turns near its inner edge instead of about its
        // centre.
        const int ear = m.AddNode(h, s < 0 ? "ear_l" : "ear_r", glm::vec3(0.3f * s, 0.05f, -0.05f),
                                  glm::vec3(0, 25.0f * s, 0));
        m.AddMesh(
            ear,
            Ellipsoid(glm::vec3(0.28f, 0.32f, 0.05f)).Transformed(Trs(glm::vec3(0.15f * s, 0, 0))),
            skin);
        // Reaches z = 0.06 against 0.05 for the outer flap, so the lining shows only on the front.
        m.AddMesh(ear,
                  Ellipsoid(glm::vec3(0.22f, 0.26f, 0.03f))
                      .Transformed(Trs(glm::vec3(0.15f * s, 0, 0.03f))),
                  ear_in);
        q.rig.ears.push_back(ear);
        m.AddMesh(h,
                  Limb(glm::vec3(0.12f * s, -0.14f, 0.22f), glm::vec3(0.15f * s, -0.22f, 0.42f),
                       0.035f, 0.02f),
                  tusk);
    }
    AddEyes(m, h, glm::vec3(0.15f, 0.06f, 0.25f), 0.03f, q.white, q.black);
    q.rig.tail = m.AddNode(p, "tail", glm::vec3(0, 0.95f, -0.66f), glm::vec3(-20, 0, 0));
    m.AddMesh(q.rig.tail, Limb(glm::vec3(0), glm::vec3(0, -0.35f, -0.06f), 0.03f, 0.02f), dark);
    // Placed by the end of the trunk, which finishes near (0, -0.77, 0.6) relative to the head,
    // instead of at the mouth.
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.6f, 0.7f));
    q.Finish(glm::vec3(0, 0.05f, 1.25f));
    return std::move(q.m);
}

Model Giraffe(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int fur = m.AddMaterial("fur", Hex(0xF2C14E));
    const int spot = m.AddMaterial("spots", Hex(0xA8551F));
    const int horn = m.AddMaterial("ossicone", Hex(0x6B3E1E));
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 1.2f, 0));
    m.AddMesh(
        q.rig.body,
        Ellipsoid(glm::vec3(0.28f, 0.3f, 0.5f)).Transformed(Trs(glm::vec3(0), glm::vec3(-8, 0, 0))),
        fur);
    // Patches on the coat, a fixed pattern so the giraffe always looks the same.
    const glm::vec3 spots[] = {
        {0.27f, 0.05f, 0.2f},  {0.26f, -0.05f, -0.15f},  {0.24f, 0.14f, -0.02f},
        {-0.27f, 0.05f, 0.1f}, {-0.26f, -0.07f, -0.22f}, {-0.24f, 0.13f, 0.28f},
        {0.0f, 0.29f, 0.0f},   {0.1f, 0.27f, -0.28f},    {-0.1f, 0.27f, 0.3f}};
    // Must match the radii of the body ellipsoid above, or the patches would float or sink in.
    const glm::vec3 radii(0.28f, 0.3f, 0.5f);
    for (const auto& s : spots) {
        // Project the spot onto the (unrotated) body ellipsoid and lay it flat on the surface.
        const glm::vec3 d = glm::normalize(s / radii);
        // Dividing by the radii turns the ellipsoid into a unit sphere, where normalising finds
        // the surface, and multiplying turns it back: (0, 0.29, 0) becomes (0, 0.3, 0). A spot at
        // the centre would divide by zero length, so none may be listed.
        const glm::vec3 onSurface = d * radii;
        // The normal of an ellipsoid is the position divided by the squared radii. The plain
        // direction from the centre would be right only for a sphere.
        const glm::vec3 n = glm::normalize(onSurface / (radii * radii));
        // The patch was worked out on the unrotated body, so it needs the same -8 degree tilt as
        // the body mesh.
        m.AddMesh(q.rig.body,
                  Patch(onSurface, n, glm::vec2(0.085f, 0.07f), 0.025f)
                      .Transformed(Trs(glm::vec3(0), glm::vec3(-8, 0, 0))),
                  spot);
    }
    q.Legs(glm::vec3(0.16f, 1.0f, 0.32f), glm::vec3(0.16f, 1.0f, -0.32f), 1.0f, 0.075f, fur, horn);
    // The long neck is part of the head rig so that eating bends it down.
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 1.35f, 0.38f), glm::vec3(-25, 0, 0));
    const int h = q.rig.head;
    m.AddMesh(h, Limb(glm::vec3(0), glm::vec3(0, 0.95f, 0.05f), 0.13f, 0.08f), fur);
    for (int i = 0; i < 4; ++i)
        for (int s = -1; s <= 1; s += 2) {
            const float y = 0.2f + 0.2f * i;
            // Follows the taper of the neck, from 0.13 at the base to 0.08 at 0.95; at y = 0.4 it
            // gives about 0.109. The 0.05 * y in the patch centre likewise approximates the
            // forward drift of the neck's axis.
            const float r = 0.13f - 0.05f * y / 0.95f;
            // Angle from the front of the neck. Rows alternate between 0.4 and 0.6 radians, so the
            // pairs do not line up in straight columns.
            const float a = (i % 2 ? 0.6f : -0.4f) * s;
            const glm::vec3 n(std::sin(a), 0, std::cos(a));
            m.AddMesh(h,
                      Patch(glm::vec3(n.x * r, y, n.z * r + 0.05f * y), n, glm::vec2(0.05f, 0.06f),
                            0.015f),
                      spot);
        }
    // Turned by +25 degrees to cancel the -25 of the neck, which keeps the face level at rest.
    // Face parts hang here, since the origin of the head node is at the base of the neck.
    const int skull = m.AddNode(h, "skull", glm::vec3(0, 1.0f, 0.08f), glm::vec3(25, 0, 0));
    m.AddMesh(skull,
              Ellipsoid(glm::vec3(0.12f, 0.12f, 0.24f)).Transformed(Trs(glm::vec3(0, 0, 0.08f))),
              fur);
    for (int s = -1; s <= 1; s += 2) {
        m.AddMesh(skull,
                  Limb(glm::vec3(0.05f * s, 0.08f, -0.04f), glm::vec3(0.06f * s, 0.22f, -0.06f),
                       0.02f, 0.035f),
                  horn);
        // The mesh sits above the node's origin, so the ear leans outwards from its root.
        const int ear = m.AddNode(skull, s < 0 ? "ear_l" : "ear_r",
                                  glm::vec3(0.12f * s, 0.07f, -0.08f), glm::vec3(0, 0, -50.0f * s));
        m.AddMesh(
            ear, Ellipsoid(glm::vec3(0.03f, 0.08f, 0.02f)).Transformed(Trs(glm::vec3(0, 0.06f, 0))),
            fur);
        q.rig.ears.push_back(ear);
    }
    AddEyes(m, skull, glm::vec3(0.09f, 0.05f, 0.12f), 0.025f, q.white, q.black);
    q.rig.tail = m.AddNode(p, "tail", glm::vec3(0, 1.3f, -0.48f), glm::vec3(-15, 0, 0));
    m.AddMesh(q.rig.tail, Limb(glm::vec3(0), glm::vec3(0, -0.45f, -0.05f), 0.025f, 0.02f), fur);
    m.AddMesh(
        q.rig.tail,
        Ellipsoid(glm::vec3(0.04f, 0.08f, 0.04f)).Transformed(Trs(glm::vec3(0, -0.5f, -0.05f))),
        horn);
    m.AddNode(skull, "foodtarget", glm::vec3(0, -0.06f, 0.3f));
    // High up, unlike the 0.05 used for the other animals, to suit the height of the head.
    q.Finish(glm::vec3(0, 1.9f, 1.2f));
    return std::move(q.m);
}

Model Rabbit(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int fur = m.AddMaterial("fur", Hex(0xF4EEE6));
    const int pink = m.AddMaterial("pink", Hex(0xF4A7B9));
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.42f, -0.05f));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.34f, 0.36f, 0.45f)), fur);
    // Short front legs and big folded hind legs.
    q.Legs(glm::vec3(0.13f, 0.3f, 0.28f), glm::vec3(0.22f, 0.3f, -0.2f), 0.3f, 0.08f, fur, fur);
    for (int i = 2; i < 4; ++i) {
        // Legs adds the front pair first and even indices to the left list, so entry 1 of either
        // list is a hind leg: i = 2 picks the left one, i = 3 the right. The thigh joins that node
        // and swings with the leg.
        const int leg = (i % 2 == 0 ? q.rig.legsLeft : q.rig.legsRight)[1];
        m.AddMesh(
            leg, Ellipsoid(glm::vec3(0.12f, 0.2f, 0.24f)).Transformed(Trs(glm::vec3(0, -0.08f, 0))),
            fur);
    }
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 0.82f, 0.3f));
    const int h = q.rig.head;
    m.AddMesh(h, Ellipsoid(glm::vec3(0.25f, 0.23f, 0.24f)), fur);
    m.AddMesh(
        h,
        Ellipsoid(glm::vec3(0.035f, 0.025f, 0.02f)).Transformed(Trs(glm::vec3(0, -0.02f, 0.24f))),
        pink);
    for (int s = -1; s <= 1; s += 2) {
        const int ear = m.AddNode(h, s < 0 ? "ear_l" : "ear_r", glm::vec3(0.09f * s, 0.17f, -0.03f),
                                  glm::vec3(-8, 0, -10.0f * s));
        m.AddMesh(
            ear, Ellipsoid(glm::vec3(0.07f, 0.28f, 0.04f)).Transformed(Trs(glm::vec3(0, 0.25f, 0))),
            fur);
        m.AddMesh(ear,
                  Ellipsoid(glm::vec3(0.045f, 0.22f, 0.02f))
                      .Transformed(Trs(glm::vec3(0, 0.25f, 0.025f))),
                  pink);
        q.rig.ears.push_back(ear);
        m.AddMesh(h,
                  Ellipsoid(glm::vec3(0.06f, 0.05f, 0.05f))
                      .Transformed(Trs(glm::vec3(0.04f * s, -0.07f, 0.2f))),
                  fur);
    }
    AddEyes(m, h, glm::vec3(0.1f, 0.05f, 0.19f), 0.035f, q.white, q.black);
    q.rig.tail = m.AddNode(p, "tail", glm::vec3(0, 0.4f, -0.5f));
    m.AddMesh(q.rig.tail, Sphere(0.1f), fur);
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.12f, 0.26f));
    // Must be set before Finish, which hands the rig to the animations; the default is 0.25.
    q.rig.jump = 0.4f;
    q.Finish(glm::vec3(0, 0.05f, 0.65f));
    return std::move(q.m);
}

// Uses Quad without calling Legs: feet and wings are made here and entered in the rig by hand.
// There is no tail or ear node, so rig.tail stays -1 and rig.ears stays empty.
Model Penguin(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int back = m.AddMaterial("feathers_back", Hex(0x23262E));
    const int belly = m.AddMaterial("feathers_belly", Hex(0xFAFAF7));
    const int orange = m.AddMaterial("beak", Hex(0xF59E1B));
    const int yellow = m.AddMaterial("cheek", Hex(0xFFD23F));
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.62f, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.36f, 0.56f, 0.32f)), back);
    m.AddMesh(
        q.rig.body,
        Ellipsoid(glm::vec3(0.29f, 0.48f, 0.22f)).Transformed(Trs(glm::vec3(0, -0.04f, 0.14f))),
        belly);
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 1.22f, 0.02f));
    const int h = q.rig.head;
    m.AddMesh(h, Sphere(0.25f), back);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.17f, 0.15f, 0.1f)).Transformed(Trs(glm::vec3(0, -0.03f, 0.17f))),
        belly);
    m.AddMesh(
        h,
        Cone(0.06f, 0.0f, 0.16f).Transformed(Trs(glm::vec3(0, -0.05f, 0.22f), glm::vec3(90, 0, 0))),
        orange);
    for (int s = -1; s <= 1; s += 2)
        m.AddMesh(h,
                  Ellipsoid(glm::vec3(0.06f, 0.04f, 0.03f))
                      .Transformed(Trs(glm::vec3(0.16f * s, 0.02f, 0.12f))),
                  yellow);
    AddEyes(m, h, glm::vec3(0.09f, 0.05f, 0.2f), 0.032f, q.white, q.black);
    for (int s = -1; s <= 1; s += 2) {
        // The node is at the shoulder and the mesh hangs 0.28 below it, so a flap about z swings
        // from the top. The 12 degree rest angle holds the tips away from the body.
        const int wing = m.AddNode(p, s < 0 ? "wing_l" : "wing_r", glm::vec3(0.34f * s, 0.85f, 0),
                                   glm::vec3(0, 0, 12.0f * s));
        m.AddMesh(
            wing,
            Ellipsoid(glm::vec3(0.05f, 0.32f, 0.14f)).Transformed(Trs(glm::vec3(0, -0.28f, 0))),
            back);
        (s < 0 ? q.rig.wingsLeft : q.rig.wingsRight).push_back(wing);
        // Entered in the leg lists below, so the feet take the leg swing. The sole rests exactly
        // on the ground: 0.12 - 0.08 - 0.04 = 0.
        const int foot =
            m.AddNode(p, s < 0 ? "foot_l" : "foot_r", glm::vec3(0.13f * s, 0.12f, 0.05f));
        m.AddMesh(
            foot,
            Ellipsoid(glm::vec3(0.09f, 0.04f, 0.14f)).Transformed(Trs(glm::vec3(0, -0.08f, 0.08f))),
            orange);
        (s < 0 ? q.rig.legsLeft : q.rig.legsRight).push_back(foot);
    }
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.06f, 0.36f));
    q.rig.legSwing = 15.0f;
    // Finish creates the animation "a2", which the splash below refers to by name, so it has to
    // come first.
    q.Finish(glm::vec3(0, 0.05f, 0.6f));
    // A swimmer at heart: its happy jump lands with a splash, twice.
    AddSplash(m, "a2", {0.85f, 1.35f});
    return std::move(q.m);
}

}  // namespace

// Kinds are compared exactly, including case. Any other text, even an empty one, gives a penguin
// and no error, so a new animal needs its own line before the last return.
Model BuildAnimal(const std::string& kind, const std::string& rootName) {
    if (kind == "panda") return Panda(rootName);
    if (kind == "lion") return Lion(rootName);
    if (kind == "elephant") return Elephant(rootName);
    if (kind == "giraffe") return Giraffe(rootName);
    if (kind == "rabbit") return Rabbit(rootName);
    return Penguin(rootName);
}

}  // namespace orvella
