// Shared pieces of the figure builders: colours, the standard nodes every model carries ("food",
// the "ModelBody" collider) and the animation sets every creature plays.
#pragma once

#include "tools/demo-content/Model.h"

#include <string>
#include <vector>

namespace orvella::kit {

glm::vec4 Hex(unsigned rgb, float alpha = 1.0f);

// Adds the body collider tagged "ModelBody" to node, sized to the model's bounds in root space.
void AddBodyCollider(Model& m, int node);
// Adds a behaviour component to a node's extras: {"components": [{"type": t, ...fields}]}, the
// form of a template's component.
void AddComponent(Model& m, int node, const std::string& type,
                  const nlohmann::json& fields = nlohmann::json::object());

// Eyes: white ball with a black pupil and a highlight, on the +Z face at pos (mirrored in x).
void AddEyes(Model& m, int head, glm::vec3 pos, float r, int white, int black);

// A flat patch (spot, stripe, plate) lying on a surface at centre c with outward normal n.
Mesh Patch(glm::vec3 c, glm::vec3 n, glm::vec2 r, float thickness, float twistDeg = 0.0f);

// The node roles the standard animations move. Missing roles are -1.
struct Rig {
    int pivot = -1;  // everything hangs under it; jumps and turns move it
    int body = -1;
    int head = -1;
    int tail = -1;
    std::vector<int> legsLeft;  // front first; swing in opposite phase to legsRight
    std::vector<int> legsRight;
    std::vector<int> wingsLeft;  // flap about z
    std::vector<int> wingsRight;
    std::vector<int> ears;
    glm::vec3 pivotRest{0.0f};
    float jump = 0.25f;      // height of the happy jump
    float legSwing = 22.0f;  // degrees
};

// "daiji" (idle loop), "a1" walk, "a2" happy jump, "a3" turn around, "eat" (with the event
// "onAnimalChi"), "noteat" (head shake).
void AddCreatureAnimations(Model& m, const Rig& rig);
// For flying insects: "a1" flap and hover, "a2" fly a loop, "a3" land.
void AddFlyerAnimations(Model& m, const Rig& rig);

// A four-legged (or two-legged) creature under construction: its model, its rig and the eye
// materials; Finish adds the "food" point, the body collider, the event component and the
// standard animations.
struct Quad {
    Model m;
    Rig rig;
    int white, black;
    explicit Quad(const std::string& root) : m(root) {
        white = m.AddMaterial("eye_white", Hex(0xFFFFFF), 0.3f);
        black = m.AddMaterial("eye_black", Hex(0x1A1A1A), 0.2f);
    }
    // Four legs hanging from hip points (x, y, z of the right-side front and back hips).
    void Legs(glm::vec3 front, glm::vec3 back, float len, float r, int mat, int pawMat) {
        const glm::vec3 hips[4] = {{-front.x, front.y, front.z},
                                   {front.x, front.y, front.z},
                                   {-back.x, back.y, back.z},
                                   {back.x, back.y, back.z}};
        const char* names[4] = {"leg_fl", "leg_fr", "leg_bl", "leg_br"};
        for (int i = 0; i < 4; ++i) {
            const int n = m.AddNode(rig.pivot, names[i], hips[i]);
            m.AddMesh(n, Limb(glm::vec3(0), glm::vec3(0, -len + r, 0), r * 1.1f, r), mat);
            m.AddMesh(n,
                      Ellipsoid(glm::vec3(r * 1.15f, r * 0.6f, r * 1.35f))
                          .Transformed(Trs(glm::vec3(0, -len + r * 0.55f, r * 0.25f))),
                      pawMat);
            (i % 2 == 0 ? rig.legsLeft : rig.legsRight).push_back(n);
        }
    }
    int Pivot(glm::vec3 rest) {
        rig.pivot = m.AddNode(m.Root(), "pivot", rest);
        rig.pivotRest = rest;
        return rig.pivot;
    }
    void Finish(glm::vec3 foodPoint) {
        m.AddNode(m.Root(), "food", foodPoint);
        AddBodyCollider(m, rig.body);
        AddComponent(m, m.Root(), "FlyAnimEvent");
        AddCreatureAnimations(m, rig);
    }
};

}  // namespace orvella::kit
