// The dinosaurs course: chunky toy dinosaurs with the features that tell them apart (the big head
// and tiny arms of Tyrannosaurus, the frill and horns of Triceratops, the long neck of
// Brachiosaurus, the back plates of Stegosaurus, the armour and tail club of Ankylosaurus).
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"

#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace orvella {

using namespace kit;

namespace {

// A tail as a chain of tapering limbs from the hip backwards, on its own node.
int Tail(Quad& q, glm::vec3 at, float len, float r0, int mat, float droop = 0.15f) {
    // Parented to the pivot, so Pivot must have run first. The five limbs share this one node,
    // which means the tail swings as one stiff piece from the hip.
    const int t = q.m.AddNode(q.rig.pivot, "tail", at);
    glm::vec3 a(0);
    float r = r0;
    for (int i = 0; i < 5; ++i) {
        // Each segment runs len / 5 backwards. The first two drop by droop * len / 5 and the last
        // three by 0.3 of that, so the tail falls near the hip and then levels out. The whole drop
        // is 0.58 * droop * len: with len 1.1 and droop 0.3 it ends about 0.19 below the hip.
        const glm::vec3 b = a + glm::vec3(0, -droop * len / 5 * (i < 2 ? 1.0f : 0.3f), -len / 5);
        q.m.AddMesh(t, Limb(a, b, r, r * 0.72f), mat);
        a = b;
        // The next limb starts with the radius this one ended with, which keeps the joints flush.
        // Starting from 0.2, the tip comes out at about 0.039.
        r *= 0.72f;
    }
    q.rig.tail = t;
    return t;
}

// The builders here share one order: Pivot first, because the other parts hang from it, then the
// nodes and their rig roles, and Finish last, because it reads both. A role left at -1 is simply
// not animated, except the body, which Finish needs for the collider.
Model Trex(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int skin = m.AddMaterial("skin", Hex(0x6FAE4A));
    const int belly = m.AddMaterial("belly", Hex(0xE8D69A));
    const int teeth = m.AddMaterial("teeth", Hex(0xFFFFFF), 0.3f);
    const int mouth = m.AddMaterial("mouth", Hex(0xB23A3A));
    const int p = q.Pivot(glm::vec3(0));
    // The negative turn about x lifts the +Z end, giving the body its raised chest. Meshes on this
    // node, and the arms below it, inherit the tilt.
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.95f, 0), glm::vec3(-12, 0, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.32f, 0.36f, 0.55f)), skin);
    m.AddMesh(
        q.rig.body,
        Ellipsoid(glm::vec3(0.24f, 0.26f, 0.42f)).Transformed(Trs(glm::vec3(0, -0.14f, 0.06f))),
        belly);
    // s is -1 for the left side and +1 for the right, and it mirrors x. The legs are made by hand
    // because Quad::Legs builds four. The hip at 0.85 less the foot centre at 0.8 and its half
    // height of 0.05 puts the sole at ground level. With one leg per side, the walk clip moves the
    // two in opposite phase.
    for (int s = -1; s <= 1; s += 2) {
        const int leg =
            m.AddNode(p, s < 0 ? "leg_l" : "leg_r", glm::vec3(0.24f * s, 0.85f, -0.12f));
        m.AddMesh(
            leg, Ellipsoid(glm::vec3(0.14f, 0.3f, 0.22f)).Transformed(Trs(glm::vec3(0, -0.15f, 0))),
            skin);
        m.AddMesh(leg,
                  Limb(glm::vec3(0, -0.35f, -0.05f), glm::vec3(0, -0.75f, 0.02f), 0.09f, 0.07f),
                  skin);
        m.AddMesh(
            leg,
            Ellipsoid(glm::vec3(0.1f, 0.05f, 0.16f)).Transformed(Trs(glm::vec3(0, -0.8f, 0.08f))),
            skin);
        (s < 0 ? q.rig.legsLeft : q.rig.legsRight).push_back(leg);
        // The famous tiny arms with two fingers.
        const int arm =
            m.AddNode(q.rig.body, s < 0 ? "arm_l" : "arm_r", glm::vec3(0.2f * s, -0.05f, 0.42f));
        m.AddMesh(arm, Limb(glm::vec3(0), glm::vec3(0.02f * s, -0.12f, 0.1f), 0.04f, 0.03f), skin);
        m.AddMesh(arm,
                  Limb(glm::vec3(0.02f * s, -0.12f, 0.1f), glm::vec3(0.02f * s, -0.1f, 0.16f),
                       0.02f, 0.012f),
                  skin);
    }
    // The head hangs from the pivot rather than the body, so the body's tilt and its breathing
    // scale do not reach it, while jumps and turns still do.
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 1.42f, 0.52f));
    const int h = q.rig.head;
    m.AddMesh(h,
              Ellipsoid(glm::vec3(0.22f, 0.2f, 0.32f)).Transformed(Trs(glm::vec3(0, 0.02f, 0.1f))),
              skin);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.19f, 0.08f, 0.28f)).Transformed(Trs(glm::vec3(0, -0.15f, 0.12f))),
        skin);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.17f, 0.03f, 0.26f)).Transformed(Trs(glm::vec3(0, -0.09f, 0.13f))),
        mouth);
    for (int i = 0; i < 6; ++i)
        for (int s = -1; s <= 1; s += 2) {
            // Six teeth per side, from z = 0.32 at the front back to 0.02.
            const float z = 0.32f - 0.06f * i;
            // Places the tooth on an ellipse that follows the mouth: centre z 0.13, half length
            // sqrt(0.07), about 0.26, and half width 0.15. The front tooth at z = 0.32 gets x of
            // about 0.10, the one at z = 0.14 nearly the full 0.15. The max keeps the root real if
            // more teeth or wider spacing push z beyond the ellipse.
            const float x =
                0.15f * std::sqrt(std::max(0.0f, 1.0f - (z - 0.13f) * (z - 0.13f) / 0.07f)) * s;
            // A cone points up by default, so the half turn about x makes the tooth hang down.
            m.AddMesh(h,
                      Cone(0.018f, 0.0f, 0.05f)
                          .Transformed(Trs(glm::vec3(x, -0.05f, z), glm::vec3(180, 0, 0))),
                      teeth);
        }
    AddEyes(m, h, glm::vec3(0.15f, 0.1f, 0.14f), 0.035f, q.white, q.black);
    Tail(q, glm::vec3(0, 1.02f, -0.45f), 1.1f, 0.2f, skin, 0.3f);
    // A child of the head, so the point follows the nod of the eating clip.
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.1f, 0.4f));
    // Must be set before Finish, which bakes the swing angle into the walk and turn keys. It is
    // smaller than the default of 22 degrees.
    q.rig.legSwing = 18.0f;
    q.Finish(glm::vec3(0, 0.05f, 1.1f));
    // q.m is a member, which a return statement does not move by itself; without std::move the
    // whole model would be copied. The reference m must not be used after this.
    return std::move(q.m);
}

Model Triceratops(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int skin = m.AddMaterial("skin", Hex(0xE39B3B));
    const int frill = m.AddMaterial("frill", Hex(0xC0552A));
    const int horn = m.AddMaterial("horn", Hex(0xFFF3D6), 0.4f);
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.62f, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.38f, 0.36f, 0.6f)), skin);
    // A hip height equal to the leg length brings the front soles to about ground level, so change
    // the two together.
    q.Legs(glm::vec3(0.24f, 0.48f, 0.35f), glm::vec3(0.25f, 0.5f, -0.33f), 0.48f, 0.12f, skin,
           skin);
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 0.7f, 0.62f));
    const int h = q.rig.head;
    m.AddMesh(h,
              Ellipsoid(glm::vec3(0.2f, 0.2f, 0.28f)).Transformed(Trs(glm::vec3(0, -0.02f, 0.12f))),
              skin);
    m.AddMesh(
        h,
        Cone(0.07f, 0.0f, 0.14f).Transformed(Trs(glm::vec3(0, -0.1f, 0.38f), glm::vec3(90, 0, 0))),
        horn);
    // A thin disc facing forward, with its top leaning back by 25 degrees.
    m.AddMesh(h,
              Ellipsoid(glm::vec3(0.36f, 0.34f, 0.05f))
                  .Transformed(Trs(glm::vec3(0, 0.16f, -0.08f), glm::vec3(-25, 0, 0))),
              frill);
    for (int s = -1; s <= 1; s += 2) {
        // Brow horns: 70 degrees about x lays the cone forward with a slight rise, and the small
        // turn about z, signed by the side, spreads the tips outward.
        m.AddMesh(
            h,
            Cone(0.045f, 0.0f, 0.34f)
                .Transformed(Trs(glm::vec3(0.1f * s, 0.12f, 0.18f), glm::vec3(70, 0, -8.0f * s))),
            horn);
        for (int i = 0; i < 4; ++i) {
            // Studs along the upper rim of the frill, from 0.4 to 1.45 radians on each half.
            // Height and depth both follow sin(a), because the frill leans back: the last stud
            // sits at y of about 0.49 and z of about -0.23. Changing the frill's size or tilt
            // means changing these factors too.
            const float a = 0.4f + 0.35f * i;
            m.AddMesh(h,
                      Sphere(0.04f).Transformed(
                          Trs(glm::vec3(0.35f * std::cos(a) * s, 0.16f + 0.33f * std::sin(a),
                                        -0.08f - 0.15f * std::sin(a)))),
                      horn);
        }
    }
    AddEyes(m, h, glm::vec3(0.15f, 0.05f, 0.22f), 0.032f, q.white, q.black);
    Tail(q, glm::vec3(0, 0.65f, -0.55f), 0.6f, 0.15f, skin);
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.15f, 0.35f));
    q.Finish(glm::vec3(0, 0.05f, 1.1f));
    return std::move(q.m);
}

Model Brachiosaurus(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int skin = m.AddMaterial("skin", Hex(0x5C9BD1));
    const int belly = m.AddMaterial("belly", Hex(0xCFE3F2));
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.95f, 0), glm::vec3(-10, 0, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.36f, 0.38f, 0.6f)), skin);
    m.AddMesh(q.rig.body,
              Ellipsoid(glm::vec3(0.28f, 0.2f, 0.45f)).Transformed(Trs(glm::vec3(0, -0.2f, 0.05f))),
              belly);
    // Front legs longer than hind legs: the back slopes down to the tail.
    q.Legs(glm::vec3(0.22f, 0.85f, 0.35f), glm::vec3(0.22f, 0.75f, -0.35f), 0.8f, 0.12f, skin,
           skin);
    for (int i = 2; i < 4; ++i) {
        // Legs adds the front leg of a side before the hind one, so index 1 is the hind leg: i = 2
        // picks the left one and i = 3 the right.
        const int leg = (i % 2 == 0 ? q.rig.legsLeft : q.rig.legsRight)[1];
        m.nodes[leg].translation.y = 0.72f;
    }
    // This node carries the whole neck, so the head movements of the clips swing the neck and the
    // skull together from the shoulders.
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 1.15f, 0.45f), glm::vec3(-28, 0, 0));
    const int h = q.rig.head;
    m.AddMesh(h, Limb(glm::vec3(0), glm::vec3(0, 1.2f, 0.1f), 0.16f, 0.09f), skin);
    // The turn of 28 degrees cancels the neck's -28, which keeps the face level at rest.
    const int skull = m.AddNode(h, "skull", glm::vec3(0, 1.28f, 0.12f), glm::vec3(28, 0, 0));
    m.AddMesh(skull,
              Ellipsoid(glm::vec3(0.12f, 0.12f, 0.2f)).Transformed(Trs(glm::vec3(0, 0, 0.06f))),
              skin);
    m.AddMesh(
        skull,
        Ellipsoid(glm::vec3(0.08f, 0.08f, 0.08f)).Transformed(Trs(glm::vec3(0, 0.1f, -0.01f))),
        skin);
    AddEyes(m, skull, glm::vec3(0.09f, 0.04f, 0.1f), 0.025f, q.white, q.black);
    Tail(q, glm::vec3(0, 0.85f, -0.55f), 1.0f, 0.16f, skin, 0.5f);
    m.AddNode(skull, "foodtarget", glm::vec3(0, -0.05f, 0.25f));
    q.Finish(glm::vec3(0, 2.2f, 1.0f));
    return std::move(q.m);
}

Model Stegosaurus(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int skin = m.AddMaterial("skin", Hex(0x8BC34A));
    const int plate = m.AddMaterial("plates", Hex(0xF57C00));
    const int spike = m.AddMaterial("spikes", Hex(0xFFF3D6), 0.4f);
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.62f, 0));
    m.AddMesh(q.rig.body,
              Ellipsoid(glm::vec3(0.32f, 0.36f, 0.62f))
                  .Transformed(Trs(glm::vec3(0, 0.03f, 0), glm::vec3(8, 0, 0))),
              skin);
    // Two staggered rows of plates along the arched back.
    for (int i = 0; i < 7; ++i) {
        // t runs from -0.857 to 0.857 over the seven plates. Height and size are greatest in the
        // middle, at 0.35 and 0.17, and fall to about 0.21 and 0.11 at both ends.
        const float t = (i - 3) / 3.5f;
        const float z = t * 0.58f;
        const float y = 0.33f * std::sqrt(std::max(0.0f, 1.0f - t * t * 0.9f)) + 0.02f;
        const float size = 0.17f * (1.0f - 0.5f * t * t);
        for (int s = -1; s <= 1; s += 2) {
            // Shifts the two rows 0.08 apart along the body, about half the spacing of 0.166
            // between neighbouring plates, which gives the stagger.
            const float zz = z + 0.04f * s;
            // The outline radius varies between 0.6 and 1.0 around the plate. The scale leaves y
            // at 1, so the thickness of 0.03 is not shrunk along with the outline.
            m.AddMesh(
                q.rig.body,
                FlatShape([](float a) { return 0.6f + 0.4f * std::abs(std::sin(a)); }, 24, 0.03f)
                    .Transformed(Trs(glm::vec3(0.04f * s, y + size * 0.7f, zz),
                                     glm::vec3(0, 90, 90 + 6.0f * s),
                                     glm::vec3(size, 1, size * 0.85f))),
                plate);
        }
    }
    q.Legs(glm::vec3(0.2f, 0.45f, 0.35f), glm::vec3(0.22f, 0.5f, -0.32f), 0.45f, 0.1f, skin, skin);
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 0.45f, 0.7f));
    const int h = q.rig.head;
    m.AddMesh(h, Limb(glm::vec3(0, 0.1f, -0.15f), glm::vec3(0, 0.02f, 0.08f), 0.12f, 0.08f), skin);
    m.AddMesh(h, Ellipsoid(glm::vec3(0.08f, 0.08f, 0.15f)).Transformed(Trs(glm::vec3(0, 0, 0.15f))),
              skin);
    AddEyes(m, h, glm::vec3(0.06f, 0.03f, 0.2f), 0.02f, q.white, q.black);
    const int t = Tail(q, glm::vec3(0, 0.58f, -0.58f), 0.7f, 0.13f, skin, 0.2f);
    // Placed in the tail's own space, so the spikes move with its swing. Their z of -0.55 and
    // -0.65 must stay within the tail length of 0.7.
    for (int s = -1; s <= 1; s += 2)
        for (int i = 0; i < 2; ++i)
            m.AddMesh(t,
                      Cone(0.025f, 0.0f, 0.22f)
                          .Transformed(Trs(glm::vec3(0.03f * s, 0.0f, -0.55f - 0.1f * i),
                                           glm::vec3(-30, 0, -55.0f * s))),
                      spike);
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.05f, 0.28f));
    q.Finish(glm::vec3(0, 0.05f, 1.05f));
    return std::move(q.m);
}

Model Ankylosaurus(const std::string& root) {
    Quad q(root);
    auto& m = q.m;
    const int skin = m.AddMaterial("skin", Hex(0xA1887F));
    const int armour = m.AddMaterial("armour", Hex(0x6D4C41));
    const int knob = m.AddMaterial("knobs", Hex(0xEFEBE9), 0.5f);
    const int p = q.Pivot(glm::vec3(0));
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.5f, 0));
    m.AddMesh(q.rig.body, Ellipsoid(glm::vec3(0.45f, 0.28f, 0.6f)), armour);
    m.AddMesh(q.rig.body,
              Ellipsoid(glm::vec3(0.42f, 0.18f, 0.56f)).Transformed(Trs(glm::vec3(0, -0.1f, 0))),
              skin);
    for (int i = 0; i < 5; ++i)
        for (int j = -2; j <= 2; ++j) {
            // A fan of 25 directions over the back. y is 1 before normalising, so each one points
            // upward and the studs stay on the upper half.
            const glm::vec3 d = glm::normalize(glm::vec3(j * 0.45f, 1.0f, (i - 2) * 0.5f));
            // Scaling a unit direction by the body's radii gives a point on its surface. For i =
            // 4, j = 2 that is about (0.24, 0.17, 0.36). The radii must match the armour ellipsoid
            // above.
            const glm::vec3 c = d * glm::vec3(0.45f, 0.28f, 0.6f);
            // The normal of an ellipsoid is the point divided by the squared radii, here rounded
            // to 0.2, 0.08 and 0.36. Turning +Y onto it makes the stud stand upright on the curved
            // armour.
            m.AddMesh(q.rig.body,
                      Cone(0.05f, 0.015f, 0.06f)
                          .Transformed(glm::translate(glm::mat4(1.0f), c) *
                                       glm::mat4_cast(glm::rotation(
                                           glm::vec3(0, 1, 0),
                                           glm::normalize(c / glm::vec3(0.2f, 0.08f, 0.36f))))),
                      knob);
        }
    q.Legs(glm::vec3(0.28f, 0.35f, 0.35f), glm::vec3(0.28f, 0.35f, -0.35f), 0.35f, 0.11f, skin,
           skin);
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 0.45f, 0.65f));
    const int h = q.rig.head;
    m.AddMesh(h, Ellipsoid(glm::vec3(0.17f, 0.12f, 0.18f)), armour);
    for (int s = -1; s <= 1; s += 2)
        m.AddMesh(
            h,
            Cone(0.035f, 0.0f, 0.08f)
                .Transformed(Trs(glm::vec3(0.15f * s, 0.06f, -0.06f), glm::vec3(0, 0, -60.0f * s))),
            knob);
    AddEyes(m, h, glm::vec3(0.1f, 0.04f, 0.14f), 0.025f, q.white, q.black);
    const int t = Tail(q, glm::vec3(0, 0.5f, -0.6f), 0.7f, 0.12f, skin, 0.25f);
    // The club sits at the tail's tip: the tail is 0.7 long and drops 0.58 * 0.25 * 0.7, about
    // 0.1. It is on the tail node, so it swings along.
    m.AddMesh(
        t, Ellipsoid(glm::vec3(0.15f, 0.09f, 0.12f)).Transformed(Trs(glm::vec3(0, -0.1f, -0.72f))),
        armour);
    m.AddNode(h, "foodtarget", glm::vec3(0, -0.06f, 0.2f));
    q.Finish(glm::vec3(0, 0.05f, 1.0f));
    return std::move(q.m);
}

}  // namespace

// The last return has no test, so an unlisted kind also yields the Ankylosaurus. A new kind needs
// its own line before it.
Model BuildDinosaur(const std::string& kind, const std::string& rootName) {
    if (kind == "trex") return Trex(rootName);
    if (kind == "triceratops") return Triceratops(rootName);
    if (kind == "brachiosaurus") return Brachiosaurus(rootName);
    if (kind == "stegosaurus") return Stegosaurus(rootName);
    return Ankylosaurus(rootName);
}

}  // namespace orvella
