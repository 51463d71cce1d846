// Broken and hostile files: each answers an error or a model with warnings, never a crash or a
// read outside the data (the sanitizer build checks the latter).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Scene.h"
#include "engine/gltf/GltfImport.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"
#include "tests/engine/gltf/CritterGlb.h"

namespace engine {
namespace {

using nlohmann::json;

// One way to damage the critter's JSON and the outcome expected from it. The name also becomes the
// test's name, so it must be unique and hold only letters, digits or underscores.
struct JsonCase {
    const char* name;
    // Edits the parsed JSON in place, before Bytes() packs it into a file again.
    std::function<void(json&)> mutate;
    bool bFileRefused;  // ParseGlb answers an error (else a model with warnings)
};

class GltfHostileJsonTest : public ::testing::TestWithParam<JsonCase> {};

// A refused file must give an error text and no model. A repaired one must carry at least one
// warning, and then has to build, update its joints and run for three frames, so a bad value that
// slipped through parsing still gets a chance to show.
TEST_P(GltfHostileJsonTest, IsRefusedOrRepairedWithAWarning) {
    HeadlessHarness h;
    testing::TestGlb g = testing::MakeCritter();
    GetParam().mutate(g.gltf);
    const auto bytes = g.Bytes();
    GltfParseResult parsed = ParseGlb(bytes, GetParam().name);
    if (GetParam().bFileRefused) {
        EXPECT_FALSE(parsed);
        EXPECT_FALSE(parsed.error.empty());
        return;
    }
    ASSERT_TRUE(parsed) << parsed.error;
    EXPECT_FALSE(parsed.model->warnings.empty());
    // Whatever survived builds and runs.
    SceneObject& root = h.GetScene().AddRoot(BuildGltfHierarchy(*parsed.model, "m"));
    for (auto* r : root.GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        EXPECT_TRUE(r->mesh->IsValid());
        r->UpdateJointMatrices();
    }
    h.Step(3);
}

// The edits address accessors, views and nodes by their position in the critter, so reordering
// those in MakeCritter changes what a case breaks. Only the last three cases expect the whole file
// to be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GltfHostileJsonTest,
    ::testing::Values(
        JsonCase{"AccessorCountPastItsData", [](json& j) { j["accessors"][0]["count"] = 1000; },
                 false},
        JsonCase{"AccessorCountHuge", [](json& j) { j["accessors"][0]["count"] = 2147483647; },
                 false},
        JsonCase{"SparseOnlyAccessorClaimingMillions",
                 [](json& j) {
                     // With no buffer view, the base values are implied zeros and only one element
                     // is stored. The size of the file therefore puts no limit on count, and 16
                     // million elements are claimed in a few bytes.
                     j["accessors"][0].erase("bufferView");
                     j["accessors"][0]["count"] = 16000000;
                     j["accessors"][0]["sparse"] = {
                         {"count", 1},
                         {"indices", {{"bufferView", 6}, {"componentType", 5125}}},
                         {"values", {{"bufferView", 0}}}};
                 },
                 false},
        JsonCase{"ViewPastTheBuffer", [](json& j) { j["bufferViews"][0]["byteOffset"] = 1 << 30; },
                 false},
        JsonCase{"StrideSmallerThanElement", [](json& j) { j["bufferViews"][0]["byteStride"] = 4; },
                 false},
        JsonCase{"IndexPastTheVertices",
                 [](json& j) {
                     // Only the place and the count change: six elements from the start of view 5.
                     // The component type is kept, so that view's bytes are read as if they were
                     // this accessor's values.
                     j["accessors"][6]["byteOffset"] = 0;
                     j["accessors"][6]["count"] = 6;
                     j["accessors"][6]["bufferView"] = 5;
                 },
                 false},
        JsonCase{"NegativeIndices",
                 [](json& j) {
                     // The inverse bind matrices (-1 in them) read as signed shorts.
                     j["accessors"].push_back({{"bufferView", 8},
                                               {"componentType", 5122},
                                               {"count", 32},
                                               {"type", "SCALAR"}});
                     // The accessor just pushed is the last one, hence size() - 1. A float -1 is
                     // stored as the bytes 00 00 80 BF, which read as two shorts give 0 and
                     // -16512. The 32 shorts span 64 bytes, one matrix of 16 floats.
                     j["meshes"][0]["primitives"][0]["indices"] = j["accessors"].size() - 1;
                 },
                 false},
        JsonCase{"MissingAccessor",
                 [](json& j) { j["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 99; },
                 false},
        JsonCase{"ChildCycle",
                 [](json& j) {
                     // Node 3 lists itself, which is a cycle whatever the rest of the tree looks
                     // like; a walk that followed the link would never end.
                     j["nodes"][3]["children"] = {0, 3, 2};
                 },
                 false},
        JsonCase{"ChildOutOfRange", [](json& j) { j["nodes"][0]["children"].push_back(77); },
                 false},
        JsonCase{"SkinJointOutOfRange",
                 [](json& j) {
                     // One joint that exists beside one that does not, so the skin is only partly
                     // wrong.
                     j["skins"][0]["joints"] = {2, 99};
                 },
                 false},
        JsonCase{"AnimationTimesBackwards",
                 [](json& j) {
                     // Key times have to rise, but this sampler now takes its times from another
                     // animation's output values, which follow no such order.
                     j["animations"][1]["samplers"][0]["input"] =
                         j["animations"][2]["samplers"][0]["output"];
                 },
                 false},
        JsonCase{"AnimationTargetsNoNode",
                 [](json& j) { j["animations"][0]["channels"][0]["target"]["node"] = 50; }, false},
        JsonCase{"EventWithoutFunction",
                 [](json& j) {
                     j["animations"][0]["extras"]["events"].push_back({{"time", 1}});
                 },
                 false},
        JsonCase{"ImageNotAPicture", [](json& j) { j["images"][0]["bufferView"] = 0; }, false},
        JsonCase{"ExtrasOfTheWrongTypes",
                 [](json& j) {
                     // Known keys get values of the wrong JSON type. A plain nlohmann conversion
                     // throws on such a mismatch, so each one needs a type check or a fallback.
                     // legacyAnimation is tried both as a number and as an object with a bad field
                     // inside.
                     j["nodes"][1]["extras"]["collider"] = {
                         {"type", 7}, {"isTrigger", "yes"}, {"center", "middle"}, {"radius", "r"}};
                     j["nodes"][2]["extras"] = {
                         {"animator", "yes"}, {"legacyAnimation", 3}, {"tag", 5}, {"active", "no"}};
                     j["nodes"][4]["extras"] = {{"legacyAnimation", {{"loop", "x"}}}};
                     j["animations"][0]["extras"]["events"][0]["parameter"] = {{"a", 1}};
                     // Plus something that warns, so the case says it was noticed.
                     j["nodes"][3]["extras"]["layer"] = -1;
                 },
                 false},
        JsonCase{"LayerOutOfRange", [](json& j) { j["nodes"][1]["extras"]["layer"] = 99; }, false},
        JsonCase{"SparseIndexOutOfRange",
                 [](json& j) {
                     // Here the accessor keeps its own view and count; only the position of the
                     // single override is wrong, as it is read from the bytes of view 5.
                     j["accessors"][0]["sparse"] = {
                         {"count", 1},
                         {"indices", {{"bufferView", 5}, {"componentType", 5125}}},
                         {"values", {{"bufferView", 0}}}};
                 },
                 false},
        JsonCase{
            "OutsideFileBuffer",
            [](json& j) {
                // The only buffer now points to a path outside the model's folder. The answer has
                // to be an error, not a read of that file.
                j["buffers"] = json::array({{{"byteLength", 16}, {"uri", "../../../etc/passwd"}}});
            },
            true},
        JsonCase{"ImageViewPastTheBuffer",
                 [](json& j) { j["bufferViews"][7]["byteLength"] = 1 << 20; }, true},
        JsonCase{"DeeplyNestedExtras",
                 [](json& j) {
                     // Five hundred arrays around one number take only about a thousand brackets,
                     // yet cost one level of recursion each in code that walks them recursively.
                     // Unlike the other extras cases, this refuses the whole file.
                     json deep = 1;
                     for (int i = 0; i < 500; ++i) {
                         // json::array makes the wrapping explicit, since plain braces around a
                         // single json value may copy it instead of nesting it.
                         deep = json::array({deep});
                     }
                     j["nodes"][0]["extras"] = deep;
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GltfHostileBytesTest, ContainerDamageIsRefused) {
    HeadlessHarness h;  // keeps the warnings off the console
    const std::vector<std::uint8_t> good = testing::MakeCritter().Bytes();
    ASSERT_TRUE(ParseGlb(good));
    // Each change works on a fresh copy of the good bytes, so the damage never adds up and a
    // refusal comes from that one edit.
    auto with = [&](const std::function<void(std::vector<std::uint8_t>&)>& change) {
        std::vector<std::uint8_t> b = good;
        change(b);
        return ParseGlb(b);
    };
    EXPECT_FALSE(ParseGlb({}));
    EXPECT_FALSE(with([](auto& b) { b[0] = 'x'; }));    // magic
    EXPECT_FALSE(with([](auto& b) { b[4] = 1; }));      // version
    // Lengths are little-endian, so bytes 11 and 15 are the top bytes of theirs: 0x7F there claims
    // at least 2,130,706,432 bytes.
    EXPECT_FALSE(with([](auto& b) { b[11] = 0x7F; }));  // total length
    EXPECT_FALSE(with([](auto& b) { b[15] = 0x7F; }));  // JSON length
    EXPECT_FALSE(with([](auto& b) {
        b[20] = '[';
        b[21] = '[';
    }));  // JSON text
    // The cuts leave the 12-byte header alone, 20 bytes of JSON text after the first chunk's
    // header, half the file, and all but the last byte. The header still states the full length
    // each time.
    for (std::size_t cut : {std::size_t{12}, std::size_t{40}, good.size() / 2, good.size() - 1}) {
        std::vector<std::uint8_t> b(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(ParseGlb(b)) << cut;
    }
}

// Every single-byte change of the binary chunk and a sweep over the JSON: no crash, and what
// parses still builds.
TEST(GltfHostileBytesTest, ByteFlipsNeverCrash) {
    HeadlessHarness h;
    const std::vector<std::uint8_t> good = testing::MakeCritter().Bytes();
    // The early part is sampled at 0, 7, 14 and so on up to 1197; the next position is 1204, and
    // from there each byte is tried.
    for (std::size_t i = 0; i < good.size(); i += (i < 1200 ? 7 : 1)) {
        std::vector<std::uint8_t> b = good;
        // Inverting all eight bits makes sure the byte really changes. Either answer from the
        // parser is accepted.
        b[i] ^= 0xFF;
        GltfParseResult parsed = ParseGlb(b);
        if (parsed) {
            auto tree = BuildGltfHierarchy(*parsed.model, "m");
            ASSERT_NE(tree, nullptr);
        }
    }
}

// The fuzz seed with hostile pictures inside: an empty IDAT before the data (decoded, without
// the null-pointer copy stb would make), and three that claim huge sizes in a few bytes
// (refused before anything is allocated for them). The model still imports.
TEST(GltfHostileBytesTest, HostilePicturesAreRefusedAndTheModelStillImports) {
    HeadlessHarness h;
    std::ifstream in(std::string(ORVELLA_GLTF_SEEDS) + "/hostile-pictures.glb", std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. If the file
    // cannot be opened the vector is empty, which the next check reports.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    GltfParseResult parsed = ParseGlb(bytes);
    ASSERT_TRUE(parsed);
    const auto& textures = parsed.model->textures;
    // A refused picture leaves a null in its slot instead of being dropped, so the textures after
    // it keep their indices.
    ASSERT_EQ(textures.size(), 4u);
    ASSERT_NE(textures[0], nullptr);
    EXPECT_EQ(textures[0]->Width(), 2);
    for (std::size_t i = 1; i < textures.size(); ++i) {
        EXPECT_EQ(textures[i], nullptr) << i;
    }
    // Two budget refusals and one picture with too little data for its claimed 16,777,216 pixels
    // account for the three null slots.
    EXPECT_EQ(h.Log().Count("outside the pixel budget"), 2u);
    EXPECT_EQ(h.Log().Count("cannot fill 4096 x 4096"), 1u);
    // Building has to cope with the null textures.
    EXPECT_NE(BuildGltfHierarchy(*parsed.model, "m"), nullptr);
}

}  // namespace
}  // namespace engine
