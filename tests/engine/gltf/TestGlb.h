// A small .glb writer for tests: accessors from plain vectors, and the JSON open for a test to
// edit (or break) before Bytes().
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::testing {

// Each Add method appends raw data to `bin`, a matching entry to `gltf`, or both, and answers the
// index of the new entry. The order of calls therefore fixes the indices that later JSON must use.
class TestGlb {
public:
    nlohmann::json gltf = {{"asset", {{"version", "2.0"}}}};
    std::vector<std::uint8_t> bin;

    // A buffer view over `bytes` (4-byte aligned); answers its index.
    int AddView(const void* bytes, std::size_t size) {
        // glTF wants an accessor's data aligned to its component size. With 6 bytes in `bin`, two
        // zeros bring it to 8 and the new view starts there; the zeros belong to no view.
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        const std::size_t offset = bin.size();
        bin.resize(offset + size);
        std::memcpy(bin.data() + offset, bytes, size);
        // `push_back` on a key that does not exist yet turns the null value into an array, so no
        // list has to be created first.
        gltf["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return static_cast<int>(gltf["bufferViews"].size()) - 1;
    }

    // Float accessor of `type` ("SCALAR", "VEC2", "VEC3", "VEC4", "MAT4").
    int AddFloats(const std::vector<float>& values, const char* type, int components) {
        // `components` must agree with `type`, as nothing checks it: 12 floats with "VEC3" and 3
        // give a count of 4.
        const int view = AddView(values.data(), values.size() * sizeof(float));
        gltf["accessors"].push_back({{"bufferView", view},
                                     {"componentType", 5126},
                                     {"count", values.size() / components},
                                     {"type", type}});
        return static_cast<int>(gltf["accessors"].size()) - 1;
    }

    int AddIndices(const std::vector<std::uint32_t>& values) {
        const int view = AddView(values.data(), values.size() * sizeof(std::uint32_t));
        gltf["accessors"].push_back({{"bufferView", view},
                                     {"componentType", 5125},
                                     {"count", values.size()},
                                     {"type", "SCALAR"}});
        return static_cast<int>(gltf["accessors"].size()) - 1;
    }

    // Four values make one element: 8 values become a count of 2.
    int AddUShort4(const std::vector<std::uint16_t>& values) {
        const int view = AddView(values.data(), values.size() * sizeof(std::uint16_t));
        gltf["accessors"].push_back({{"bufferView", view},
                                     {"componentType", 5123},
                                     {"count", values.size() / 4},
                                     {"type", "VEC4"}});
        return static_cast<int>(gltf["accessors"].size()) - 1;
    }

    int AddNode(nlohmann::json node) {
        gltf["nodes"].push_back(std::move(node));
        return static_cast<int>(gltf["nodes"].size()) - 1;
    }

    std::vector<std::uint8_t> Bytes() const {
        // Edits go to a copy, so a test can call this, change `gltf` and call it again.
        nlohmann::json j = gltf;
        // The binary chunk is buffer 0; buffers a test added follow it.
        if (!bin.empty()) {
            nlohmann::json buffers = nlohmann::json::array({{{"byteLength", Padded(bin).size()}}});
            // A test's first own buffer thus becomes buffer 1, but stays buffer 0 when `bin` is
            // empty.
            for (const auto& b : gltf.value("buffers", nlohmann::json::array())) {
                buffers.push_back(b);
            }
            j["buffers"] = buffers;
        }
        std::string text = j.dump();
        // JSON allows trailing spaces, so they can fill the chunk up to the 4-byte boundary.
        while (text.size() % 4 != 0) {
            text.push_back(' ');
        }
        std::vector<std::uint8_t> out;
        const std::vector<std::uint8_t> body = Padded(bin);
        // With 64 bytes of text and 10 in `bin` (12 padded): 12 + 8 + 64 + 8 + 12 = 104.
        const auto total =
            static_cast<std::uint32_t>(12 + 8 + text.size() + (body.empty() ? 0 : 8 + body.size()));
        put(out, 0x46546C67);
        put(out, 2);
        put(out, total);
        put(out, static_cast<std::uint32_t>(text.size()));
        put(out, 0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        if (!body.empty()) {
            put(out, static_cast<std::uint32_t>(body.size()));
            put(out, 0x004E4942);
            out.insert(out.end(), body.begin(), body.end());
        }
        return out;
    }

private:
    // An empty vector stays empty, which is how Bytes() knows to leave the binary chunk out.
    static std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> v) {
        while (v.size() % 4 != 0) {
            v.push_back(0);
        }
        return v;
    }
    // Low byte first, whatever the host's byte order: 0x0102 is written as 02 01 00 00.
    static void put(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
};

}  // namespace engine::testing
