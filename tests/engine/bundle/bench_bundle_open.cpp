// Opening a 5 MB model bundle and taking its model and two textures, against reading and decoding
// the same three files directly. Both paths use the engine's decoders: engine::ParseGlb (glTF
// import, data part) and engine::DecodeImage, registered as the app registers them.
#include <benchmark/benchmark.h>
#include <png.h>

#include <filesystem>
#include <random>
#include <thread>

#include "engine/assets/ImageDecode.h"
#include "engine/bundle/BundleLoader.h"
#include "engine/bundle/BundleReader.h"
#include "engine/core/Log.h"
#include "engine/gltf/GltfImport.h"
#include "tools/bundle-writer/BundleWriter.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

TexturePtr DecodePng(std::span<const uint8_t> bytes) { return DecodeImage(bytes); }

// Keeps only the model from the parse result. Callers treat a null model as a failed decode.
std::shared_ptr<const GltfModel> DecodeGlb(std::span<const uint8_t> bytes) {
    return ParseGlb(bytes).model;
}

// The generator is seeded by the caller, so a given size and seed produce the same pixels on each
// run and timings stay comparable.
std::vector<uint8_t> MakePng(int size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    // Smooth gradients with noise: compresses like a painted texture, not like white noise.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            // The cast to uint8_t wraps at 256, so the gradient repeats across the image: with no
            // noise, x = 300 gives 44.
            p[0] = uint8_t(x + (rng() & 15));
            p[1] = uint8_t(y + (rng() & 15));
            p[2] = uint8_t((x ^ y) + (rng() & 31));
            p[3] = 255;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t len = 0;
    // With a null buffer libpng only reports the size needed in len. The second call writes into a
    // buffer of that size and sets len to the bytes really used, which is why the vector is
    // resized afterwards. A row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &len, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(len);
    png_image_write_to_memory(&image, out.data(), &len, 0, rgba.data(), 0, nullptr);
    out.resize(len);
    return out;
}

// A glb with one triangle mesh of vertexCount positions, normals and texture coordinates.
std::vector<uint8_t> MakeGlb(size_t vertexCount) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> bin;
    // Each vertex takes 8 floats, interleaved as 3 for position, 3 for normal and 2 for texture
    // coordinates. That is 32 bytes, matching the byteStride and the offsets 0, 12 and 24 in the
    // JSON. Values stay within -1 to 1, so the min and max stated for the positions hold.
    for (size_t i = 0; i < vertexCount * 8; ++i) bin.push_back(d(rng));
    size_t binBytes = bin.size() * 4;
    // The JSON is padded with spaces to a multiple of 4 below, because glb chunks must be 4-byte
    // aligned. This has to happen before the lengths are written, since they count the padding.
    std::string json =
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(binBytes) +
        R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(binBytes) +
        R"(,"byteStride":32}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
        std::to_string(vertexCount) +
        R"(,"type":"VEC3","min":[-1,-1,-1],"max":[1,1,1]},{"bufferView":0,"byteOffset":12,"componentType":5126,"count":)" +
        std::to_string(vertexCount) +
        R"(,"type":"VEC3"},{"bufferView":0,"byteOffset":24,"componentType":5126,"count":)" +
        std::to_string(vertexCount) +
        R"(,"type":"VEC2"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2}}]}],"nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
    while (json.size() % 4) json.push_back(' ');
    std::vector<uint8_t> out;
    // Writes the lowest byte first, as glb requires, whatever the byte order of the host: the
    // value 2 becomes 02 00 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put32(0x46546C67);
    put32(2);
    // The total counts the 12-byte file header, an 8-byte header for each of the two chunks, and
    // both payloads.
    put32(uint32_t(12 + 8 + json.size() + 8 + binBytes));
    put32(uint32_t(json.size()));
    put32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    put32(uint32_t(binBytes));
    put32(0x004E4942);
    // The floats are copied in host byte order, so the result is a valid glb only on a
    // little-endian machine.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bin.data());
    out.insert(out.end(), b, b + binBytes);
    return out;
}

// Prepares the input for the benchmarks once. The same three payloads are written both as loose
// files and inside one bundle, so the two paths decode identical bytes and differ only in how they
// get them.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / "orvella_bench_bundle";
    AssetDecoderRegistry decoders;
    size_t bundleBytes = 0;

    Fixture() {
        // Console logging is switched off so that its output does not add to the measured times.
        Log::SetConsoleEnabled(false);
        fs::create_directories(dir);
        std::vector<uint8_t> glb = MakeGlb(100000);  // 3.2 MB
        std::vector<uint8_t> skin = MakePng(640, 1), eyes = MakePng(640, 2);
        orvella::WriteBytesToFile((dir / "1.glb").string(), glb, nullptr);
        orvella::WriteBytesToFile((dir / "skin.png").string(), skin, nullptr);
        orvella::WriteBytesToFile((dir / "eyes.png").string(), eyes, nullptr);
        orvella::BundleWriter w("course/animal/models/1.assetbundle");
        w.AddAsset("1", AssetKind::Model, glb, ".glb", nullptr);
        w.AddAsset("skin", AssetKind::Texture, skin, ".png", nullptr);
        w.AddAsset("eyes", AssetKind::Texture, eyes, ".png", nullptr);
        std::vector<uint8_t> bundle = w.Build();
        bundleBytes = bundle.size();
        orvella::WriteBytesToFile((dir / "1.assetbundle").string(), bundle, nullptr);
        // Both decoders are registered as worker-safe, so decoding happens while the bundle is
        // being read. The later LoadAsset calls pick up finished objects.
        decoders.Register(
            AssetKind::Texture,
            [](const AssetDecodeInput& in, std::string*) -> std::shared_ptr<AssetObject> {
                TexturePtr texture = DecodePng(in.bytes);
                // A null result marks the asset as failed, and the benchmark then sees an empty
                // handle and reports an error.
                if (!texture) return nullptr;
                // The wrapper's type argument must match the one used in LoadAsset: Texture here,
                // and const GltfModel for the model below.
                return std::make_shared<DecodedAsset<Texture>>(std::string(in.assetName), in.kind,
                                                               texture);
            },
            true);
        decoders.Register(
            AssetKind::Model,
            [](const AssetDecodeInput& in, std::string*) -> std::shared_ptr<AssetObject> {
                auto model = DecodeGlb(in.bytes);
                if (!model) return nullptr;
                return std::make_shared<DecodedAsset<const GltfModel>>(std::string(in.assetName),
                                                                       in.kind, model);
            },
            true);
    }
};

Fixture& Get() {
    // The static is built on the first call and shared from then on. The benchmarks call Get
    // before their timed loop, so generating and writing the files is not measured.
    static Fixture f;
    return f;
}

// The baseline: three file reads and three decodes one after another on one thread, with no
// archive, index or handles involved.
void BM_DirectFiles(benchmark::State& state) {
    Fixture& f = Get();
    for (auto _ : state) {
        std::vector<uint8_t> glb, skin, eyes;
        ReadFileBytes((f.dir / "1.glb").string(), glb);
        ReadFileBytes((f.dir / "skin.png").string(), skin);
        ReadFileBytes((f.dir / "eyes.png").string(), eyes);
        auto m = DecodeGlb(glb);
        auto a = DecodePng(skin);
        auto b = DecodePng(eyes);
        if (!m || !a || !b) state.SkipWithError("decode failed");
        // Keeps the compiler from discarding the decoded result as unused.
        benchmark::DoNotOptimize(m);
    }
    // Reports the size of the bundle file in units of a million bytes, although this benchmark
    // reads the loose files. It gives the scale for comparing the rows.
    state.counters["MB"] = double(f.bundleBytes) / 1e6;
}

void BM_BundleOpen(benchmark::State& state) {
    Fixture& f = Get();
    for (auto _ : state) {
        // Covers reading the file, unpacking and decoding. It is inside the timed loop, so nothing
        // opened in one iteration is reused by the next.
        auto bundle = OpenBundleFile((f.dir / "1.assetbundle").string(), "models/1", &f.decoders);
        auto m = bundle->LoadAsset<const GltfModel>("1");
        auto a = bundle->LoadAsset<Texture>("skin");
        auto b = bundle->LoadAsset<Texture>("eyes");
        if (!m || !a || !b) state.SkipWithError("bundle asset missing");
        benchmark::DoNotOptimize(m.Get());
        // Releasing the assets is part of the measured time. The handles taken above are invalid
        // after this, so they must be used before it.
        bundle->Unload();
    }
}

// The same through the worker pool, waiting on the main thread for the completion.
void BM_BundleLoadAsync(benchmark::State& state) {
    Fixture& f = Get();
    // The loader is created outside the loop, so its setup cost is not in the result and the
    // iterations share it.
    BundleLoader loader(2, &f.decoders);
    for (auto _ : state) {
        // The callback writes to this local by reference. The wait below keeps the variable alive
        // until the callback has run.
        std::shared_ptr<AssetBundle> got;
        loader.LoadAsync((f.dir / "1.assetbundle").string(), "models/1",
                         [&](std::shared_ptr<AssetBundle> b) { got = std::move(b); });
        // Pump is what delivers the completion on this thread, so it has to be called repeatedly
        // while waiting. The yield gives worker threads a chance to run when cores are scarce.
        while (!got) {
            loader.Pump();
            std::this_thread::yield();
        }
        if (!got->LoadAsset<const GltfModel>("1") || !got->LoadAsset<Texture>("skin") ||
            !got->LoadAsset<Texture>("eyes")) {
            state.SkipWithError("bundle asset missing");
        }
        got->Unload();
    }
}

}  // namespace

BENCHMARK(BM_DirectFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleLoadAsync)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
