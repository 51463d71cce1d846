// The solar-system course's background scene: the solar-system group of the relation view (child
// 0, hidden until it opens) with every body on its orbit, the Moon under the Earth, the orbit
// lines and the marker arrow; the sun light; and the light that reveals the Earth's night side.
// Bodies orbit and spin at the rates of the course's planet table (RotateAround).
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"

#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <utility>
#include <vector>

namespace orvella {

using namespace kit;

namespace {

// The solar-system course's planet row of a body (its orbital and spin periods in days).
const PlanetShow& PlanetRow(const std::string& id) {
    static const PlanetShow none;
    const CourseEntry* course = FindCourse("4");
    if (course == nullptr) return none;
    for (const ModelEntry& m : course->models)
        if (m.id == id) return m.planet;
    return none;
}

float Days(const std::string& text) {
    const float days = std::strtof(text.c_str(), nullptr);
    return days > 0.0f ? days : 0.0f;
}

// Moves a body built on its own under `parent` of the scene, remapping nodes and materials.
int Graft(Model& m, const Model& body, int parent) {
    const int matBase = static_cast<int>(m.materials.size());
    const int texBase = static_cast<int>(m.textures.size());
    for (auto mat : body.materials) {
        if (mat.texture >= 0) mat.texture += texBase;
        for (auto& extra : mat.extraTextures) extra.second += texBase;
        m.materials.push_back(mat);
    }
    for (const auto& t : body.textures) m.textures.push_back(t);
    const int nodeBase = static_cast<int>(m.nodes.size());
    for (auto n : body.nodes) {
        for (auto& c : n.children) c += nodeBase;
        for (auto& p : n.primitives) p.material += matBase;
        m.nodes.push_back(n);
    }
    m.nodes[parent].children.push_back(nodeBase);
    return nodeBase;
}

// Drops a component of a node's extras.
void RemoveComponent(Model& m, int node, const std::string& type) {
    nlohmann::json& extras = m.nodes[node].extras;
    if (!extras.is_object() || !extras.contains("components")) return;
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& c : extras["components"])
        if (c.value("type", "") != type) kept.push_back(c);
    extras["components"] = kept;
}

// The Earth as the sun light shows it: its night-side materials back to the lit standard ones.
void DaySideOnly(Model& earth) {
    for (Material& mat : earth.materials) {
        if (mat.shader != "Custom/NightEarth") continue;
        mat.shader.clear();
        mat.extraTextures.clear();
    }
    for (int n = 0; n < static_cast<int>(earth.nodes.size()); ++n)
        RemoveComponent(earth, n, "RevealNightEarthTexture");
    // The night pictures are no one's now: the scene's download does without them.
    std::vector<int> newIndex(earth.textures.size(), -1);
    std::vector<Texture> kept;
    for (Material& mat : earth.materials) {
        if (mat.texture < 0) continue;
        int& to = newIndex[static_cast<size_t>(mat.texture)];
        if (to < 0) {
            to = static_cast<int>(kept.size());
            kept.push_back(earth.textures[static_cast<size_t>(mat.texture)]);
        }
        mat.texture = to;
    }
    earth.textures = std::move(kept);
}

}  // namespace

Model BuildSolarSystemScene() {
    Model m("BgScenes");
    const int r = m.Root();
    // Child 0: the solar-system group used by the relation view (hidden until it opens).
    const int group = m.AddNode(r, "SolarSystem");
    m.nodes[group].extras["active"] = false;
    struct Body {
        const char* id;
        const char* kind;
        float radius;
        float z;
        const char* parent;
    };
    const Body bodies[] = {
        {"1", "sun", 14.0f, -62.0f, nullptr},   {"2", "mercury", 0.8f, -42.0f, nullptr},
        {"5", "venus", 1.4f, -35.0f, nullptr},  {"3", "earth", 1.5f, -26.0f, nullptr},
        {"4", "moon", 0.4f, 0.0f, "3"},         {"6", "mars", 1.0f, -17.0f, nullptr},
        {"7", "jupiter", 5.5f, -2.0f, nullptr}, {"8", "saturn", 4.6f, 16.0f, nullptr},
        {"9", "uranus", 3.0f, 31.0f, nullptr},  {"10", "neptune", 2.9f, 43.0f, nullptr},
        {"11", "comet", 0.2f, 52.0f, nullptr}};
    for (const auto& b : bodies) {
        Model body = BuildBody(b.kind, b.id, false);
        const int parent = b.parent ? m.Find(b.parent) : group;
        // Here the sun light lights the Earth from the Sun's side: the night-side shader and its
        // revealing light belong to the Earth's own view.
        if (std::string(b.kind) == "earth") DaySideOnly(body);
        const int root = Graft(m, body, parent);
        Node& node = m.nodes[root];
        node.translation = b.parent ? glm::vec3(0, 0, 3.2f) : glm::vec3(0, 0, b.z);
        node.scale = glm::vec3(b.parent ? b.radius / 1.5f : b.radius);
        // The comet's tail points away from the Sun (its own −x towards +z); its orbit keeps it so.
        if (std::string(b.kind) == "comet") node.rotation = EulerQuat(glm::vec3(0, 90, 0));

        // The table's rates: the body goes round the Sun (a moon round its planet) once a year
        // of its own, and its globe turns once a day of its own, both relative to the Earth's.
        const PlanetShow& row = PlanetRow(b.id);
        if (std::string(b.kind) != "sun") {  // the Sun is the centre
            AddComponent(m, root, "RotateAround",
                         {{"centerMass", {{"ref", b.parent ? ".." : "../1"}}},
                          {"rotationAroundSunDays", Days(row.sunDays)},
                          {"bAutoRoundSelf", false}});
        }
        // Found under the new root (the scene's own "MoveObj" names repeat per body).
        int move = -1;
        for (int c : m.nodes[root].children)
            if (m.nodes[c].name == "MoveObj") move = c;
        if (move >= 0) {
            const float selfDays = Days(row.selfDays);
            AddComponent(m, move, "RotateAround",
                         {{"planetSpeedRotation", selfDays > 0.0f ? 1.0f / selfDays : 0.0f}});
            // The spin comes from the table here, not from the single body's showcase turn.
            for (int c : m.nodes[move].children)
                if (m.nodes[c].name == "Globe") RemoveComponent(m, c, "ObjectRotation");
        }
    }
    const int arrowMat = m.AddMaterial("arrow", Hex(0xFFEB3B), 0.4f);
    m.materials[arrowMat].emissive = glm::vec3(0.5f, 0.45f, 0.05f);
    const int arrow = m.AddNode(group, "arrow");
    m.AddMesh(arrow,
              Cone(0.9f, 0.0f, 1.4f).Transformed(Trs(glm::vec3(0, 1.4f, 0), glm::vec3(180, 0, 0))),
              arrowMat);
    m.AddMesh(arrow, Limb(glm::vec3(0, 1.4f, 0), glm::vec3(0, 3.0f, 0), 0.35f, 0.35f), arrowMat);
    const int orbit = m.AddMaterial("orbits", Hex(0xFFFFFF, 0.35f), 0.5f);
    m.materials[orbit].emissive = glm::vec3(0.25f);
    const int orbits = m.AddNode(group, "orbits", glm::vec3(0, 0, -62.0f));
    for (float z : {-42.0f, -35.0f, -26.0f, -17.0f, -2.0f, 16.0f, 31.0f, 43.0f}) {
        const float rad = z + 62.0f;
        m.AddMesh(orbits, Annulus(rad - 0.12f, rad + 0.12f, 180), orbit);
    }

    // The sun light. A glTF light shines along its node's −Z, the scenes are authored with +Z
    // towards where the light shines: the half turn about Y puts the one onto the other.
    const int sun = m.AddNode(r, "sunLight", glm::vec3(0, 10, 0), glm::vec3(20, -30, 0));
    m.nodes[sun].rotation = glm::normalize(m.nodes[sun].rotation *
                                           glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
    m.lights.push_back(Light{"sunLight", "directional", glm::vec3(1.0f, 0.97f, 0.9f), 1.3f});
    m.nodes[sun].light = static_cast<int>(m.lights.size()) - 1;
    AddComponent(m, sun, "RotateAround", {{"bAutoRoundSelf", false}});

    // The light that reveals the Earth's night side (no lamp: the night-side shader reads its
    // direction). It shines from the left and a little above and in front, so the idle Earth
    // shows its day side on the left and its night side with the city lights on the right.
    const int reveal = m.AddNode(r, "RevealingLight", glm::vec3(0), glm::vec3(12, -82, 0));
    AddComponent(m, reveal, "RevealingLightRotation");
    return m;
}

}  // namespace orvella
