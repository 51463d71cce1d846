// The insects course: six legs, three body parts (head, thorax, abdomen), antennae and wings —
// the features children learn to recognise an insect by. About one unit across the wings.
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"

#include <cmath>

namespace orvella {

using namespace kit;

namespace {

// Common workshop for the builders below: the model being made, and a rig that notes which nodes
// are the body, head, legs, antennae and wings. A builder sets rig.body first, since the other
// parts hang on it, then adds those parts and ends with Finish. The insects face +z. A side is -1
// for left and 1 for right, and multiplying x by it mirrors a part.
struct Bug {
    Model m;
    Rig rig;
    int white, black;
    explicit Bug(const std::string& root) : m(root) {
        white = m.AddMaterial("eye_white", Hex(0xFFFFFF), 0.3f);
        black = m.AddMaterial("eye_black", Hex(0x1A1A1A), 0.2f);
        rig.pivot = m.AddNode(m.Root(), "pivot", glm::vec3(0, 0.12f, 0));
        // Must repeat the translation given to the pivot node above, as the rig keeps its own copy
        // of the rest position.
        rig.pivotRest = glm::vec3(0, 0.12f, 0);
    }
    // Three pairs of jointed legs from the thorax at height y, spread along z.
    void Legs(int thorax, float len, float r, int mat) {
        const float zs[3] = {0.06f, 0.0f, -0.06f};
        const float fan[3] = {35.0f, 0.0f, -35.0f};
        for (int i = 0; i < 3; ++i)
            for (int s = -1; s <= 1; s += 2) {
                const int leg = m.AddNode(
                    thorax, std::string(s < 0 ? "leg_l" : "leg_r") + std::to_string(i + 1),
                    glm::vec3(0.04f * s, -0.02f, zs[i]), glm::vec3(0, fan[i] * s, 0));
                // With len 0.12 the knee is 0.06 out and 0.03 up, and the foot 0.108 out. The
                // foot's drop of 0.12 doesn't grow with len, so longer legs reach further out but
                // not further down.
                const glm::vec3 knee(len * 0.5f * s, len * 0.25f, 0);
                const glm::vec3 foot(len * 0.9f * s, -0.12f, 0);
                m.AddMesh(leg, Limb(glm::vec3(0), knee, r, r * 0.8f), mat);
                m.AddMesh(leg, Limb(knee, foot, r * 0.8f, r * 0.5f), mat);
                (s < 0 ? rig.legsLeft : rig.legsRight).push_back(leg);
            }
    }
    // Base is given for the right side and mirrored for the left. With len 0.25 the tip lies
    // 0.1125 out, 0.175 up and 0.1375 ahead of it. The rig holds the antennae in its ears lists.
    void Antennae(int head, glm::vec3 base, float len, int mat, bool clubbed) {
        for (int s = -1; s <= 1; s += 2) {
            const int a = m.AddNode(head, s < 0 ? "antenna_l" : "antenna_r",
                                    glm::vec3(base.x * s, base.y, base.z));
            const glm::vec3 tip(len * 0.45f * s, len * 0.7f, len * 0.55f);
            m.AddMesh(a, Limb(glm::vec3(0), tip, 0.006f, 0.005f), mat);
            if (clubbed) m.AddMesh(a, Sphere(0.018f).Transformed(Trs(tip)), mat);
            rig.ears.push_back(a);
        }
    }
    // Makes a hinge node with one flat mesh and returns the node, so the caller can add layers
    // that move with the wing. Position and angles are given for the right side and mirrored:
    // positive sweep turns the wing back towards the abdomen, positive lift raises it. Scale goes
    // into the mesh and not onto the node, so it doesn't affect added layers.
    int Wing(int parent, int side, glm::vec3 at, const std::function<float(float)>& outline,
             float scale, int mat, float sweepDeg, float liftDeg = 8.0f, float tiltDeg = 0.0f) {
        // The number counts the wings entered so far on both sides, which keeps names apart: the
        // butterfly gets wing_l0, wing_l1, wing_r2 and wing_r3.
        const int w = m.AddNode(parent,
                                std::string(side < 0 ? "wing_l" : "wing_r") +
                                    std::to_string(rig.wingsLeft.size() + rig.wingsRight.size()),
                                glm::vec3(at.x * side, at.y, at.z),
                                glm::vec3(tiltDeg * side, sweepDeg * side, liftDeg * side));
        // Outline in the XZ plane pointing to +x; mirror for the left side.
        Mesh shape = FlatShape(outline, 48, 0.004f)
                         .Transformed(Trs(glm::vec3(0), glm::vec3(0), glm::vec3(scale)));
        if (side < 0) shape = shape.Transformed(glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)));
        m.AddMesh(w, shape, mat);
        (side < 0 ? rig.wingsLeft : rig.wingsRight).push_back(w);
        return w;
    }
    // Comes last, because the collider and the animations are made from what the rig holds at this
    // moment.
    void Finish() {
        AddBodyCollider(m, rig.body);
        AddFlyerAnimations(m, rig);
    }
};

// An outline that bulges towards +x, centred on the hinge at the origin.
std::function<float(float)> Lobe(float length, float width, float offset) {
    // Gives the distance from the hinge to the edge in direction a. Capturing by copy lets the
    // function outlive this call. Length and width must not be zero, and an offset from 0 to below
    // 1 keeps the hinge inside the ellipse, so a ray meets the edge once. Along +x the reach is
    // length / 2 * (1 + offset).
    return [=](float a) {
        const float c = std::cos(a), s = std::sin(a);
        // Ellipse whose near end touches the hinge.
        const float ex = length * 0.5f, ez = width * 0.5f;
        // Radius of an ellipse centred at (ex * offset, 0): solve along the ray.
        const float cx = ex * offset;
        // Putting the point (r * c, r * s) into the ellipse equation gives A * r * r + B * r + C =
        // 0. For Lobe(0.5, 0.36, 0.92) and a = 0: A = 16, B = -7.36, C = -0.1536, so disc is 64
        // and r = (7.36 + 8) / 32 = 0.48.
        const float A = c * c / (ex * ex) + s * s / (ez * ez);
        const float B = -2.0f * cx * c / (ex * ex);
        const float C = cx * cx / (ex * ex) - 1.0f;
        const float disc = std::max(0.0f, B * B - 4 * A * C);
        // With the hinge inside, one root is positive and one negative; the plus sign takes the
        // one ahead along the ray.
        return std::max(0.0f, (-B + std::sqrt(disc)) / (2 * A));
    };
}

// A wing is a stack of layers on one node: a dark lobe from Wing, then a smaller orange one just
// above it that leaves the dark rim showing. The fore wings also carry white dots.
Model Butterfly(const std::string& root) {
    Bug b(root);
    auto& m = b.m;
    const int body = m.AddMaterial("body", Hex(0x3B2A20));
    const int wing = m.AddMaterial("wing", Hex(0xFF8C1A), 0.6f);
    const int edge = m.AddMaterial("wing_edge", Hex(0x2A1A10), 0.6f);
    const int dot = m.AddMaterial("wing_dots", Hex(0xFFFFFF), 0.6f);
    m.materials[wing].doubleSided = m.materials[edge].doubleSided = m.materials[dot].doubleSided =
        true;
    b.rig.body = m.AddNode(b.rig.pivot, "body");
    m.AddMesh(b.rig.body, Ellipsoid(glm::vec3(0.05f, 0.05f, 0.1f)), body);
    m.AddMesh(
        b.rig.body,
        Ellipsoid(glm::vec3(0.04f, 0.04f, 0.2f)).Transformed(Trs(glm::vec3(0, -0.01f, -0.24f))),
        body);
    b.rig.head = m.AddNode(b.rig.body, "head", glm::vec3(0, 0.01f, 0.13f));
    m.AddMesh(b.rig.head, Sphere(0.05f), body);
    AddEyes(m, b.rig.head, glm::vec3(0.035f, 0.015f, 0.03f), 0.02f, b.white, b.black);
    b.Antennae(b.rig.head, glm::vec3(0.015f, 0.04f, 0.02f), 0.25f, body, true);
    b.Legs(b.rig.body, 0.12f, 0.008f, body);
    for (int s = -1; s <= 1; s += 2) {
        const int fw = b.Wing(b.rig.body, s, glm::vec3(0.03f, 0.02f, 0.04f),
                              Lobe(0.5f, 0.36f, 0.92f), 1.0f, edge, -35.0f);
        // Wing flipped its own mesh only, so a layer added on the left needs its own flip. The
        // scale acts before the shift, which is why the shift carries s itself.
        m.AddMesh(fw,
                  FlatShape(Lobe(0.42f, 0.28f, 0.9f), 48, 0.006f)
                      .Transformed(glm::scale(Trs(glm::vec3(0.02f * s, 0.002f, 0)),
                                              glm::vec3(float(s), 1, 1))),
                  wing);
        for (int d = 0; d < 3; ++d)
            m.AddMesh(fw,
                      Ellipsoid(glm::vec3(0.025f, 0.006f, 0.025f))
                          .Transformed(
                              Trs(glm::vec3((0.42f - 0.05f * d) * s, 0.004f, 0.05f + 0.07f * d))),
                      dot);
        const int hw = b.Wing(b.rig.body, s, glm::vec3(0.03f, 0.015f, -0.04f),
                              Lobe(0.36f, 0.3f, 0.9f), 1.0f, edge, 35.0f);
        m.AddMesh(hw,
                  FlatShape(Lobe(0.3f, 0.24f, 0.88f), 48, 0.006f)
                      .Transformed(glm::scale(Trs(glm::vec3(0.02f * s, 0.002f, 0)),
                                              glm::vec3(float(s), 1, 1))),
                  wing);
    }
    b.Finish();
    // A member isn't moved on return by itself, so without std::move the whole model would be
    // copied; m refers to it and must not be used afterwards.
    return std::move(b.m);
}

Model Dragonfly(const std::string& root) {
    Bug b(root);
    auto& m = b.m;
    const int body = m.AddMaterial("body", Hex(0x1F8FA8));
    const int stripe = m.AddMaterial("stripes", Hex(0x0E3D4A));
    const int eye = m.AddMaterial("compound_eye", Hex(0x2E7D32), 0.3f);
    const int wing = m.AddMaterial("wing", Hex(0xCFEFFF, 0.55f), 0.2f);
    m.materials[wing].doubleSided = true;
    b.rig.body = m.AddNode(b.rig.pivot, "body");
    m.AddMesh(b.rig.body, Ellipsoid(glm::vec3(0.05f, 0.055f, 0.09f)), body);
    for (int i = 0; i < 8; ++i) {
        // Segments are 0.08 long and 0.07 apart, centred from -0.12 to -0.61, so they overlap by
        // 0.01 and the tail has no gaps.
        const float z = -0.12f - 0.07f * i;
        m.AddMesh(b.rig.body,
                  Ellipsoid(glm::vec3(0.022f, 0.022f, 0.04f)).Transformed(Trs(glm::vec3(0, 0, z))),
                  i % 2 ? stripe : body);
    }
    b.rig.head = m.AddNode(b.rig.body, "head", glm::vec3(0, 0.01f, 0.11f));
    for (int s = -1; s <= 1; s += 2)
        m.AddMesh(b.rig.head, Sphere(0.045f).Transformed(Trs(glm::vec3(0.035f * s, 0.01f, 0.01f))),
                  eye);
    m.AddMesh(
        b.rig.head,
        Ellipsoid(glm::vec3(0.035f, 0.03f, 0.03f)).Transformed(Trs(glm::vec3(0, -0.01f, 0.03f))),
        body);
    b.Antennae(b.rig.head, glm::vec3(0.01f, 0.04f, 0.03f), 0.05f, stripe, false);
    b.Legs(b.rig.body, 0.09f, 0.007f, stripe);
    for (int s = -1; s <= 1; s += 2) {
        b.Wing(b.rig.body, s, glm::vec3(0.03f, 0.04f, 0.04f), Lobe(0.56f, 0.11f, 0.95f), 1.0f, wing,
               -8.0f, 4.0f);
        b.Wing(b.rig.body, s, glm::vec3(0.03f, 0.04f, -0.03f), Lobe(0.52f, 0.13f, 0.95f), 1.0f,
               wing, 10.0f, 4.0f);
    }
    b.Finish();
    return std::move(b.m);
}

Model Cicada(const std::string& root) {
    Bug b(root);
    auto& m = b.m;
    const int body = m.AddMaterial("body", Hex(0x3E4A2C));
    const int marks = m.AddMaterial("marks", Hex(0x8DB255));
    const int eye = m.AddMaterial("eyes", Hex(0xB5472C), 0.3f);
    const int wing = m.AddMaterial("wing", Hex(0xE8F4E0, 0.5f), 0.2f);
    const int vein = m.AddMaterial("veins", Hex(0x55603A), 0.5f);
    m.materials[wing].doubleSided = m.materials[vein].doubleSided = true;
    b.rig.body = m.AddNode(b.rig.pivot, "body");
    m.AddMesh(b.rig.body, Ellipsoid(glm::vec3(0.1f, 0.08f, 0.1f)), body);
    m.AddMesh(
        b.rig.body,
        Ellipsoid(glm::vec3(0.09f, 0.075f, 0.17f)).Transformed(Trs(glm::vec3(0, -0.01f, -0.2f))),
        body);
    m.AddMesh(b.rig.body,
              Patch(glm::vec3(0, 0.078f, 0.0f), glm::vec3(0, 1, 0), glm::vec2(0.05f, 0.07f), 0.01f),
              marks);
    b.rig.head = m.AddNode(b.rig.body, "head", glm::vec3(0, 0, 0.12f));
    m.AddMesh(b.rig.head, Ellipsoid(glm::vec3(0.1f, 0.05f, 0.05f)), body);
    for (int s = -1; s <= 1; s += 2)
        m.AddMesh(b.rig.head, Sphere(0.032f).Transformed(Trs(glm::vec3(0.09f * s, 0.01f, 0.0f))),
                  eye);
    b.Antennae(b.rig.head, glm::vec3(0.03f, 0.03f, 0.04f), 0.06f, body, false);
    b.Legs(b.rig.body, 0.12f, 0.012f, body);
    // The tilt is mirrored with the side, so the two wings lean opposite ways, and a lift of 0
    // replaces the default of 8.
    for (int s = -1; s <= 1; s += 2) {
        // Clear wings folded back like a roof over the abdomen, reaching past its tip.
        const int w = b.Wing(b.rig.body, s, glm::vec3(0.02f, 0.075f, 0.06f),
                             Lobe(0.55f, 0.2f, 0.95f), 0.78f, wing, 76.0f, 0.0f, 35.0f);
        m.AddMesh(w,
                  FlatShape(Lobe(0.5f, 0.02f, 0.95f), 24, 0.006f)
                      .Transformed(glm::scale(glm::mat4(1.0f), glm::vec3(float(s), 1, 1))),
                  vein);
    }
    b.Finish();
    return std::move(b.m);
}

Model Mayfly(const std::string& root) {
    Bug b(root);
    auto& m = b.m;
    const int body = m.AddMaterial("body", Hex(0xD9A441));
    const int dark = m.AddMaterial("dark", Hex(0x7A5420));
    const int wing = m.AddMaterial("wing", Hex(0xF6F1E0, 0.6f), 0.2f);
    m.materials[wing].doubleSided = true;
    b.rig.body = m.AddNode(b.rig.pivot, "body");
    m.AddMesh(b.rig.body, Ellipsoid(glm::vec3(0.04f, 0.045f, 0.08f)), body);
    glm::vec3 a(0, 0, -0.08f);
    for (int i = 0; i < 6; ++i) {
        // A piece goes 0.02 up and 0.07 back from the end of the last, and starts with the radius
        // that one ended with (0.027 after the first), so the abdomen tapers without steps.
        const glm::vec3 n = a + glm::vec3(0, 0.02f, -0.07f);
        m.AddMesh(b.rig.body, Limb(a, n, 0.03f - 0.003f * i, 0.027f - 0.003f * i),
                  i % 2 ? dark : body);
        a = n;
    }
    // After the loop, a is the tip of the abdomen at about (0, 0.12, -0.5); the three tail threads
    // start there and fan out to x -0.1, 0 and 0.1.
    for (int t = -1; t <= 1; ++t)
        m.AddMesh(b.rig.body, Limb(a, a + glm::vec3(0.1f * t, 0.12f, -0.5f), 0.004f, 0.002f), dark);
    b.rig.head = m.AddNode(b.rig.body, "head", glm::vec3(0, 0.01f, 0.1f));
    m.AddMesh(b.rig.head, Sphere(0.04f), body);
    AddEyes(m, b.rig.head, glm::vec3(0.03f, 0.015f, 0.02f), 0.018f, b.white, b.black);
    b.Antennae(b.rig.head, glm::vec3(0.01f, 0.03f, 0.03f), 0.05f, dark, false);
    b.Legs(b.rig.body, 0.12f, 0.007f, dark);
    for (int s = -1; s <= 1; s += 2) {
        // Big triangular fore wings held upright, tiny hind wings.
        b.Wing(b.rig.body, s, glm::vec3(0.02f, 0.04f, 0.02f), Lobe(0.42f, 0.26f, 0.9f), 1.0f, wing,
               -10.0f, 70.0f);
        b.Wing(b.rig.body, s, glm::vec3(0.02f, 0.04f, -0.04f), Lobe(0.12f, 0.08f, 0.9f), 1.0f, wing,
               20.0f, 60.0f);
    }
    b.Finish();
    return std::move(b.m);
}

// The wing cases are built here and not by Wing, since they are domes rather than flat outlines,
// but they go into the rig's wing lists all the same. The centre spot hangs on the body, so it
// stays put when a case turns.
Model Ladybug(const std::string& root) {
    Bug b(root);
    auto& m = b.m;
    const int red = m.AddMaterial("elytra", Hex(0xE53935), 0.4f);
    const int black = m.AddMaterial("black", Hex(0x1B1B1B), 0.5f);
    const int white = m.AddMaterial("white", Hex(0xFFFFFF), 0.5f);
    b.rig.body = m.AddNode(b.rig.pivot, "body");
    m.AddMesh(
        b.rig.body,
        Ellipsoid(glm::vec3(0.15f, 0.09f, 0.19f)).Transformed(Trs(glm::vec3(0, 0.02f, -0.02f))),
        black);
    b.rig.head = m.AddNode(b.rig.body, "head", glm::vec3(0, 0.02f, 0.17f));
    m.AddMesh(b.rig.head, Ellipsoid(glm::vec3(0.08f, 0.06f, 0.06f)), black);
    for (int s = -1; s <= 1; s += 2)
        m.AddMesh(b.rig.head,
                  Patch(glm::vec3(0.045f * s, 0.03f, 0.03f), glm::vec3(0.5f * s, 0.6f, 0.6f),
                        glm::vec2(0.02f, 0.018f), 0.008f),
                  white);
    AddEyes(m, b.rig.head, glm::vec3(0.04f, 0.01f, 0.05f), 0.016f, b.white, b.black);
    b.Antennae(b.rig.head, glm::vec3(0.03f, 0.03f, 0.04f), 0.06f, black, true);
    b.Legs(b.rig.body, 0.1f, 0.01f, black);
    for (int s = -1; s <= 1; s += 2) {
        // The two red wing cases, each a half dome with three black spots.
        const int w =
            m.AddNode(b.rig.body, s < 0 ? "wing_l" : "wing_r", glm::vec3(0.0f, 0.05f, 0.1f));
        // In body coordinates the dome has the same centre as the black body, (0, 0.02, -0.02),
        // and half axes 0.01 to 0.02 larger, so it covers the body like a shell. The node lies
        // further forward, so a case turns about a point near its front.
        Mesh half = Ellipsoid(glm::vec3(0.16f, 0.11f, 0.2f), 12, 20)
                        .Transformed(Trs(glm::vec3(0.0f, -0.03f, -0.12f)));
        Mesh keep;
        // Vertices beyond the middle are pressed onto the plane x = 0.004 or -0.004, which closes
        // the half and leaves a seam of 0.008 between the cases.
        for (auto& v : half.vertices)
            v.position.x = s > 0 ? std::max(v.position.x, 0.004f) : std::min(v.position.x, -0.004f);
        keep = half;
        m.AddMesh(w, keep, red);
        const glm::vec3 spots[3] = {
            {0.08f, 0.06f, -0.06f}, {0.1f, 0.03f, -0.18f}, {0.05f, 0.055f, -0.24f}};
        for (const auto& sp : spots) {
            const glm::vec3 c(sp.x * s, sp.y, sp.z);
            // An ellipsoid's normal is the offset from its centre divided by the squared half
            // axes: 0.0256 is 0.16 squared. Change these together with the dome above. For the
            // first spot on the right, the offset (0.08, 0.09, 0.06) gives about (3.1, 7.4, 1.5)
            // before normalising.
            const glm::vec3 n = glm::normalize((c - glm::vec3(0, -0.03f, -0.12f)) /
                                               glm::vec3(0.0256f, 0.0121f, 0.04f));
            m.AddMesh(w, Patch(c + n * 0.002f, n, glm::vec2(0.032f, 0.032f), 0.012f), black);
        }
        (s < 0 ? b.rig.wingsLeft : b.rig.wingsRight).push_back(w);
    }
    // The centre spot across both wing cases.
    m.AddMesh(
        b.rig.body,
        Patch(glm::vec3(0, 0.13f, 0.0f), glm::vec3(0, 1, 0.3f), glm::vec2(0.03f, 0.03f), 0.012f),
        black);
    b.Finish();
    return std::move(b.m);
}

}  // namespace

// Kinds are compared exactly, and a name that matches none of the four tests gives a ladybug
// rather than an error.
Model BuildInsect(const std::string& kind, const std::string& rootName) {
    if (kind == "butterfly") return Butterfly(rootName);
    if (kind == "dragonfly") return Dragonfly(rootName);
    if (kind == "cicada") return Cicada(rootName);
    if (kind == "mayfly") return Mayfly(rootName);
    return Ladybug(rootName);
}

}  // namespace orvella
