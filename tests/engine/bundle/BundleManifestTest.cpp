/*
 * Checks that a manifest made by the bundle writer reads back with the right direct and full
 * dependencies, and that malformed text is refused. The bundle stays in memory the whole way.
 */
#include <gtest/gtest.h>

#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/BundleReader.h"
#include "tools/bundle-writer/ManifestWriter.h"

using namespace engine;

TEST(BundleManifest, ReadsWhatTheWriterWrites) {
    // c is needed by both a and b, and the two loop bundles need each other, to test shared and
    // circular dependencies.
    orvella::BundleDependencies deps = {
        {"a.assetbundle", {"b.assetbundle", "c.assetbundle"}},
        {"b.assetbundle", {"c.assetbundle"}},
        {"c.assetbundle", {}},
        {"loop1.assetbundle", {"loop2.assetbundle"}},
        {"loop2.assetbundle", {"loop1.assetbundle"}},
    };
    auto bundle =
        ReadBundle(std::make_shared<const std::vector<uint8_t>>(orvella::BuildManifestBundle(deps)),
                   "StreamingAssets", nullptr, nullptr);
    ASSERT_TRUE(bundle);
    BundleManifest manifest;
    std::string err;
    ASSERT_TRUE(manifest.LoadFrom(*bundle, &err)) << err;
    EXPECT_EQ(manifest.GetAllAssetBundles().size(), 5u);
    EXPECT_EQ(manifest.GetDirectDependencies("a.assetbundle").size(), 2u);
    EXPECT_TRUE(manifest.GetDirectDependencies("unknown").empty());
    // c is reached directly and through b but is listed once.
    EXPECT_EQ(manifest.GetAllDependencies("a.assetbundle"),
              (std::vector<std::string>{"b.assetbundle", "c.assetbundle"}));
    // The walk must end in spite of the circle, and a bundle is not listed as its own dependency.
    EXPECT_EQ(manifest.GetAllDependencies("loop1.assetbundle"),
              (std::vector<std::string>{"loop2.assetbundle"}));
    EXPECT_EQ(
        orvella::BuildManifestText({{"a.assetbundle", {"b.assetbundle"}}, {"b.assetbundle", {}}}),
        "a.assetbundle: b.assetbundle\nb.assetbundle:\n");
}

TEST(BundleManifest, RefusesWhatIsNotAManifest) {
    BundleManifest manifest;
    // The cases are empty text, an array as root, no bundles, dependencies that are not a list, a
    // number in the list, and no format.
    for (const char* bad : {"", "[]", R"({"format":1})", R"({"format":1,"bundles":{"a":"b"}})",
                            R"({"format":1,"bundles":{"a":[1]}})", R"({"bundles":{}})"}) {
        EXPECT_FALSE(manifest.Parse(bad, nullptr)) << bad;
    }
}
