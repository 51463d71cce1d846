/*
 * Builds small asset bundles in memory, reads them back and checks what comes out, with no file on
 * disk. Good bundles come from BundleWriter, while ZipWriter packs a hand-written index, so a test
 * can produce states the bundle writer would not. The bytes go through ReadBundle as a shared
 * buffer, and assets are then taken from the result by exact name. Around that path the tests pin
 * down handle lifetime after Unload, repeatable writer output, rejection of damaged input, and how
 * often a decoder runs. The index parser is also tested by itself, on plain JSON text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleIndex.h"
#include "engine/bundle/BundleReader.h"
#include "tools/bundle-writer/BundleWriter.h"
#include "tools/bundle-writer/ZipWriter.h"

using namespace engine;

namespace {

// Moves the vector into shared, read-only storage, which is the form ReadBundle takes its input
// in.
std::shared_ptr<const std::vector<uint8_t>> Share(std::vector<uint8_t> v) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(v));
}

// Two of the names, "skin" and "Skin", differ only in case and have different kinds, so a reader
// that folded case would lose one or return the wrong kind.
std::vector<uint8_t> SampleBundle() {
    orvella::BundleWriter w("course/a/config.assetbundle");
    std::string err;
    EXPECT_TRUE(w.AddText("ModelData", "Id,Name\n1,cat\n", &err)) << err;
    EXPECT_TRUE(
        w.AddAsset("skin", AssetKind::Texture, {0x89, 'P', 'N', 'G', 1, 2, 3}, ".png", &err));
    EXPECT_TRUE(
        w.AddAsset("Skin", AssetKind::Audio, std::vector<uint8_t>(5000, 'x'), ".ogg", &err));
    return w.Build(&err);
}

// Packs an arbitrary index text next to one stored file. The index is not checked here, which lets
// callers pass broken JSON or entries that disagree with the archive. An empty file name leaves
// the second entry out.
std::vector<uint8_t> ZipOf(std::string_view index, std::string_view file = "assets/a.txt",
                           std::string_view content = "hello") {
    orvella::ZipWriter zip;
    zip.Add("bundle.json", index, nullptr);
    if (!file.empty()) zip.Add(file, content, nullptr);
    return zip.Finish();
}

}  // namespace

TEST(BundleReader, RoundTripsAssetsByExactName) {
    std::string err;
    auto bundle = ReadBundle(Share(SampleBundle()), "course/a/config.assetbundle", nullptr, &err);
    ASSERT_TRUE(bundle) << err;
    // Names come back in byte order, not in the order they were added: 'M' (0x4D) sorts before 'S'
    // (0x53), and 's' (0x73) comes last.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"ModelData", "Skin", "skin"}));
    EXPECT_TRUE(bundle->Contains("skin"));
    EXPECT_FALSE(bundle->Contains("SKIN"));
    EXPECT_FALSE(bundle->Contains("modeldata"));

    auto text = bundle->LoadText("ModelData");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "Id,Name\n1,cat\n");
    // A text asset taken untyped is its TextAsset; other kinds without a decoder are raw bytes.
    EXPECT_TRUE(bundle->LoadAsset<TextAsset>("ModelData"));
    auto raw = bundle->LoadAsset<RawAsset>("Skin");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->Bytes().size(), 5000u);
    EXPECT_EQ(raw->Kind(), AssetKind::Audio);
    EXPECT_EQ(*bundle->KindOf("skin"), AssetKind::Texture);
    EXPECT_FALSE(bundle->LoadAsset("absent"));
}

TEST(BundleReader, UnloadInvalidatesEveryHandle) {
    // Passing null for the error text is allowed, as is null for the decoder registry.
    auto bundle = ReadBundle(Share(SampleBundle()), "b", nullptr, nullptr);
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadText("ModelData");
    auto raw = bundle->LoadRaw("skin");
    auto any = bundle->LoadAsset("Skin");
    ASSERT_TRUE(text && raw && any);
    // The three handles are still in scope here, so the checks below show that Unload reaches
    // handles already given out, whether they were taken as text, raw or untyped.
    bundle->Unload();
    EXPECT_FALSE(text);
    EXPECT_FALSE(raw);
    EXPECT_FALSE(any);
    EXPECT_EQ(text.Get(), nullptr);
    EXPECT_FALSE(bundle->IsLoaded());
    EXPECT_FALSE(bundle->Contains("skin"));
    bundle->Unload();  // twice is harmless
}

// Equal content must give equal bytes, so the add order of "one" and "two" may not show in the
// built file.
TEST(BundleReader, WriterIsDeterministicWhateverTheAddOrder) {
    orvella::BundleWriter a("x"), b("x");
    a.AddText("one", "1", nullptr);
    a.AddText("two", "2", nullptr);
    b.AddText("two", "2", nullptr);
    b.AddText("one", "1", nullptr);
    EXPECT_EQ(a.Build(), b.Build());
    std::string err;
    // A repeated name and an empty name are both refused, even though the writer has already built
    // a bundle once.
    EXPECT_FALSE(a.AddText("one", "again", &err));
    EXPECT_FALSE(a.AddText("", "x", &err));
}

// An asset name is only a key and may look like a path. The rule against escaping paths applies to
// the "file" field of the index, so ".." works as a name while "../a.txt" fails as a file in the
// corrupt cases.
TEST(BundleReader, AssetNamesThatAreNotPathsStillRoundTrip) {
    orvella::BundleWriter w("x");
    w.AddText("a/b", "slash", nullptr);
    w.AddText("..", "dots", nullptr);
    auto bundle = ReadBundle(Share(w.Build()), "x", nullptr, nullptr);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadText("a/b")->Text(), "slash");
    EXPECT_EQ(bundle->LoadText("..")->Text(), "dots");
}

// Damaged input must give a null bundle and a non-empty error, not a partly filled bundle. The
// cases go from the container inwards: bytes that are no zip, a damaged zip, a missing or
// malformed index, then single bad fields in an otherwise valid index.
TEST(BundleReader, CorruptFilesGiveNone) {
    std::vector<uint8_t> good = SampleBundle();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 3] ^= 0x5A;  // inside deflated data or a header
    // A zip reader finds the entries through the record at the end of the file, so losing just the
    // last 4 bytes is enough to fail. The ZipOf cases store "assets/a.txt", which makes
    // "assets/b.txt" the missing file.
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a zip", {'h', 'e', 'l', 'l', 'o'}},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"cut before the end record", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"a flipped byte", flipped},
        {"no index",
         [] {
             orvella::ZipWriter z;
             z.Add("assets/a.txt", std::string_view("x"), nullptr);
             return z.Finish();
         }()},
        {"index not JSON", ZipOf("{nope")},
        {"index without assets", ZipOf(R"({"format":1})")},
        {"newer format", ZipOf(R"({"format":2,"assets":{}})")},
        {"wrong type of assets", ZipOf(R"({"format":1,"assets":[]})")},
        {"unknown kind",
         ZipOf(R"({"format":1,"assets":{"a":{"type":"video","file":"assets/a.txt"}}})")},
        {"kind not a string",
         ZipOf(R"({"format":1,"assets":{"a":{"type":3,"file":"assets/a.txt"}}})")},
        {"missing file",
         ZipOf(R"({"format":1,"assets":{"a":{"type":"text","file":"assets/b.txt"}}})")},
        {"escaping path",
         ZipOf(R"({"format":1,"assets":{"a":{"type":"text","file":"../a.txt"}}})")},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(ReadBundle(Share(c.bytes), "b", nullptr, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
    // This is the control for the table: the same helper with a matching type and file does open,
    // so the failures above come from the altered part and not from ZipOf itself.
    EXPECT_TRUE(ReadBundle(
        Share(ZipOf(R"({"format":1,"assets":{"a":{"type":"text","file":"assets/a.txt"}}})")), "b",
        nullptr, nullptr));
}

// Follows the call counter through both decoding modes: on first use, and during the read for a
// worker-safe decoder.
TEST(BundleReader, DecodersRunOnceAndFailuresReadAsAbsent) {
    struct Pixels : AssetObject {
        explicit Pixels(std::string n) : AssetObject(std::move(n), AssetKind::Texture) {}
        size_t size = 0;
    };
    int calls = 0;
    AssetDecoderRegistry decoders;
    decoders.Register(
        AssetKind::Texture,
        [&](const AssetDecodeInput& in, std::string* error) -> std::shared_ptr<AssetObject> {
            ++calls;
            // The size test comes first, so the first byte is not read from an empty buffer.
            // "JUNK" has 4 bytes and passes it, then fails on the 0x89 comparison.
            if (in.bytes.size() < 4 || in.bytes[0] != 0x89) {
                *error = "not a PNG";
                return nullptr;
            }
            auto p = std::make_shared<Pixels>(std::string(in.assetName));
            p->size = in.bytes.size();
            return p;
        },
        /*bWorkerSafe=*/false);
    orvella::BundleWriter w("x");
    w.AddAsset("good", AssetKind::Texture, {0x89, 'P', 'N', 'G', 0}, ".png", nullptr);
    w.AddAsset("bad", AssetKind::Texture, {'J', 'U', 'N', 'K'}, ".png", nullptr);
    auto bundle = ReadBundle(Share(w.Build()), "x", &decoders, nullptr);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(calls, 0);  // not worker-safe: decoded when first taken
    auto good = bundle->LoadAsset<Pixels>("good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->size, 5u);
    EXPECT_TRUE(bundle->LoadAsset<Pixels>("good"));
    EXPECT_FALSE(bundle->LoadAsset<Pixels>("bad"));
    EXPECT_FALSE(bundle->LoadAsset("bad"));
    // Four loads cost two calls. "good" was decoded once and then reused, and the failure of "bad"
    // was remembered as well, so its second load did not try again.
    EXPECT_EQ(calls, 2);
    // The bytes stay available whatever the decoder said.
    EXPECT_TRUE(bundle->LoadRaw("bad"));
    // A worker-safe decoder runs while the bundle is read.
    decoders.Register(AssetKind::Texture, decoders.Find(AssetKind::Texture).decoder, true);
    // Both textures are decoded inside ReadBundle this time, "bad" included, which takes the
    // counter from 2 to 4. Its failure does not stop the bundle from opening.
    auto eager = ReadBundle(Share(w.Build()), "x", &decoders, nullptr);
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(eager->LoadAsset<Pixels>("good"));
    EXPECT_EQ(calls, 4);
}

TEST(BundleIndex, ParsesEntries) {
    BundleIndex index;
    std::string err;
    ASSERT_TRUE(ParseBundleIndex(
        R"({"format":1,"name":"n","assets":{"m":{"type":"model","file":"assets/m.glb"}}})", index,
        &err))
        << err;
    EXPECT_EQ(index.name, "n");
    ASSERT_EQ(index.assets.size(), 1u);
    EXPECT_EQ(index.assets.begin()->second.kind, AssetKind::Model);
    // In order: a root that is not an object, empty text, a format given as a string, an absolute
    // path, a path with an empty segment, and an asset that names the index file itself.
    for (const char* bad :
         {"[]", "", "{\"format\":\"1\",\"assets\":{}}",
          R"({"format":1,"assets":{"m":{"type":"model","file":"/abs"}}})",
          R"({"format":1,"assets":{"m":{"type":"model","file":"a//b"}}})",
          R"({"format":1,"assets":{"m":{"type":"model","file":"bundle.json"}}})"}) {
        EXPECT_FALSE(ParseBundleIndex(bad, index, &err)) << bad;
    }
}
