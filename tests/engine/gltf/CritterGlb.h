// The test model shared by the importer's tests, its fuzz seed and its hostile-input cases.
#pragma once

#include "tests/engine/gltf/TestGlb.h"

namespace engine::testing {

// A small skinned critter: root "Critter" with "Body" (a skinned quad), the joints "Bone0" →
// "Bone1", a light-only node "Sun", three animations and extras.
inline TestGlb MakeCritter() {
    using nlohmann::json;
    // The order of the Add calls fixes the numbers that the rest of the model and the hostile
    // cases use. Positions are accessor 0, weights accessor 5 and indices accessor 6.
    TestGlb g;
    const int pos = g.AddFloats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
    const int nrm = g.AddFloats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int uv = g.AddFloats({0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2);
    const int col = g.AddFloats({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}, "VEC4", 4);
    // Four joint numbers per vertex, which count within the skin's joint list and are not node
    // numbers: joint 0 is node 2 and joint 1 is node 3.
    const int joints = g.AddUShort4({0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // Vertex 1 is shared half and half between two joints. Vertex 3 has weights 2 and 2, which do
    // not sum to 1, so the importer must divide by 4 to give 0.5 and 0.5.
    const int weights =
        g.AddFloats({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 2, 2, 0, 0}, "VEC4", 4);
    const int idx = g.AddIndices({0, 1, 2, 0, 2, 3});
    g.gltf["meshes"] = json::array({{{"name", "quad"},
                                     {"primitives",
                                      {{{"attributes",
                                         {{"POSITION", pos},
                                          {"NORMAL", nrm},
                                          {"TEXCOORD_0", uv},
                                          {"COLOR_0", col},
                                          {"JOINTS_0", joints},
                                          {"WEIGHTS_0", weights}}},
                                        {"indices", idx},
                                        {"material", 0}}}}}});
    // A 2 × 2 PNG: red top-left, green top-right, blue bottom-left, white bottom-right.
    static const std::uint8_t png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72,
        0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
        0xCF, 0xC0, 0xF0, 0x1F, 0x0C, 0x81, 0x34, 0x18, 0x00, 0x00, 0x49, 0xC8, 0x09, 0xF7, 0xF9,
        0xAB, 0xB6, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The picture's view follows the seven views of the vertex and index data, so it is view 7,
    // and the inverse bind matrices added later get view 8. The hostile cases reach both by
    // number.
    g.gltf["images"] = json::array({{{"bufferView", g.AddView(png, sizeof(png))},
                                     {"mimeType", "image/png"},
                                     {"name", "skin"}}});
    g.gltf["samplers"] = json::array({{{"magFilter", 9728}}});
    g.gltf["textures"] = json::array({{{"source", 0}, {"sampler", 0}}});
    // The first material covers the plain mapping: roughness 0.75 must come out as smoothness
    // 0.25. The second covers blending, and the third names its shader in the extras. The mesh
    // uses only material 0.
    g.gltf["materials"] =
        json::array({{{"name", "fur"},
                      {"pbrMetallicRoughness",
                       {{"baseColorFactor", {0.5, 0.5, 0.5, 1}},
                        {"baseColorTexture", {{"index", 0}}},
                        {"metallicFactor", 0.25},
                        {"roughnessFactor", 0.75}}},
                      {"doubleSided", true}},
                     {{"name", "glass"}, {"alphaMode", "BLEND"}},
                     {{"name", "custom"}, {"extras", {{"shader", "Sample/TextureSample"}}}}});
    // IBMs: the joints sit at x = 0 and x = 1 (glTF space).
    g.gltf["skins"] = json::array(
        {{{"joints", {2, 3}},
          {"inverseBindMatrices", g.AddFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,  //
                                               1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1},
                                              "MAT4", 16)}}});
    g.gltf["extensionsUsed"] = {"KHR_lights_punctual"};
    g.gltf["extensions"]["KHR_lights_punctual"]["lights"] =
        json::array({{{"type", "directional"}, {"color", {1, 0.5, 0.25}}, {"intensity", 2}}});
    // Nodes are numbered in the order they are added: Critter 0, Body 1, Bone0 2, Bone1 3, Sun 4.
    // Child lists, skin joints and animation targets use these numbers, so a node inserted in
    // between would shift them.
    g.AddNode({{"name", "Critter"}, {"children", {1, 2, 4}}});
    // The collider centre is in glTF space, so its x changes sign on import just as the
    // translation does. The reference path starts with a slash and is resolved from the model's
    // root, not from Body.
    g.AddNode({{"name", "Body"},
               {"mesh", 0},
               {"skin", 0},
               {"translation", {2, 0, 0}},
               {"extras",
                {{"tag", "ModelBody"},
                 {"layer", 8},
                 {"collider", {{"type", "box"}, {"center", {0.5, 0.5, 0}}, {"size", {1, 1, 1}}}},
                 {"components",
                  {{{"type", "Spinner"},
                    {"fields", {{"speed", 3.5}, {"target", {{"ref", "/Bone0/Bone1"}}}}}}}}}}});
    g.AddNode({{"name", "Bone0"}, {"children", {3}}});
    // The rest pose differs from the bind pose: the inverse bind matrix undoes the shift to x = 1
    // but not this turn.
    g.AddNode({{"name", "Bone1"},
               {"translation", {1, 0, 0}},
               {"rotation", {0, 0.7071068, 0, 0.7071068}}});  // 90° about +Y in glTF
    g.AddNode({{"name", "Sun"},
               {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}},
               {"extras", {{"active", false}}}});
    g.gltf["scenes"] = json::array({{{"nodes", {0}}, {"extras", {{"background", {0, 0, 1}}}}}});
    g.gltf["scene"] = 0;

    // Two keys at 0 and 1 second, shared by "a1" and "grow"; "idle" has a third key in the middle.
    const int t2 = g.AddFloats({0, 1}, "SCALAR", 1);
    const int t3 = g.AddFloats({0, 0.5f, 1}, "SCALAR", 1);
    // "a1" steps, so y stays 0 until the key at 1 second and then becomes 2. Its events are listed
    // late one first, so firing them in time order takes sorting. "idle" names no interpolation
    // and gets glTF's default, linear, through turns of 0°, 45° and 90°. "grow" stores an
    // in-tangent, a value and an out-tangent for each key, so two keys need six vectors; with zero
    // tangents the scale at 0.5 seconds is (1 + 3) / 2 = 2.
    g.gltf["animations"] = json::array(
        {{{"name", "a1"},
          {"samplers",
           {{{"input", t2},
             {"output", g.AddFloats({0, 0, 0, 0, 2, 0}, "VEC3", 3)},
             {"interpolation", "STEP"}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}}}},
          {"extras",
           {{"events",
             {{{"time", 1.0}, {"function", "onStep"}, {"parameter", "end"}},
              {{"time", 0.25}, {"function", "onStep"}, {"parameter", "q"}}}}}}},
         {{"name", "idle"},
          {"samplers",
           {{{"input", t3},
             {"output",
              g.AddFloats({0, 0, 0, 1, 0, 0.3826834f, 0, 0.9238795f, 0, 0.7071068f, 0, 0.7071068f},
                          "VEC4", 4)}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 3}, {"path", "rotation"}}}}}}},
         {{"name", "grow"},
          {"samplers",
           {{{"input", t2},
             {"output", g.AddFloats({0, 0, 0, 1, 1, 1, 0, 0, 0,  //
                                     0, 0, 0, 3, 3, 3, 0, 0, 0},
                                    "VEC3", 3)},
             {"interpolation", "CUBICSPLINE"}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "scale"}}}}}}}});
    return g;
}

}  // namespace engine::testing
