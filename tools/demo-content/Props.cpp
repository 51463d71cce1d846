// Foods, the size-comparison reference figures and the background scenes ("BgScenes").
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/Noise.h"
#include "tools/demo-content/SceneProps.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace orvella {

using namespace kit;

// Builds one food as a self-contained model, with its parts attached directly to the root and
// placed by transforms baked into their meshes. The kind is compared as an exact string, and
// whatever matches none of the named branches falls through to the last one, so a misspelt kind
// gives a banana and no error.
Model BuildFood(const std::string& kind, const std::string& rootName) {
    Model m(rootName);
    const int r = m.Root();
    if (kind == "bamboo") {
        const int stem = m.AddMaterial("bamboo", Hex(0x7CB342));
        const int node = m.AddMaterial("bamboo_node", Hex(0x558B2F));
        const int leaf = m.AddMaterial("bamboo_leaf", Hex(0x9CCC65));
        // The leaf is a thin sheet seen from either side. Render skips triangles that face away
        // from the eye unless their material is double-sided, so without this flag leaves would
        // vanish from some angles.
        m.materials[leaf].doubleSided = true;
        // Each of the three segments runs from 0.1 * i + 0.02 to 0.1 * i + 0.1 and ends in a flat
        // ring, so the rings sit at heights 0.1, 0.2 and 0.3. A ring's radius of 0.024 stands
        // 0.004 proud of the 0.02 stem.
        for (int i = 0; i < 3; ++i) {
            m.AddMesh(r,
                      Limb(glm::vec3(0, 0.1f * i + 0.02f, 0), glm::vec3(0, 0.1f * i + 0.1f, 0),
                           0.02f, 0.02f),
                      stem);
            m.AddMesh(r,
                      Ellipsoid(glm::vec3(0.024f, 0.008f, 0.024f))
                          .Transformed(Trs(glm::vec3(0, 0.1f * i + 0.1f, 0))),
                      node);
        }
        // The radius function gives 0.1 at angle 0 and 0 at pi, so the outline closes to a point
        // at its own origin and the leaf grows out of the stem from there. The scale stretches it
        // to a blade, and the 120 degree steps spread the three evenly.
        for (int i = 0; i < 3; ++i)
            m.AddMesh(r,
                      FlatShape([](float a) { return 0.05f + 0.05f * std::cos(a); }, 24, 0.003f)
                          .Transformed(Trs(glm::vec3(0.0f, 0.28f, 0), glm::vec3(0, 120.0f * i, 25),
                                           glm::vec3(1.4f, 1, 0.25f))),
                      leaf);
    } else if (kind == "meat") {
        const int meat = m.AddMaterial("meat", Hex(0xC0392B));
        const int fat = m.AddMaterial("fat", Hex(0xF5D5C8));
        const int bone = m.AddMaterial("bone", Hex(0xFFF8E1));
        m.AddMesh(r,
                  Ellipsoid(glm::vec3(0.1f, 0.07f, 0.08f)).Transformed(Trs(glm::vec3(0, 0.07f, 0))),
                  meat);
        // The fat is offset by 0.03 in x and is slightly deeper in z than the meat (0.085 against
        // 0.08), so it breaks through the surface as a pale patch. Made smaller or centred, it
        // would sink out of sight inside the meat.
        m.AddMesh(
            r,
            Ellipsoid(glm::vec3(0.07f, 0.05f, 0.085f)).Transformed(Trs(glm::vec3(0.03f, 0.09f, 0))),
            fat);
        // The bone starts at x 0.08, inside the meat whose surface ends at 0.1, so no gap shows
        // where it comes out. The two knobs that follow overlap its far end at 0.2.
        m.AddMesh(r, Limb(glm::vec3(0.08f, 0.07f, 0), glm::vec3(0.2f, 0.07f, 0), 0.015f, 0.015f),
                  bone);
        m.AddMesh(r, Sphere(0.025f).Transformed(Trs(glm::vec3(0.21f, 0.08f, 0.015f))), bone);
        m.AddMesh(r, Sphere(0.025f).Transformed(Trs(glm::vec3(0.21f, 0.06f, -0.015f))), bone);
    } else if (kind == "fish") {
        const int body = m.AddMaterial("fish", Hex(0x64B5F6));
        const int belly = m.AddMaterial("fish_belly", Hex(0xE3F2FD));
        const int dark = m.AddMaterial("fish_eye", Hex(0x1A1A1A));
        m.AddMesh(
            r, Ellipsoid(glm::vec3(0.04f, 0.06f, 0.13f)).Transformed(Trs(glm::vec3(0, 0.07f, 0))),
            body);
        m.AddMesh(
            r,
            Ellipsoid(glm::vec3(0.035f, 0.035f, 0.1f)).Transformed(Trs(glm::vec3(0, 0.05f, 0.01f))),
            belly);
        // The radius 0.05 * (1 + 0.6 * cos 2a) is 0.08 at angles 0 and pi but 0.02 at the quarter
        // turns, which gives two lobes with a narrow waist: a tail fin. It sits at z -0.15, just
        // past the body's end at -0.13, while the eyes are at the +z end.
        m.AddMesh(
            r,
            FlatShape([](float a) { return 0.05f * (1.0f + 0.6f * std::cos(2 * a)); }, 24, 0.006f)
                .Transformed(Trs(glm::vec3(0, 0.07f, -0.15f), glm::vec3(0, 90, 90))),
            body);
        for (int s = -1; s <= 1; s += 2)
            m.AddMesh(r, Sphere(0.01f).Transformed(Trs(glm::vec3(0.035f * s, 0.085f, 0.08f))),
                      dark);
    } else if (kind == "carrot") {
        const int orange = m.AddMaterial("carrot", Hex(0xFB8C00));
        const int green = m.AddMaterial("carrot_top", Hex(0x43A047));
        m.AddMesh(r,
                  Cone(0.045f, 0.005f, 0.26f)
                      .Transformed(Trs(glm::vec3(0, 0.05f, 0.13f), glm::vec3(90, 0, 0))),
                  orange);
        // 1.6 radians is about 92 degrees, so the four stalks share one foot and their tips spread
        // round a small ring at nearly quarter turns.
        for (int i = 0; i < 4; ++i)
            m.AddMesh(r,
                      Limb(glm::vec3(0, 0.05f, -0.13f),
                           glm::vec3(0.03f * std::cos(i * 1.6f), 0.12f,
                                     -0.2f - 0.03f * std::sin(i * 1.6f)),
                           0.008f, 0.004f),
                      green);
    } else if (kind == "grass") {
        const int g = m.AddMaterial("grass", Hex(0x66BB6A));
        const int g2 = m.AddMaterial("grass_dark", Hex(0x388E3C));
        for (int i = 0; i < 14; ++i) {
            // Steps of 2.4 radians (about 137.5 degrees, the golden angle) keep the blades from
            // lining up in rows however many there are. Distance and height use different second
            // arguments to Hash01, so that the two do not vary in step.
            const float a = i * 2.4f, d = 0.02f + 0.05f * Hash01(i, 3);
            const glm::vec3 base(d * std::cos(a), 0, d * std::sin(a));
            // Each blade leans outwards along the same direction a in which its foot was moved
            // from the centre, so the tuft opens like a fan. Odd blades take the light green and
            // even ones the dark.
            m.AddMesh(r,
                      Limb(base,
                           base + glm::vec3(0.04f * std::cos(a), 0.12f + 0.08f * Hash01(i, 5),
                                            0.04f * std::sin(a)),
                           0.008f, 0.002f),
                      i % 2 ? g : g2);
        }
    } else if (kind == "leaves") {
        const int stem = m.AddMaterial("twig", Hex(0x795548));
        const int leaf = m.AddMaterial("acacia_leaf", Hex(0x7CB342));
        m.materials[leaf].doubleSided = true;
        m.AddMesh(r, Limb(glm::vec3(0, 0.02f, -0.15f), glm::vec3(0, 0.06f, 0.15f), 0.01f, 0.007f),
                  stem);
        // Eight pairs of leaflets, one on either side (s is -1 or 1). Their height climbs by 0.005
        // and their z by 0.035 a pair, from (0.025, -0.12) to (0.06, 0.125), which follows the
        // rising twig. The yaw of 90 - 60 * s gives 30 degrees on one side and 150 on the other,
        // so the two sides mirror each other.
        for (int i = 0; i < 8; ++i)
            for (int s = -1; s <= 1; s += 2)
                m.AddMesh(
                    r,
                    FlatShape([](float a) { return 0.025f + 0.02f * std::cos(a); }, 16, 0.003f)
                        .Transformed(
                            Trs(glm::vec3(0.03f * s, 0.025f + 0.005f * i, -0.12f + 0.035f * i),
                                glm::vec3(0, 90.0f - 60.0f * s, 10), glm::vec3(1.2f, 1, 0.6f))),
                    leaf);
    } else {  // banana
        const int yellow = m.AddMaterial("banana", Hex(0xFDD835));
        const int tip = m.AddMaterial("banana_tip", Hex(0x5D4037));
        glm::vec3 a(0, 0.08f, -0.14f);
        // The curve is a parabola in t, approximated by six straight limbs. The height is 0.08 at
        // both ends and 0.03 in the middle: i = 2 gives t = 0.5 and so b = (0, 0.03, 0). The start
        // value of a is the same curve at t = 0, so a change to the formula must be made there
        // too.
        for (int i = 0; i < 6; ++i) {
            const float t = (i + 1) / 6.0f;
            const glm::vec3 b(0, 0.03f + 0.05f * (2 * t - 1) * (2 * t - 1), -0.14f + 0.28f * t);
            m.AddMesh(r,
                      Limb(a, b, 0.025f + 0.01f * std::sin(3.14f * t),
                           0.025f + 0.01f * std::sin(3.14f * t)),
                      yellow);
            // Each limb starts where the last one ended, which keeps the skin unbroken. After the
            // loop a holds the end of the fruit, and the dark tip is placed from it.
            a = b;
        }
        m.AddMesh(r, Sphere(0.012f).Transformed(Trs(a + glm::vec3(0, 0.01f, 0.02f))), tip);
    }
    return m;
}

// Builds the child from separate nodes for body, head, arms and legs, which hang side by side
// under one pivot. Since the head and limbs are not children of the body node, the idle clip can
// stretch the body without stretching them. The arms are kept in the rig's wing lists, the left
// one (s = -1) first in wingsLeft.
Model BuildChildFigure() {
    Quad q("model");
    // m refers to the model inside q, so what the Quad's own calls add and what is added here end
    // up in the same model, and node and material indices fit both.
    auto& m = q.m;
    const int skin = m.AddMaterial("skin", Hex(0xF8C9A0));
    const int shirt = m.AddMaterial("shirt", Hex(0xFF7043));
    const int pants = m.AddMaterial("pants", Hex(0x3F6FD8));
    const int hair = m.AddMaterial("hair", Hex(0x3E2723));
    const int shoe = m.AddMaterial("shoes", Hex(0xFAFAFA));
    const int mouth = m.AddMaterial("mouth", Hex(0xD84315));
    const int p = q.Pivot(glm::vec3(0));
    // 1.2 units tall: one unit is one metre.
    q.rig.body = m.AddNode(p, "body", glm::vec3(0, 0.72f, 0));
    m.AddMesh(q.rig.body, Limb(glm::vec3(0, -0.12f, 0), glm::vec3(0, 0.1f, 0), 0.13f, 0.12f),
              shirt);
    for (int s = -1; s <= 1; s += 2) {
        // The node sits at the hip, and the leg's mesh hangs down from its origin, so that a
        // rotation of the node swings the leg about the hip. The shoe reaches down to 0.58 - 0.54
        // - 0.035 = 0.005, just above the ground.
        const int leg = m.AddNode(p, s < 0 ? "leg_l" : "leg_r", glm::vec3(0.065f * s, 0.58f, 0));
        m.AddMesh(leg, Limb(glm::vec3(0), glm::vec3(0, -0.5f, 0), 0.06f, 0.05f), pants);
        m.AddMesh(leg,
                  Ellipsoid(glm::vec3(0.05f, 0.035f, 0.09f))
                      .Transformed(Trs(glm::vec3(0, -0.54f, 0.03f))),
                  shoe);
        (s < 0 ? q.rig.legsLeft : q.rig.legsRight).push_back(leg);
        // The arms hang with a tilt of 8 degrees away from the body, mirrored by s. This tilt is
        // the node's rest rotation, which the clips below have to take into account.
        const int arm = m.AddNode(p, s < 0 ? "arm_l" : "arm_r", glm::vec3(0.16f * s, 0.86f, 0),
                                  glm::vec3(0, 0, 8.0f * s));
        m.AddMesh(arm, Limb(glm::vec3(0), glm::vec3(0, -0.38f, 0), 0.04f, 0.035f), shirt);
        m.AddMesh(arm, Sphere(0.04f).Transformed(Trs(glm::vec3(0, -0.42f, 0))), skin);
        (s < 0 ? q.rig.wingsLeft : q.rig.wingsRight).push_back(arm);
    }
    q.rig.head = m.AddNode(p, "head", glm::vec3(0, 1.04f, 0));
    const int h = q.rig.head;
    m.AddMesh(h, Sphere(0.15f), skin);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.16f, 0.1f, 0.16f)).Transformed(Trs(glm::vec3(0, 0.07f, -0.02f))),
        hair);
    m.AddMesh(
        h, Ellipsoid(glm::vec3(0.04f, 0.015f, 0.01f)).Transformed(Trs(glm::vec3(0, -0.06f, 0.14f))),
        mouth);
    AddEyes(m, h, glm::vec3(0.05f, 0.0f, 0.135f), 0.02f, q.white, q.black);
    AddBodyCollider(m, q.rig.body);
    const int armL = q.rig.wingsLeft[0], armR = q.rig.wingsRight[0];
    // A rotation channel replaces the node's rotation while it plays. The clips therefore hand
    // over the rest rotation along with keys that start at zero; without it the arms would lose
    // their 8 degree tilt as soon as a clip starts.
    auto rest = [&](int n) { return m.nodes[n].rotation; };
    // "a1": wave hello with the right arm.
    Animation a1{"a1", {}, {}};
    // One angle belongs to each time, so the two lists must stay equally long. The arm is up at
    // 0.4 s, swings between 150 and 120 degrees every 0.3 s, and the repeated last key holds it
    // raised from 1.6 to 2.0 s.
    a1.channels.push_back(RotationKeys(
        armR, {0, 0.4f, 0.7f, 1.0f, 1.3f, 1.6f, 2.0f},
        {glm::vec3(0), glm::vec3(0, 0, 150), glm::vec3(0, 0, 120), glm::vec3(0, 0, 150),
         glm::vec3(0, 0, 120), glm::vec3(0, 0, 150), glm::vec3(0, 0, 150)},
        rest(armR)));
    // The clip is copied into the model here, so channels have to be added before this line; later
    // changes to a1 would not reach the model.
    m.animations.push_back(a1);
    // "a2": look up at something tall, hand over the eyes.
    Animation a2{"a2", {}, {}};
    // The figure faces +z, so a negative turn about x lifts the face and a positive one, as in
    // "a3", lowers it. The equal keys at 0.6 and 2.0 s hold the pose.
    a2.channels.push_back(RotationKeys(
        h, {0, 0.6f, 2.0f}, {glm::vec3(0), glm::vec3(-30, 0, 0), glm::vec3(-30, 0, 0)}, rest(h)));
    a2.channels.push_back(
        RotationKeys(armR, {0, 0.6f, 2.0f},
                     {glm::vec3(0), glm::vec3(-150, 0, 20), glm::vec3(-150, 0, 20)}, rest(armR)));
    m.animations.push_back(a2);
    // "a3": crouch and look down at something small.
    Animation a3{"a3", {}, {}};
    a3.channels.push_back(TranslationKeys(
        p, {0, 0.6f, 2.0f}, {glm::vec3(0), glm::vec3(0, -0.25f, 0), glm::vec3(0, -0.25f, 0)}));
    a3.channels.push_back(RotationKeys(
        h, {0, 0.6f, 2.0f}, {glm::vec3(0), glm::vec3(30, 0, 0), glm::vec3(30, 0, 0)}, rest(h)));
    a3.channels.push_back(RotationKeys(armL, {0, 0.6f, 2.0f},
                                       {glm::vec3(0), glm::vec3(-40, 0, 0), glm::vec3(-40, 0, 0)},
                                       rest(armL)));
    a3.channels.push_back(RotationKeys(armR, {0, 0.6f, 2.0f},
                                       {glm::vec3(0), glm::vec3(-40, 0, 0), glm::vec3(-40, 0, 0)},
                                       rest(armR)));
    m.animations.push_back(a3);
    Animation idle{"daiji", {}, {}};
    // The body starts and ends at scale 1 and grows by 2 percent in between, so the breathing can
    // repeat without a jump.
    idle.channels.push_back(ScaleKeys(q.rig.body, {0, 1.5f, 3.0f},
                                      {glm::vec3(1), glm::vec3(1, 1.02f, 1), glm::vec3(1)}));
    m.animations.push_back(idle);
    // q.m is a member of a local and not a local itself, so a plain return would copy the whole
    // model. After the move neither q nor m may be used.
    return std::move(q.m);
}

// Gives the tip in the model's space at rest as (-0.009, 0.02, 0.095). The numbers repeat the
// palm's height, xs[1], the finger base and lens[1] from BuildHandFigure by hand, so a change to
// one of those must be made here as well.
glm::vec3 HandFingertip() {
    // The index finger ("finger2") of BuildHandFigure: palm at y 0.02, finger base at z 0.04,
    // 0.055 long.
    return glm::vec3(-0.009f, 0.02f, 0.04f + 0.055f);
}

Model BuildHandFigure() {
    Model m("model");
    const int skin = m.AddMaterial("skin", Hex(0xF8C9A0));
    const int sleeve = m.AddMaterial("sleeve", Hex(0xFF7043));
    const int nail = m.AddMaterial("nail", Hex(0xFBE3D2));
    // A child's open hand, palm up, about 0.13 units (metres) from wrist to finger tip.
    const int palm = m.AddNode(m.Root(), "palm", glm::vec3(0, 0.02f, 0));
    m.AddMesh(palm, Ellipsoid(glm::vec3(0.04f, 0.012f, 0.045f)), skin);
    m.AddMesh(palm, Limb(glm::vec3(0, 0, -0.04f), glm::vec3(0, 0, -0.12f), 0.025f, 0.028f), sleeve);
    std::vector<int> fingers;
    const float xs[4] = {-0.027f, -0.009f, 0.009f, 0.027f};
    const float lens[4] = {0.045f, 0.055f, 0.058f, 0.05f};
    // The finger bases are 0.018 apart, twice the radius of 0.009, so neighbouring fingers just
    // touch. Names count from 1 while the index counts from 0: "finger2" is i = 1. As children of
    // the palm, the fingers follow when the idle clip tilts it.
    for (int i = 0; i < 4; ++i) {
        const int f = m.AddNode(palm, "finger" + std::to_string(i + 1), glm::vec3(xs[i], 0, 0.04f));
        m.AddMesh(f, Limb(glm::vec3(0), glm::vec3(0, 0, lens[i]), 0.009f, 0.008f), skin);
        m.AddMesh(f,
                  Ellipsoid(glm::vec3(0.006f, 0.002f, 0.006f))
                      .Transformed(Trs(glm::vec3(0, 0.007f, lens[i]))),
                  nail);
        fingers.push_back(f);
    }
    // The 50 degree yaw swings the thumb from +z towards +x, away from the fingers. It is not put
    // into the fingers list, so "a1" and "a2" leave it still.
    const int thumb = m.AddNode(palm, "thumb", glm::vec3(0.04f, 0, 0.0f), glm::vec3(0, 50, 0));
    m.AddMesh(thumb, Limb(glm::vec3(0), glm::vec3(0, 0, 0.04f), 0.011f, 0.009f), skin);
    AddBodyCollider(m, palm);
    Animation a1{"a1", {}, {}};
    for (int f : fingers)
        a1.channels.push_back(
            RotationKeys(f, {0, 0.5f, 1.0f, 1.5f},
                         {glm::vec3(0), glm::vec3(-12, 0, 0), glm::vec3(0), glm::vec3(0)}));
    m.animations.push_back(a1);
    Animation a2{"a2", {}, {}};
    // Three fingers fold by 80 degrees and stay there while finger2 keeps a constant zero, which
    // leaves the hand pointing with the finger whose tip HandFingertip returns.
    for (int i = 0; i < 4; ++i)
        a2.channels.push_back(RotationKeys(fingers[i], {0, 0.5f, 2.0f},
                                           {glm::vec3(0), glm::vec3(i == 1 ? 0.0f : 80.0f, 0, 0),
                                            glm::vec3(i == 1 ? 0.0f : 80.0f, 0, 0)}));
    m.animations.push_back(a2);
    Animation idle{"daiji", {}, {}};
    idle.channels.push_back(
        RotationKeys(palm, {0, 1.5f, 3.0f}, {glm::vec3(0), glm::vec3(3, 0, 0), glm::vec3(0)}));
    m.animations.push_back(idle);
    return m;
}

namespace {

// Plants a tree whose measures scale with size; trunk and crown are material indices of m. The
// lowest crown spheres reach down to 0.95 * size, below the trunk's end at 1.2 * size, so crown
// and trunk overlap. The highest reach 2.3 * size, which is 4.83 units for a size of 2.1.
void Tree(Model& m, int parent, glm::vec3 at, float size, int trunk, int crown) {
    const int t = m.AddNode(parent, "tree", at);
    m.AddMesh(t, Limb(glm::vec3(0), glm::vec3(0, 1.2f * size, 0), 0.12f * size, 0.08f * size),
              trunk);
    for (int i = 0; i < 4; ++i) {
        const float a = i * 1.7f;
        m.AddMesh(t,
                  Sphere(0.55f * size)
                      .Transformed(
                          Trs(glm::vec3(0.35f * size * std::cos(a), (1.5f + 0.25f * (i % 2)) * size,
                                        0.35f * size * std::sin(a)))),
                  crown);
    }
}

// Size is the height of the stem, and the blossom scales with it. Six petals stand 60 degrees
// apart, each as long as its distance from the centre allows, so their inner ends meet under the
// heart.
void Flower(Model& m, int parent, glm::vec3 at, float size, int stem, int petal, int heart) {
    const int f = m.AddNode(parent, "flower", at);
    m.AddMesh(f, Limb(glm::vec3(0), glm::vec3(0, size, 0), 0.03f * size, 0.03f * size), stem);
    for (int i = 0; i < 6; ++i) {
        // The petal's place moves from +x towards +z as the angle grows, while a positive turn
        // about y goes from +x towards -z. Hence the minus sign in the rotation: it keeps the long
        // axis pointing outwards.
        const float a = 6.2831853f * i / 6;
        m.AddMesh(f,
                  Ellipsoid(glm::vec3(0.12f, 0.03f, 0.07f) * size)
                      .Transformed(Trs(
                          glm::vec3(0.12f * size * std::cos(a), size, 0.12f * size * std::sin(a)),
                          glm::vec3(0, -glm::degrees(a), 0))),
                  petal);
    }
    m.AddMesh(f, Sphere(0.07f * size).Transformed(Trs(glm::vec3(0, size + 0.02f * size, 0))),
              heart);
}

int AddLight(Model& m, int parent, const std::string& name, glm::vec3 euler, float intensity,
             glm::vec3 colour) {
    // `euler` turns +Z to where the light shines, as the scenes are authored; a glTF light
    // shines along its node's -Z, so the node gets a half turn about Y on top (without it every
    // scene's sun shone up from below the ground and only the ambient light lit it).
    const int n = m.AddNode(parent, name, glm::vec3(0, 10, 0), euler);
    // The half turn is multiplied on the right, so it acts first, in the light's own frame: -Z
    // becomes +Z, and the authored rotation then aims that. On the left it would turn the finished
    // direction about the parent's Y instead.
    m.nodes[n].rotation =
        glm::normalize(m.nodes[n].rotation * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
    m.lights.push_back(Light{name, "directional", colour, intensity});
    // The node refers to its light by position in m.lights, so this must follow the push_back. The
    // returned node index lets the caller attach more to the light, as the jungle does with its
    // leaf cookie.
    m.nodes[n].light = static_cast<int>(m.lights.size()) - 1;
    return n;
}

}  // namespace

// Builds a whole backdrop: "space" is handed on at once, and the others share ground, trees,
// rocks, sun, clouds and sky. The jungle adds ferns and a volcano, the others flowers; the garden
// also gets fireflies and the meadow a rocket. An unknown kind gives the meadow's colours and
// flowers without the rocket.
Model BuildScene(const std::string& kind) {
    if (kind == "space") return BuildSolarSystemScene();
    Model m("BgScenes");
    const int r = m.Root();
    const int ground = m.AddNode(r, "ground");
    const bool jungle = kind == "jungle", garden = kind == "garden";
    const int grass = m.AddMaterial("ground", Hex(jungle   ? 0x7E9F4A
                                                  : garden ? 0x8BC34A
                                                           : 0x9CCC65));
    const int trunk = m.AddMaterial("trunk", Hex(0x8D6E63));
    const int crown = m.AddMaterial("leaves", Hex(jungle ? 0x2E7D32 : 0x66BB6A));
    const int crown2 = m.AddMaterial("leaves_light", Hex(jungle ? 0x558B2F : 0x9CCC65));
    const int rock = m.AddMaterial("rock", Hex(0xB0A99F));
    // The ground is a very flat ellipsoid lowered by its own half height, so its top touches y = 0
    // at the centre, where the model stands, and falls away gently towards the rim at 30 units.
    m.AddMesh(ground,
              Ellipsoid(glm::vec3(30, 0.2f, 30), 10, 48).Transformed(Trs(glm::vec3(0, -0.2f, 0))),
              grass);
    m.nodes[ground].extras["layer"] = 8;
    // Scenery behind and beside the model (the camera looks along +z from negative z).
    const glm::vec3 trees[] = {{-5, 0, 6},    {4.5f, 0, 7}, {-8, 0, 2}, {8, 0, 3},
                               {0.5f, 0, 11}, {-3, 0, 12},  {6, 0, 12}};
    for (size_t i = 0; i < std::size(trees); ++i)
        Tree(m, r, trees[i], 1.3f + 0.4f * (i % 3), trunk, i % 2 ? crown : crown2);
    for (int i = 0; i < 6; ++i)
        m.AddMesh(
            r,
            Ellipsoid(glm::vec3(0.5f, 0.3f, 0.4f) * (0.6f + Hash01(i, 4)))
                .Transformed(Trs(glm::vec3(-7 + 2.8f * i, 0.05f, 4.0f + 2.0f * Hash01(i, 9)))),
            rock);
    if (jungle) {
        const int fern = m.AddMaterial("fern", Hex(0x33691E));
        m.materials[fern].doubleSided = true;
        // Ten ferns stand in a row from x -9 to 9, each made of five fronds turned by 72 degrees
        // to fill the circle. The frond's radius drops to 0 at pi, so the fronds meet in a point
        // at the middle.
        for (int i = 0; i < 10; ++i) {
            const glm::vec3 at(-9 + 2 * i, 0, 3.5f + 1.5f * Hash01(i, 2));
            for (int k = 0; k < 5; ++k)
                m.AddMesh(
                    r,
                    FlatShape([](float a) { return 0.3f + 0.3f * std::cos(a); }, 16, 0.01f)
                        .Transformed(Trs(at + glm::vec3(0, 0.3f, 0), glm::vec3(0, 72.0f * k, 35),
                                         glm::vec3(2.2f, 1, 0.4f))),
                    fern);
        }
        const int lava = m.AddMaterial("volcano", Hex(0x6D4C41));
        const int fire = m.AddMaterial("lava", Hex(0xFF5722));
        m.materials[fire].emissive = glm::vec3(0.6f, 0.2f, 0.0f);
        // The cone's foot is at -0.2 and it is 7 high, so its rim lies at 6.8, which is the height
        // given to the lava. The lava's radius of 1.7 stays inside the rim's 1.8; move or resize
        // the two together.
        m.AddMesh(r, Cone(8.0f, 1.8f, 7.0f, 32).Transformed(Trs(glm::vec3(10, -0.2f, 24))), lava);
        m.AddMesh(r,
                  Ellipsoid(glm::vec3(1.7f, 0.3f, 1.7f)).Transformed(Trs(glm::vec3(10, 6.8f, 24))),
                  fire);
    } else {
        const int stem = m.AddMaterial("stem", Hex(0x43A047));
        const unsigned petals[] = {0xFF80AB, 0xFFEB3B, 0xBA68C8, 0xFF7043, 0x4FC3F7};
        const int heart = m.AddMaterial("flower_heart", Hex(0xFFC107));
        for (int i = 0; i < 12; ++i) {
            const int petal = m.AddMaterial("petal", Hex(petals[i % 5]));
            const float x = -6.0f + 1.1f * i, z = 2.5f + 2.5f * Hash01(i, 6);
            Flower(m, r, glm::vec3(x, 0, z), garden ? 1.2f + 0.8f * Hash01(i, 7) : 0.35f, stem,
                   petal, heart);
        }
    }
    // A pitch of 50 degrees tips +Z downwards, so the sun shines from above. The node index is
    // kept for the leaf cookie.
    const int sun = AddLight(m, r, "Directional Light", glm::vec3(50, -30, 0), 1.2f,
                             glm::vec3(1.0f, 0.98f, 0.92f));
    // Under the jungle's canopy the sunlight comes through moving leaves.
    if (jungle) AddLeafCookie(m, sun);
    // A toy rocket at the back of the meadow, between the trees right of the model (the
    // import mirrors x), launches when the scene appears.
    if (kind == "meadow") AddToyRocket(m, r, glm::vec3(-4.3f, 0, 10.0f));
    // Clouds drifting round the sky: their ring turns slowly (LandCloudRotate).
    const int clouds = m.AddNode(r, "clouds");
    AddComponent(m, clouds, "LandCloudRotate", {{"Speed", 3}});
    const int cloud = m.AddMaterial("cloud", Hex(0xFFFFFF));
    m.materials[cloud].shader = "Unlit";
    // Seven clouds at about 51.4 degrees fill the circle, with a little irregularity from Hash01.
    // Their places are baked into the meshes while the node stays at the origin, so turning that
    // node carries them round the scene and not round themselves. Each has three puffs, the middle
    // one raised by 0.5.
    for (int i = 0; i < 7; ++i) {
        const float a = glm::radians(51.4f * i + 20.0f * Hash01(i, 11));
        const glm::vec3 at(34.0f * std::sin(a), 14.0f + 3.0f * Hash01(i, 12), 34.0f * std::cos(a));
        for (int k = 0; k < 3; ++k)
            m.AddMesh(clouds,
                      Ellipsoid(glm::vec3(3.2f, 1.3f, 2.2f) * (0.7f + 0.3f * Hash01(i, 13 + k)))
                          .Transformed(Trs(at + glm::vec3(2.6f * (k - 1), 0.5f * (k % 2), 0))),
                      cloud);
    }
    if (garden) {
        // Two fireflies over the flowers, their glow pulsing together (Fireflies).
        const int flies = m.AddNode(r, "fireflies");
        AddComponent(m, flies, "Fireflies",
                     {{"Light1", {{"ref", "firefly1"}}},
                      {"Light2", {{"ref", "firefly2"}}},
                      {"_duration", 2.0}});
        const int glow = m.AddMaterial("firefly", Hex(0xF4FF81));
        m.materials[glow].emissive = glm::vec3(0.9f, 1.0f, 0.5f);
        const glm::vec3 at[2] = {{-2.5f, 1.6f, 2.5f}, {2.8f, 2.0f, 3.0f}};
        for (int i = 0; i < 2; ++i) {
            // The component above refers to its lights by these names, so the numbering from 1 has
            // to match "firefly1" and "firefly2".
            const std::string name = "firefly" + std::to_string(i + 1);
            const int n = m.AddNode(flies, name, at[i]);
            m.AddMesh(n, Sphere(0.06f), glow);
            // A glow on the flowers around it: a light without an end would tint the whole
            // garden at the pulse's peak.
            m.lights.push_back(Light{name, "point", glm::vec3(0.9f, 1.0f, 0.5f), 1.0f, 3.0f});
            m.nodes[n].light = static_cast<int>(m.lights.size()) - 1;
        }
    }
    // The sky comes with the scene: the camera clears to its own colour, which the scene cannot
    // set. A dome around everything, drawn unlit from inside, well within the far plane.
    const glm::vec4 skyColour(0.62f, 0.85f, 1.0f, 1.0f);
    const int skyMat = m.AddMaterial("sky", skyColour);
    m.materials[skyMat].shader = "Unlit";
    // From inside the dome its outward faces are seen from behind, so they would be culled without
    // this.
    m.materials[skyMat].doubleSided = true;
    m.AddMesh(m.AddNode(r, "sky"), Sphere(80.0f, 12, 32), skyMat);
    // The same colour as the dome, taken from one variable so that the two cannot drift apart. The
    // dome also counts in ModelBounds, so FramedView applied to a scene frames the full 80 unit
    // sphere.
    m.sceneExtras["background"] = {skyColour.r, skyColour.g, skyColour.b};
    return m;
}

// Looks up a figure's real size in metres together with the direction it is measured in, so a
// ladybug's 0.008 is 8 mm of length. The search goes through the table by exact name, and an
// unlisted kind returns a default RealSize.
RealSize FigureRealSize(const std::string& kind) {
    // Adults, as children's books give them: to the top of the head (or of the plates, the crown,
    // the flower) for what stands, the length or wingspan of an insect.
    using A = RealSize::Along;
    static const std::pair<const char*, RealSize> sizes[] = {
        {"panda", {0.9f, A::Height}},       {"lion", {1.2f, A::Height}},
        {"elephant", {3.3f, A::Height}},    {"giraffe", {5.0f, A::Height}},
        {"rabbit", {0.45f, A::Height}},     {"penguin", {1.1f, A::Height}},
        {"butterfly", {0.08f, A::Span}},    {"dragonfly", {0.1f, A::Span}},
        {"cicada", {0.07f, A::Length}},     {"mayfly", {0.03f, A::Length}},
        {"ladybug", {0.008f, A::Length}},   {"trex", {4.0f, A::Height}},
        {"triceratops", {3.0f, A::Height}}, {"brachiosaurus", {12.0f, A::Height}},
        {"stegosaurus", {4.0f, A::Height}}, {"ankylosaurus", {1.7f, A::Height}},
        {"sunflower", {2.0f, A::Height}},   {"cactus", {1.5f, A::Height}},
        {"appletree", {4.0f, A::Height}}};
    for (const auto& [k, s] : sizes)
        if (kind == k) return s;
    return {};
}

}  // namespace orvella
