// Bounds-checked reading of glTF accessors. Every read checks the accessor, its buffer view and
// buffer, the element size and stride against the data that is really there, and answers false
// (with a reason) instead of reading past the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace engine::detail {

// Reads accessor `index` as floats, `components` per element (normalised integers become 0..1 or
// -1..1). `allowed` lists the accepted component counts (e.g. {3, 4} for colours); `gotComponents`
// answers the one found.
bool ReadFloats(const tinygltf::Model& model, int index, std::initializer_list<int> allowed,
                std::vector<float>& out, int& gotComponents, std::string& error);
// Reads accessor `index` as unsigned integers (indices, joints).
bool ReadUInts(const tinygltf::Model& model, int index, std::initializer_list<int> allowed,
               std::vector<std::uint32_t>& out, int& gotComponents, std::string& error);
// Element count of accessor `index`, or -1 when the index is bad.
long long AccessorCount(const tinygltf::Model& model, int index);

}  // namespace engine::detail
