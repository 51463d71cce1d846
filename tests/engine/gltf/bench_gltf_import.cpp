// Import of a 5 MB model with two 1024 × 1024 textures (goal: under 100 ms on this machine):
// parsing on a worker (JSON, accessors, texture decoding), building the objects on the main
// thread, and both together.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/gltf/GltfImport.h"
#include "tests/engine/gltf/TestGlb.h"
#include "tools/demo-content/Image.h"

namespace {

using nlohmann::json;

// A picture with soft gradients and some grain, about as compressible as a painted texture.
orvella::Image Painted(int size, int seed) {
    orvella::Image img(size, size);
    std::uint32_t r = 12345u + static_cast<std::uint32_t>(seed);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Unsigned arithmetic wraps, so the sequence is well defined and a seed gives the same
            // picture on each run.
            r = r * 1664525u + 1013904223u;
            // The upper bits are used because the low bits of such a generator repeat quickly.
            // Five bits give 0 to 31, so the grain adds at most about 0.12.
            const float grain = static_cast<float>((r >> 24) & 0x1F) / 255.0f;
            const float u = static_cast<float>(x) / size;
            const float v = static_cast<float>(y) / size;
            img.Set(x, y,
                    {0.5f + 0.4f * std::sin(u * 9.0f + seed) + grain,
                     0.5f + 0.4f * std::cos(v * 7.0f) + grain, 0.3f + 0.5f * u * v, 1.0f});
        }
    }
    return img;
}

// Puts a grid of 40,000 vertices and 79,202 triangles into one .glb with both PNG files embedded,
// so a benchmark needs no file on disk.
std::vector<std::uint8_t> MakeBigModel() {
    engine::testing::TestGlb g;
    // A bumpy grid of 200 × 200 vertices (two sub-meshes, one per texture).
    const int n = 200;
    std::vector<float> pos;
    std::vector<float> nrm;
    std::vector<float> uv;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Dividing by n - 1 makes the last column exactly 1, so the grid spans 0 to 10 units.
            const float u = static_cast<float>(x) / (n - 1);
            const float v = static_cast<float>(y) / (n - 1);
            pos.insert(pos.end(), {u * 10, std::sin(u * 20) * std::cos(v * 20) * 0.2f, v * 10});
            nrm.insert(nrm.end(), {0, 1, 0});
            uv.insert(uv.end(), {u, v});
        }
    }
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    // A cell needs the next row and column, hence 199 × 199 cells for 200 × 200 vertices.
    for (int y = 0; y + 1 < n; ++y) {
        for (int x = 0; x + 1 < n; ++x) {
            const auto a = static_cast<std::uint32_t>(y * n + x);
            // Columns 0 to 99 go to the first sub-mesh and 100 to 198 to the second. Both index
            // the same vertices, so the seam has no gap.
            auto& out = x < n / 2 ? first : second;
            // Two triangles per cell. For the cell at a = 0 they are 0, 200, 1 and 1, 200, 201.
            out.insert(out.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
        }
    }
    const int p = g.AddFloats(pos, "VEC3", 3);
    const int nn = g.AddFloats(nrm, "VEC3", 3);
    const int t = g.AddFloats(uv, "VEC2", 2);
    const json attrs = {{"POSITION", p}, {"NORMAL", nn}, {"TEXCOORD_0", t}};
    g.gltf["meshes"] = json::array(
        {{{"primitives",
           {{{"attributes", attrs}, {"indices", g.AddIndices(first)}, {"material", 0}},
            {{"attributes", attrs}, {"indices", g.AddIndices(second)}, {"material", 1}}}}}});
    // Image, texture and material share the index i, matching the material numbers 0 and 1 given
    // to the two primitives above.
    for (int i = 0; i < 2; ++i) {
        const auto png = orvella::EncodePng(Painted(1024, i));
        g.gltf["images"].push_back(
            {{"bufferView", g.AddView(png.data(), png.size())}, {"mimeType", "image/png"}});
        g.gltf["textures"].push_back({{"source", i}});
        g.gltf["materials"].push_back(
            {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", i}}}}}});
    }
    g.AddNode({{"name", "terrain"}, {"mesh", 0}});
    g.gltf["scenes"] = json::array({{{"nodes", {0}}}});
    return g.Bytes();
}

// Built on the first call and shared by the benchmarks. They call it before their timing loop, so
// encoding the PNGs is not measured.
const std::vector<std::uint8_t>& BigModel() {
    static const std::vector<std::uint8_t> bytes = [] {
        // Logging is switched off before the first import, so console output does not add to the
        // times.
        engine::Log::SetConsoleEnabled(false);
        return MakeBigModel();
    }();
    return bytes;
}

void BM_ParseGlb(benchmark::State& state) {
    const auto& bytes = BigModel();
    for (auto _ : state) {
        auto parsed = engine::ParseGlb(bytes);
        benchmark::DoNotOptimize(parsed.model);
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
// Wall time is what a waiting user notices, and the main thread's CPU time would miss work done on
// other threads.
BENCHMARK(BM_ParseGlb)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parses once outside the loop and builds from the same model in each iteration. The tree is
// destroyed at the end of the iteration, so its teardown counts too.
void BM_BuildHierarchy(benchmark::State& state) {
    auto parsed = engine::ParseGlb(BigModel());
    for (auto _ : state) {
        auto tree = engine::BuildGltfHierarchy(*parsed.model, "terrain");
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_BuildHierarchy)->Unit(benchmark::kMicrosecond);

// Starts from the raw bytes each time, so nothing parsed is carried over between iterations.
void BM_ImportGlb(benchmark::State& state) {
    const auto& bytes = BigModel();
    for (auto _ : state) {
        auto tree = engine::ImportGlb(bytes, "terrain");
        benchmark::DoNotOptimize(tree);
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportGlb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
