// The plants course: a sunflower, a cactus and an apple tree, each with roots, stem and leaves that
// the structure picture labels. They sway in the wind instead of walking.
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"

#include <cmath>

namespace orvella {

using namespace kit;

namespace {

// Adds three clips that bend the stem sideways about Z and nod the top about X by half as much.
// Angles are in degrees. A top of -1 means there is no separate top to move.
void AddSwayAnimations(Model& m, int stem, int top) {
    auto sway = [&](const std::string& name, float len, float amp, int cycles) {
        Animation a{name, {}, {}};
        std::vector<float> t;
        std::vector<glm::vec3> e, e2;
        for (int i = 0; i <= 24; ++i) {
            t.push_back(len * i / 24);
            // Whole cycles bring the sine back to zero at the end, so the clips loop. With 24
            // steps the 6 cycles of "a2" get four keys each, which still hit the peaks; 12 cycles
            // would sample only zeros and stand still.
            const float s = std::sin(6.2831853f * cycles * i / 24);
            e.push_back(glm::vec3(0, 0, amp * s));
            e2.push_back(glm::vec3(amp * 0.5f * s, 0, 0));
        }
        // The node's own rotation is passed along as the base of the sway; the sunflower's head,
        // for one, is built with a tilt of 70 degrees that the clips have to keep.
        a.channels.push_back(RotationKeys(stem, t, e, m.nodes[stem].rotation));
        if (top >= 0) a.channels.push_back(RotationKeys(top, t, e2, m.nodes[top].rotation));
        m.animations.push_back(a);
    };
    sway("daiji", 4.0f, 2.0f, 1);
    sway("a1", 3.0f, 9.0f, 3);
    sway("a2", 3.0f, 4.0f, 6);
}

}  // namespace

// Soil and roots hang on the root node and stay still; everything under "stem" sways, and the top,
// as its child, adds its own nod. Any kind other than "sunflower" or "cactus" builds the apple
// tree.
Model BuildPlant(const std::string& kind, const std::string& rootName) {
    Model m(rootName);
    const int soil = m.AddMaterial("soil", Hex(0x8D6E63));
    const int root = m.AddMaterial("roots", Hex(0xD7B899));
    const int green = m.AddMaterial("stem", Hex(0x66BB6A));
    const int leaf = m.AddMaterial("leaf", Hex(0x43A047));
    // The leaves are thin flat shapes, which would disappear from behind if only one side were
    // drawn.
    m.materials[leaf].doubleSided = true;
    m.AddMesh(m.Root(), Ellipsoid(glm::vec3(0.45f, 0.06f, 0.45f)), soil);
    const int roots = m.AddNode(m.Root(), "roots");
    // Five roots 72 degrees apart (1.2566 radians), thinning from 0.03 to 0.008 as they go down
    // and out.
    for (int i = 0; i < 5; ++i) {
        const float a = i * 1.2566f;
        m.AddMesh(roots,
                  Limb(glm::vec3(0), glm::vec3(0.25f * std::cos(a), -0.3f, 0.25f * std::sin(a)),
                       0.03f, 0.008f),
                  root);
    }
    const int stem = m.AddNode(m.Root(), "stem");
    int top = -1;
    if (kind == "sunflower") {
        m.AddMesh(stem, Limb(glm::vec3(0), glm::vec3(0, 1.3f, 0.05f), 0.045f, 0.035f), green);
        // Two pairs of leaves at heights 0.4 and 0.8; the half turn about Y points the left ones
        // away from the stem. The outline's radius falls from 0.12 to 0 at half a turn, so each
        // leaf narrows to a point at its origin beside the stem.
        for (int s = -1; s <= 1; s += 2)
            for (int k = 0; k < 2; ++k)
                m.AddMesh(stem,
                          FlatShape([](float a) { return 0.06f + 0.06f * std::cos(a); }, 24, 0.01f)
                              .Transformed(Trs(glm::vec3(0.02f * s, 0.4f + 0.4f * k, 0),
                                               glm::vec3(0, s > 0 ? 0 : 180, 20),
                                               glm::vec3(2.2f, 1, 1.3f))),
                          leaf);
        // The head is modelled flat in the node's XZ plane and the node's tilt stands it up, so
        // petals and seeds are placed in untilted coordinates.
        top = m.AddNode(stem, "flower", glm::vec3(0, 1.35f, 0.08f), glm::vec3(-70, 0, 0));
        const int petal = m.AddMaterial("petals", Hex(0xFFCA28));
        const int seeds = m.AddMaterial("seeds", Hex(0x5D4037));
        // Each petal is turned by the same angle that places it, so its long Z axis points
        // outwards. Petal 4 sits at (0.24, 0, 0), turned by 90 degrees.
        for (int i = 0; i < 16; ++i) {
            const float a = 6.2831853f * i / 16;
            m.AddMesh(top,
                      Ellipsoid(glm::vec3(0.07f, 0.015f, 0.16f))
                          .Transformed(Trs(glm::vec3(0.24f * std::sin(a), 0, 0.24f * std::cos(a)),
                                           glm::vec3(0, glm::degrees(a), 0))),
                      petal);
        }
        m.AddMesh(
            top, Ellipsoid(glm::vec3(0.19f, 0.05f, 0.19f)).Transformed(Trs(glm::vec3(0, 0.02f, 0))),
            seeds);
    } else if (kind == "cactus") {
        const int cactus = m.AddMaterial("cactus", Hex(0x7CB342));
        const int flower = m.AddMaterial("cactus_flower", Hex(0xEC407A));
        const int spine = m.AddMaterial("spines", Hex(0xFFF8E1));
        m.AddMesh(stem, Limb(glm::vec3(0), glm::vec3(0, 1.0f, 0), 0.2f, 0.18f), cactus);
        // The right arm leaves the trunk at 0.45 and the left at 0.6, so the cactus is not
        // symmetrical. The two pieces of an arm share their end point and a radius of 0.09, which
        // closes the elbow.
        for (int s = -1; s <= 1; s += 2) {
            const float y = s > 0 ? 0.45f : 0.6f;
            m.AddMesh(stem,
                      Limb(glm::vec3(0.15f * s, y, 0), glm::vec3(0.38f * s, y, 0), 0.09f, 0.09f),
                      cactus);
            m.AddMesh(
                stem,
                Limb(glm::vec3(0.38f * s, y, 0), glm::vec3(0.38f * s, y + 0.35f, 0), 0.09f, 0.08f),
                cactus);
        }
        for (int i = 0; i < 24; ++i) {
            // Steps of 2.4 radians, about 137.5 degrees, wind the spines up the trunk without
            // lining them up in columns; the heights run from 0.1 to 0.905.
            const float a = i * 2.4f, y = 0.1f + 0.035f * i;
            const glm::vec3 n(std::sin(a), 0, std::cos(a));
            m.AddMesh(stem,
                      Limb(n * 0.19f + glm::vec3(0, y, 0), n * 0.27f + glm::vec3(0, y + 0.02f, 0),
                           0.006f, 0.002f),
                      spine);
        }
        // The height is the trunk's end at 1.0 plus its end radius of 0.18, so it must follow any
        // change to the trunk.
        top = m.AddNode(stem, "flower", glm::vec3(0, 1.18f, 0));
        for (int i = 0; i < 6; ++i) {
            const float a = 6.2831853f * i / 6;
            m.AddMesh(
                top,
                Ellipsoid(glm::vec3(0.05f, 0.02f, 0.1f))
                    .Transformed(Trs(glm::vec3(0.06f * std::sin(a), 0.02f, 0.06f * std::cos(a)),
                                     glm::vec3(-25, glm::degrees(a), 0))),
                flower);
        }
    } else {  // apple tree
        const int bark = m.AddMaterial("bark", Hex(0x8D6E63));
        const int crown = m.AddMaterial("crown", Hex(0x66BB6A));
        const int apple = m.AddMaterial("apple", Hex(0xE53935));
        m.AddMesh(stem, Limb(glm::vec3(0), glm::vec3(0, 0.9f, 0), 0.1f, 0.07f), bark);
        for (int s = -1; s <= 1; s += 2)
            m.AddMesh(stem, Limb(glm::vec3(0, 0.7f, 0), glm::vec3(0.3f * s, 1.0f, 0), 0.05f, 0.03f),
                      bark);
        top = m.AddNode(stem, "crown", glm::vec3(0, 1.2f, 0));
        // Positions are relative to the crown node at height 1.2, so the highest puff is centred
        // at 1.55. The spacing is small against the radius of 0.32, so the balls merge into one
        // crown.
        const glm::vec3 puffs[] = {{0, 0.15f, 0}, {-0.3f, 0, 0.05f}, {0.3f, 0, -0.05f},
                                   {0, 0, 0.28f}, {0, 0, -0.28f},    {0, 0.35f, 0}};
        for (const auto& p : puffs) m.AddMesh(top, Sphere(0.32f).Transformed(Trs(p)), crown);
        // Seven steps of 0.9 radians go nearly once round the crown without doubling up, the last
        // at about 309 degrees. The heights repeat as -0.1, -0.02 and 0.06.
        for (int i = 0; i < 7; ++i) {
            const float a = i * 0.9f;
            m.AddMesh(top,
                      Sphere(0.06f).Transformed(Trs(glm::vec3(
                          0.45f * std::cos(a), -0.1f + 0.08f * (i % 3), 0.45f * std::sin(a)))),
                      apple);
        }
    }
    AddBodyCollider(m, stem);
    // This has to come after the branches above, because it reads the rotation of the top node
    // that they create.
    AddSwayAnimations(m, stem, top);
    return m;
}

}  // namespace orvella
