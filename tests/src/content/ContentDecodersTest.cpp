/*
 * Builds small bundles in memory, reads them back with the app's decoders registered, and checks
 * what each asset kind turns into. Png, Wav and Glb make real file bytes; BundleWriter packs them,
 * and ReadBundle opens the result through the registry, so RegisterContentDecoders has to run
 * before it. An asset that can't be decoded does not spoil its bundle: it reads as absent while
 * the others load. Handles from LoadAsset go empty at Unload, but objects built by
 * InstantiateModel belong to the caller and stay.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <cfloat>

#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/bundle/BundleReader.h"
#include "engine/core/SceneObject.h"
#include "engine/gltf/GltfModel.h"
#include "engine/scene3d/Material.h"
#include "src/content/ContentDecoders.h"
#include "tools/bundle-writer/BundleWriter.h"

using namespace engine;

namespace {

// Encodes a w by h RGBA picture with every byte 200. libpng is called twice: with no buffer it
// only reports the size, then it writes.
std::vector<uint8_t> Png(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 200);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t len = 0;
    png_image_write_to_memory(&image, nullptr, &len, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(len);
    // len goes in as the room in out and comes back as the bytes written, hence the resize after
    // it.
    png_image_write_to_memory(&image, out.data(), &len, 0, rgba.data(), 0, nullptr);
    out.resize(len);
    return out;
}

// A mono 16-bit WAVE file of `frames` silent frames at 8000 Hz.
std::vector<uint8_t> Wav(uint32_t frames) {
    std::vector<uint8_t> out;
    auto s = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // RIFF numbers are little-endian, so the low byte goes first: 8000, or 0x1F40, becomes 40 1F
    // 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    s("RIFF");
    // The size leaves out the first 8 bytes of the 44-byte header. 4000 frames give 8000 data
    // bytes, 8036 here and a file of 8044.
    u32(36 + frames * 2);
    s("WAVE");
    s("fmt ");
    u32(16);
    // Format 1 is PCM and the next 1 the channel count; further down, 16000 bytes a second is 8000
    // frames of 2 bytes.
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    s("data");
    u32(frames * 2);
    out.resize(out.size() + frames * 2, 0);
    return out;
}

// A .glb holding only its JSON chunk (no meshes, so no binary chunk is needed).
std::vector<uint8_t> Glb(std::string json) {
    while (json.size() % 4 != 0) json.push_back(' ');
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    u32(0x46546C67);  // "glTF"
    u32(2);
    // Whole file: 12 bytes of header, 8 of chunk header and the JSON. The padding above counts in
    // both lengths, since glTF wants chunks to end on 4-byte boundaries; 38 characters become 40,
    // and the file 60.
    u32(uint32_t(12 + 8 + json.size()));
    u32(uint32_t(json.size()));
    u32(0x4E4F534A);  // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    return out;
}

}  // namespace

TEST(ContentDecoders, ModelsParseOnTheWorkersAndBuildTheirObjects) {
    AssetDecoderRegistry decoders;
    orvella::RegisterContentDecoders(decoders);
    orvella::BundleWriter w("models/1.assetbundle");
    w.AddAsset("1", AssetKind::Model, Glb(R"({"asset": {"version": "2.0"}, "scene": 0,
        "scenes": [{"nodes": [0]}], "nodes": [{"name": "body", "children": [1],
        "extras": {"tag": "ModelBody"}}, {"name": "head", "translation": [0, 1, 0]}]})"),
               ".glb", nullptr);
    // Stops after the magic and version, before the total length. ReadBundle still has to succeed
    // with it inside.
    w.AddAsset("cut", AssetKind::Model, {'g', 'l', 'T', 'F', 2, 0, 0, 0}, ".glb", nullptr);
    auto bundle = ReadBundle(std::make_shared<const std::vector<uint8_t>>(w.Build()),
                             "models/1.assetbundle", &decoders, nullptr);
    ASSERT_TRUE(bundle);
    auto model = bundle->LoadAsset<const GltfModel>("1");
    ASSERT_TRUE(model);

    std::unique_ptr<SceneObject> panda = orvella::InstantiateModel(*bundle, "1");
    ASSERT_TRUE(panda);
    EXPECT_EQ(panda->Name(), "1");  // the single top node, named for the asset
    EXPECT_EQ(panda->Tag(), "ModelBody");
    EXPECT_NE(panda->FindInDescendants("head"), nullptr);
    // A third argument replaces the asset's name on the object.
    EXPECT_EQ(orvella::InstantiateModel(*bundle, "1", "panda")->Name(), "panda");

    EXPECT_FALSE(bundle->LoadAsset<const GltfModel>("cut"));  // logged, reads as absent
    EXPECT_FALSE(orvella::InstantiateModel(*bundle, "cut"));
    EXPECT_FALSE(orvella::InstantiateModel(*bundle, "absent"));
    bundle->Unload();
    EXPECT_FALSE(model);
    EXPECT_NE(panda->FindInDescendants("head"), nullptr);  // built objects stay
}

TEST(ContentDecoders, PicturesSoundsAndTemplatesDecodeAndDieWithTheirBundle) {
    AssetDecoderRegistry decoders;
    orvella::RegisterContentDecoders(decoders);
    orvella::BundleWriter w("x.assetbundle");
    w.AddAsset("skin", AssetKind::Texture, Png(4, 2), ".png", nullptr);
    w.AddAsset("card", AssetKind::Sprite, Png(8, 8), ".png", nullptr);
    w.AddAsset("broken", AssetKind::Texture, {0x89, 'P', 'N', 'G', 0, 0}, ".png", nullptr);
    // 4000 frames at 8000 Hz last 0.5 seconds, the length expected below.
    w.AddAsset("name_1", AssetKind::Audio, Wav(4000), ".wav", nullptr);
    std::string tpl = R"({"name":"BgScenes","children":[{"name":"light"}]})";
    w.AddAsset("bgscenes", AssetKind::Template, std::vector<uint8_t>(tpl.begin(), tpl.end()),
               ".json", nullptr);
    auto bundle = ReadBundle(std::make_shared<const std::vector<uint8_t>>(w.Build()),
                             "x.assetbundle", &decoders, nullptr);
    ASSERT_TRUE(bundle);

    auto skin = bundle->LoadAsset<Texture>("skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->Width(), 4);
    EXPECT_EQ(skin->Height(), 2);
    EXPECT_FALSE(bundle->LoadAsset<Sprite>("skin"));  // a texture is not a sprite
    auto card = bundle->LoadAsset<Sprite>("card");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Width(), 8.0f);
    EXPECT_FALSE(bundle->LoadAsset<Texture>("broken"));
    // The bytes are still there for LoadRaw; only decoding them failed.
    EXPECT_TRUE(bundle->LoadRaw("broken"));
    auto clip = bundle->LoadAsset<const AudioClip>("name_1");
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
    auto scene = bundle->LoadAsset<Template>("bgscenes");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->Json()["name"], "BgScenes");

    bundle->Unload();
    EXPECT_FALSE(skin);
    EXPECT_FALSE(card);
    EXPECT_FALSE(clip);
    EXPECT_FALSE(scene);
}

TEST(ContentDecoders, MaterialsTakeTheirTexturesFromTheirBundle) {
    AssetDecoderRegistry decoders;
    orvella::RegisterContentDecoders(decoders);
    orvella::BundleWriter w("m.assetbundle");
    auto json = [](std::string_view text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    w.AddAsset("skin", AssetKind::Texture, Png(4, 2), ".png", nullptr);
    w.AddAsset("card", AssetKind::Sprite, Png(2, 2), ".png", nullptr);
    // Textures are given by asset name within the same bundle: skin is a texture, card a sprite
    // whose texture is used, and nope names nothing. 1e300 is larger than a float can hold and
    // comes out as FLT_MAX.
    w.AddAsset("body", AssetKind::Material, json(R"({"shader": "Standard", "properties": {
        "_MainTex": {"texture": "skin", "scale": [2, 1], "offset": [0.5, 0]},
        "_DetailTex": {"texture": "card"},
        "_Color": {"color": [1, 0.5, 0.25, 1]}, "_Metallic": {"float": 1e300},
        "_Uvpoint1": {"vector": [0, 0, 1, 1]}, "_Missing": {"texture": "nope"}}})"),
               ".mat.json", nullptr);
    w.AddAsset("sky", AssetKind::Material, json(R"({"shader": "Skybox", "renderQueue": 1000})"),
               ".mat.json", nullptr);
    // Each is refused as a whole: a material that half-reads would draw wrongly.
    const char* bad[] = {R"([1])",
                         R"({"properties": {}})",
                         R"({"shader": ""})",
                         R"({"shader": "Unlit", "properties": {"_Color": {"color": [1, 2]}}})",
                         R"({"shader": "Unlit", "properties": {"_A": 5}})",
                         R"({"shader": "Unlit", "renderQueue": -4})",
                         "{"};
    // Stored as bad0 to bad6, in order: not an object, no shader, an empty shader name, a colour
    // of two numbers, a property that is a bare number, a negative queue, and JSON that breaks
    // off.
    for (size_t i = 0; i < std::size(bad); ++i) {
        w.AddAsset("bad" + std::to_string(i), AssetKind::Material, json(bad[i]), ".mat.json",
                   nullptr);
    }
    auto bundle = ReadBundle(std::make_shared<const std::vector<uint8_t>>(w.Build()),
                             "m.assetbundle", &decoders, nullptr);
    ASSERT_TRUE(bundle);

    auto body = bundle->LoadAsset<Material>("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Shader(), "Standard");
    // The material refers to the very texture the bundle hands out, not to a second decoded copy.
    EXPECT_EQ(body->GetTexture("_MainTex"), bundle->LoadAsset<Texture>("skin").Lock());
    EXPECT_EQ(body->FindProperty("_MainTex")->textureScale, glm::vec2(2, 1));
    EXPECT_EQ(body->FindProperty("_MainTex")->textureOffset, glm::vec2(0.5f, 0));
    EXPECT_EQ(body->GetTexture("_DetailTex"), bundle->LoadAsset<Sprite>("card")->texture);
    EXPECT_FALSE(body->HasProperty("_Missing"));  // logged; the rest of the material stands
    EXPECT_EQ(body->GetColor("_Color"), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(body->GetFloat("_Metallic"), FLT_MAX);
    EXPECT_EQ(body->GetVector("_Uvpoint1"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(bundle->LoadAsset<Material>("sky")->RenderQueue(), 1000);
    for (size_t i = 0; i < std::size(bad); ++i) {
        // bad[i] is printed on failure, to show which JSON got through.
        EXPECT_FALSE(bundle->LoadAsset<Material>("bad" + std::to_string(i))) << bad[i];
    }
    bundle->Unload();
    EXPECT_FALSE(body);
}
