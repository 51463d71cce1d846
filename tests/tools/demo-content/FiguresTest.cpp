// The generated models as a glTF reader sees them: valid GLB framing, the animation states and
// node conventions the app relies on, and identical bytes for identical input.
#include "tools/demo-content/Canvas.h"
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/Generator.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Pictures.h"
#include "tools/demo-content/Raster.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace orvella {
namespace {

struct Glb {
    nlohmann::json json;
    size_t binLength = 0;
};

std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t o) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + o, 4);
    return v;
}

Glb Parse(const std::vector<std::uint8_t>& b) {
    Glb g;
    EXPECT_GE(b.size(), 20u);
    EXPECT_EQ(0, std::memcmp(b.data(), "glTF", 4));
    EXPECT_EQ(2u, U32(b, 4));
    EXPECT_EQ(b.size(), U32(b, 8));
    const std::uint32_t jsonLen = U32(b, 12);
    EXPECT_EQ(0x4E4F534Au, U32(b, 16));
    EXPECT_EQ(0u, jsonLen % 4);
    g.json = nlohmann::json::parse(b.begin() + 20, b.begin() + 20 + jsonLen);
    if (b.size() > 20 + jsonLen) {
        g.binLength = U32(b, 20 + jsonLen);
        EXPECT_EQ(0x004E4942u, U32(b, 24 + jsonLen));
        EXPECT_EQ(b.size(), 28 + jsonLen + g.binLength);
    }
    return g;
}

std::set<std::string> AnimationNames(const nlohmann::json& j) {
    std::set<std::string> names;
    for (const auto& a : j.value("animations", nlohmann::json::array()))
        names.insert(a["name"].get<std::string>());
    return names;
}

std::set<std::string> NodeNames(const nlohmann::json& j) {
    std::set<std::string> names;
    for (const auto& n : j["nodes"]) names.insert(n["name"].get<std::string>());
    return names;
}

// Every accessor and view must lie inside the binary chunk, or a loader reads past the end.
void ExpectConsistentBuffers(const Glb& g) {
    ASSERT_TRUE(g.json.contains("buffers"));
    EXPECT_EQ(g.binLength, g.json["buffers"][0]["byteLength"].get<size_t>());
    for (const auto& v : g.json["bufferViews"])
        EXPECT_LE(v["byteOffset"].get<size_t>() + v["byteLength"].get<size_t>(), g.binLength);
    static const std::map<std::string, size_t> comps = {
        {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}};
    for (const auto& a : g.json["accessors"]) {
        const auto& v = g.json["bufferViews"][a["bufferView"].get<size_t>()];
        EXPECT_EQ(v["byteLength"].get<size_t>(),
                  a["count"].get<size_t>() * comps.at(a["type"]) * 4);
    }
    for (const auto& m : g.json["meshes"])
        for (const auto& p : m["primitives"]) {
            const auto& pos = g.json["accessors"][p["attributes"]["POSITION"].get<size_t>()];
            EXPECT_TRUE(pos.contains("min") && pos.contains("max"));
        }
}

struct CreatureCase {
    const char* family;
    const char* kind;
};

class CreatureTest : public ::testing::TestWithParam<CreatureCase> {};

Model Build(const CreatureCase& c) {
    const std::string f = c.family;
    if (f == "animal") return BuildAnimal(c.kind, "7");
    if (f == "insect") return BuildInsect(c.kind, "7");
    if (f == "plant") return BuildPlant(c.kind, "7");
    return BuildDinosaur(c.kind, "7");
}

TEST_P(CreatureTest, CarriesTheStatesAndConventionsTheModelScreenUses) {
    const Model model = Build(GetParam());
    const Glb g = Parse(WriteGlb(model));
    ExpectConsistentBuffers(g);
    const auto anims = AnimationNames(g.json);
    EXPECT_TRUE(anims.count("daiji"));
    EXPECT_TRUE(anims.count("a1"));
    EXPECT_TRUE(anims.count("a2"));
    // The root is the asset the app instantiates and positions: no animation may move it.
    for (const auto& a : g.json["animations"])
        for (const auto& ch : a["channels"])
            EXPECT_NE(0, ch["target"]["node"].get<int>()) << a["name"];
    EXPECT_EQ("7", g.json["nodes"][0]["name"]);
    int bodies = 0;
    for (const auto& n : g.json["nodes"])
        if (n.contains("extras") && n["extras"].value("tag", "") == "ModelBody") {
            ++bodies;
            ASSERT_TRUE(n["extras"].contains("collider"));
            for (const auto& s : n["extras"]["collider"]["size"]) EXPECT_GT(s.get<float>(), 0.0f);
        }
    EXPECT_EQ(1, bodies);
    if (std::string(GetParam().family) == "animal" || std::string(GetParam().family) == "dino") {
        EXPECT_TRUE(anims.count("a3"));
        EXPECT_TRUE(anims.count("eat"));
        EXPECT_TRUE(anims.count("noteat"));
        EXPECT_TRUE(NodeNames(g.json).count("food"));
        // The eating clip fires the event that puts the food into the animal's mouth.
        for (const auto& a : g.json["animations"])
            if (a["name"] == "eat") {
                EXPECT_EQ("onAnimalChi", a["extras"]["events"][0]["function"]);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, CreatureTest,
    ::testing::Values(CreatureCase{"animal", "panda"}, CreatureCase{"animal", "lion"},
                      CreatureCase{"animal", "elephant"}, CreatureCase{"animal", "giraffe"},
                      CreatureCase{"animal", "rabbit"}, CreatureCase{"animal", "penguin"},
                      CreatureCase{"insect", "butterfly"}, CreatureCase{"insect", "dragonfly"},
                      CreatureCase{"insect", "cicada"}, CreatureCase{"insect", "mayfly"},
                      CreatureCase{"insect", "ladybug"}, CreatureCase{"dino", "trex"},
                      CreatureCase{"dino", "triceratops"}, CreatureCase{"dino", "brachiosaurus"},
                      CreatureCase{"dino", "stegosaurus"}, CreatureCase{"dino", "ankylosaurus"},
                      CreatureCase{"plant", "sunflower"}, CreatureCase{"plant", "cactus"},
                      CreatureCase{"plant", "appletree"}));

TEST(InsectFigures, HaveSixLegs) {
    for (const char* kind : {"butterfly", "dragonfly", "cicada", "mayfly", "ladybug"}) {
        const Model m = BuildInsect(kind, "1");
        int legs = 0;
        for (const auto& n : m.nodes) legs += n.name.rfind("leg_", 0) == 0;
        EXPECT_EQ(6, legs) << kind;
    }
}

TEST(BodyFigures, HaveThePartsThePlanetScreensLookUp) {
    const Glb earth = Parse(WriteGlb(BuildBody("earth", "3")));
    for (const char* n :
         {"MoveObj", "Globe", "Atmosphere", "Crown", "Globe2", "satellites", "circle"})
        EXPECT_TRUE(NodeNames(earth.json).count(n)) << n;
    // The night-side globe waits hidden until a channel swaps it in.
    for (const auto& n : earth.json["nodes"])
        if (n["name"] == "Globe2") {
            EXPECT_FALSE(n["extras"]["active"].get<bool>());
        }
    EXPECT_TRUE(NodeNames(Parse(WriteGlb(BuildBody("saturn", "8"))).json).count("circle"));
    const auto moon = NodeNames(Parse(WriteGlb(BuildBody("moon", "4"))).json);
    EXPECT_TRUE(moon.count("zf1") && moon.count("zf2"));
    // Bodies are textured spheres: the texture travels inside the GLB.
    const Glb mars = Parse(WriteGlb(BuildBody("mars", "6")));
    ExpectConsistentBuffers(mars);
    ASSERT_TRUE(mars.json.contains("images"));
    EXPECT_EQ("image/png", mars.json["images"][0]["mimeType"]);
}

TEST(SceneFigures, SolarSystemGroupIsChildZeroWithEveryBodyArrowAndSunLight) {
    const Glb g = Parse(WriteGlb(BuildScene("space")));
    const auto& nodes = g.json["nodes"];
    const auto& group = nodes[nodes[0]["children"][0].get<int>()];
    EXPECT_EQ("SolarSystem", group["name"]);
    std::set<std::string> inGroup;
    for (int c : group["children"]) inGroup.insert(nodes[c]["name"]);
    for (const char* id : {"1", "2", "3", "5", "6", "7", "8", "9", "10", "11", "arrow"})
        EXPECT_TRUE(inGroup.count(id)) << id;
    EXPECT_FALSE(inGroup.count("4"));  // the Moon hangs under the Earth
    bool moonUnderEarth = false;
    for (const auto& n : nodes)
        if (n["name"] == "3" && n.contains("children"))
            for (int c : n["children"]) moonUnderEarth |= nodes[c]["name"] == "4";
    EXPECT_TRUE(moonUnderEarth);
    EXPECT_TRUE(NodeNames(g.json).count("sunLight"));
    EXPECT_EQ("directional", g.json["extensions"]["KHR_lights_punctual"]["lights"][0]["type"]);
}

TEST(SceneFigures, EverySceneSunShinesDownOntoTheGroundUnderItsSky) {
    for (const char* kind : {"meadow", "jungle", "garden", "field", "space"}) {
        const Glb g = Parse(WriteGlb(BuildScene(kind)));
        bool found = false;
        for (const auto& n : g.json["nodes"]) {
            if (!n.contains("extensions") || !n["extensions"].contains("KHR_lights_punctual"))
                continue;
            // The sun; point lights (the garden's fireflies) shine all round.
            const int light = n["extensions"]["KHR_lights_punctual"]["light"].get<int>();
            if (g.json["extensions"]["KHR_lights_punctual"]["lights"][light]["type"] !=
                "directional")
                continue;
            found = true;
            const auto& r = n["rotation"];
            const glm::quat q(r[3].get<float>(), r[0].get<float>(), r[1].get<float>(),
                              r[2].get<float>());
            // glTF lights shine along the node's -Z.
            const glm::vec3 shines = q * glm::vec3(0, 0, -1);
            EXPECT_LT(shines.y, -0.3f) << kind;
        }
        EXPECT_TRUE(found) << kind;
        // Scenes on the ground bring their sky (space keeps the camera's dark background).
        EXPECT_EQ(NodeNames(g.json).count("sky"), std::string(kind) == "space" ? 0u : 1u) << kind;
    }
}

// A scene's point lights (the garden's fireflies) light what is near them: with no range they
// would reach the whole scene and tint it at their peak.
TEST(SceneFigures, PointLightsEndNearWhereTheyShine) {
    int points = 0;
    for (const char* kind : {"meadow", "jungle", "garden", "field", "space"}) {
        const Glb g = Parse(WriteGlb(BuildScene(kind)));
        if (!g.json.contains("extensions")) continue;
        for (const auto& light : g.json["extensions"]["KHR_lights_punctual"]["lights"]) {
            if (light["type"] != "point") continue;
            ++points;
            ASSERT_TRUE(light.contains("range")) << kind << " " << light["name"];
            EXPECT_GT(light["range"].get<float>(), 0.0f) << kind;
            EXPECT_LE(light["range"].get<float>(), 4.0f) << kind;
        }
    }
    EXPECT_EQ(points, 2);  // the fireflies
}

TEST(GlbWriter, SameModelSameBytes) {
    EXPECT_EQ(WriteGlb(BuildAnimal("giraffe", "4")), WriteGlb(BuildAnimal("giraffe", "4")));
    EXPECT_EQ(WriteGlb(BuildBody("jupiter", "7")), WriteGlb(BuildBody("jupiter", "7")));
}

TEST(Raster, NearerSurfaceHidesFartherOneAndBackgroundStaysClear) {
    Model m("scene");
    const int red = m.AddMaterial("red", glm::vec4(1, 0, 0, 1));
    const int blue = m.AddMaterial("blue", glm::vec4(0, 0, 1, 1));
    m.AddMesh(0, Sphere(1.0f).Transformed(Trs(glm::vec3(0, 0, 0))), red);
    m.AddMesh(0, Sphere(0.3f).Transformed(Trs(glm::vec3(0, 0, 1.2f))),
              blue);  // in front of the red one
    RenderView v;
    v.width = v.height = 48;
    v.eye = glm::vec3(0, 0, 6);
    v.target = glm::vec3(0);
    v.supersample = 1;
    v.outline = false;
    const Image img = Render(m, v);
    const glm::vec4 centre = img.At(24, 24), side = img.At(24 + 8, 24), corner = img.At(0, 0);
    EXPECT_GT(centre.b, 0.3f);
    EXPECT_LT(centre.r, 0.1f);
    EXPECT_GT(side.r, 0.3f);
    EXPECT_LT(side.b, 0.1f);
    EXPECT_EQ(0.0f, corner.a);
}

// A page painted exactly in the model's own colours must dress the paintable model in those
// colours again: its texture coordinates point at the page where the drawing shows each part.
TEST(Painting, PaintedPageColoursLandOnTheMatchingPartsOfTheModel) {
    using L = ColouringLayout;
    const Model model = BuildAnimal("lion", "2");
    RenderView v = PageView(model);
    v.width /= 4;
    v.height /= 4;
    v.supersample = 1;
    v.outline = false;
    v.ambient = 1.0f;  // flat colours: the page's colours are not lit a second time
    const Image own = Render(model, v);

    Canvas page(L::PAGE_W, L::PAGE_H);
    page.Clear(glm::vec4(1.0f));
    page.Paste(own, L::DRAWING_X, L::DRAWING_Y, L::DRAWING_W, L::DRAWING_H);
    const Image painted = page.ToImage();
    auto dressed = [&](const Image& picture) {
        Model paintable = PaintableModel(model);
        const int t = paintable.AddTexture("page", picture);
        for (auto& m : paintable.materials)
            if (m.shader == "Sample/TextureSample") m.texture = t;
        return Render(paintable, v);
    };
    auto difference = [&](const Image& img) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x) {
                const glm::vec4 a = own.At(x, y), b = img.At(x, y);
                if (a.a < 0.99f || b.a < 0.99f) continue;
                sum += glm::length(glm::vec3(a) - glm::vec3(b));
                ++n;
            }
        return n ? sum / n : 1.0;
    };
    const double same = difference(dressed(painted));
    // The same page turned upside down must not fit: the test sees a wrong orientation.
    Image flipped = painted;
    for (int y = 0; y < painted.height; ++y)
        std::memcpy(flipped.rgba.data() + size_t(y) * painted.width * 4,
                    painted.rgba.data() + size_t(painted.height - 1 - y) * painted.width * 4,
                    size_t(painted.width) * 4);
    const double upsideDown = difference(dressed(flipped));
    EXPECT_LT(same, 0.08);
    EXPECT_GT(upsideDown, 3 * same);
    int painting = 0;
    for (const auto& m : PaintableModel(model).materials)
        painting += m.shader == "Sample/TextureSample";
    EXPECT_GT(painting, 0);
}

// The size comparison's hand is at true scale, so it is far bigger than an insect: its index
// fingertip must still be in the model screen's first view, just above and to the left of the
// insect, and never in front of the camera.
TEST(SizeComparison, HandPointsAtEveryInsectInTheCameraView) {
    const CourseEntry* insects = nullptr;
    for (const auto& c : Courses())
        if (c.sizeFigure == "hand") insects = &c;
    ASSERT_NE(nullptr, insects);
    for (const auto& m : insects->models) {
        const SizeFigurePose pose = PlaceSizeFigure(*insects, m);
        glm::vec3 camPos, camRo;
        ModelCamera(*insects, m, camPos, camRo);
        // True scale: the insect is shown 1.7 units long, the hand in the same units per metre.
        const Model insect = BuildEntryModel(*insects, m);
        glm::vec3 mn, mx;
        ModelBounds(insect, mn, mx);
        const RealSize real = FigureRealSize(m.kind);
        const float sceneScale = 1.7f / std::max({mx.x - mn.x, mx.y - mn.y, mx.z - mn.z});
        EXPECT_NEAR(sceneScale * (mx - mn)[real.along] / real.metres, pose.scale,
                    1e-3f * pose.scale)
            << m.kind;
        // Scene (engine) coordinates: the glTF import mirrors x of the hand's own points.
        const glm::vec3 tip = HandFingertip();
        const glm::vec3 tipWorld = pose.position + pose.scale * (EulerQuat(pose.rotation) *
                                                                 glm::vec3(-tip.x, tip.y, tip.z));
        RenderView v;
        v.width = 1600;
        v.height = 900;
        v.fovDeg = 60;
        v.eye = glm::vec3(-camPos.x, camPos.y, camPos.z);
        const float pitch = glm::radians(camRo.x);
        v.target = v.eye + glm::vec3(0, -std::sin(pitch), std::cos(pitch));
        // The finger's rounded end reaches past its tip along the finger: that is what touches.
        const glm::vec3 pointing = glm::normalize(EulerQuat(pose.rotation) * glm::vec3(0, 0, 1));
        const glm::vec3 touching = tipWorld + 0.008f * pose.scale * pointing;
        auto onScreen = [&](glm::vec3 scene) {
            return Project(v, glm::vec3(-scene.x, scene.y, scene.z));
        };
        const glm::vec2 px = onScreen(touching), along = onScreen(tipWorld);
        EXPECT_GT(px.x, 0) << m.kind;
        EXPECT_LT(px.x, onScreen(glm::vec3(0, 0.3f, 0)).x) << m.kind << ": on the insect's left";
        EXPECT_GT(px.y, 0) << m.kind;
        EXPECT_LT(px.y, static_cast<float>(v.height)) << m.kind;
        EXPECT_LT(along.x, px.x) << m.kind << ": the finger comes from the left";
        EXPECT_LT(along.y, px.y) << m.kind << ": and from above";
        EXPECT_GT(glm::dot(tipWorld - camPos, glm::normalize(-camPos)), 1.0f) << m.kind;
        // The finger touches the insect: within a finger's width of its surface, as the insect
        // stands in the scene (x mirrored by the import, then turned half round).
        float nearest = std::numeric_limits<float>::max();
        for (size_t n = 0; n < insect.nodes.size(); ++n) {
            const glm::mat4 w = insect.WorldMatrix(static_cast<int>(n));
            for (const auto& prim : insect.nodes[n].primitives)
                for (const auto& vertex : prim.mesh.vertices) {
                    const glm::vec3 own = glm::vec3(w * glm::vec4(vertex.position, 1.0f));
                    const glm::vec3 scene = sceneScale * glm::vec3(own.x, own.y, -own.z);
                    nearest = std::min(nearest, glm::distance(scene, touching));
                }
        }
        EXPECT_LT(nearest, 0.009f * pose.scale) << m.kind << ": the finger hovers";
    }
}

// Beside the child (1.2 m), a model shows as tall as the real animal stands, whatever
// the toy's proportions: a figure scaled by its length would tower over the child.
TEST(SizeComparison, ModelsBesideTheChildStandAsTallAsTheRealOnes) {
    struct Range {
        const char* kind;
        float lowest, highest;  // metres, to the top of the head, plates or crown
    };
    const Range ranges[] = {{"trex", 3.5f, 6.0f},        {"brachiosaurus", 9.0f, 14.0f},
                            {"triceratops", 2.5f, 3.5f}, {"elephant", 2.5f, 4.0f},
                            {"lion", 0.9f, 1.4f},        {"giraffe", 4.5f, 6.0f}};
    int checked = 0;
    for (const auto& c : Courses()) {
        if (c.sizeFigure != "child") continue;
        for (const auto& m : c.models)
            for (const Range& r : ranges) {
                if (m.kind != r.kind) continue;
                glm::vec3 mn, mx;
                ModelBounds(BuildEntryModel(c, m), mn, mx);
                const float sceneScale = 1.7f / std::max({mx.x - mn.x, mx.y - mn.y, mx.z - mn.z});
                const float metres = (mx.y - mn.y) * sceneScale / PlaceSizeFigure(c, m).scale;
                EXPECT_GE(metres, r.lowest) << m.kind;
                EXPECT_LE(metres, r.highest) << m.kind;
                ++checked;
            }
    }
    EXPECT_EQ(checked, 6);
}

}  // namespace
}  // namespace orvella
