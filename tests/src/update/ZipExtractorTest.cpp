/*
 * Builds archives with ZipBuilder in a temporary folder and checks what extraction returns and
 * leaves on disk. Good archives must give the same files with one thread and with several, while
 * bad ones must be refused without touching anything beside the target folder. The last test
 * drives UnZip by calling Update with chosen time steps, so its completion delay is checked
 * without real waiting.
 */
#include "src/update/ZipExtractor.h"

#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "src/update/UnZip.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/update/ZipBuilder.h"

namespace orvella::testing {
namespace {

using engine::testing::TempDir;
namespace fs = std::filesystem;

// A missing file reads as an empty string, so comparing with non-empty content also proves that
// the file exists.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files and folders alike, as paths relative to root, so two listings can be compared entry by
// entry.
std::set<std::string> listTree(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out.insert(fs::relative(e.path(), root).string());
    }
    return out;
}

TEST(ZipExtractor, ExtractsNestedFilesWithEitherSeparator) {
    TempDir dir;
    fs::path zip = dir.path() / "p.zip";
    ZipBuilder()
        .File("version.txt", "course/p.zip|2|1")
        .File("config.assetbundle", std::string(100000, 'c'))
        .Add({"models/", "", false, 040755})
        .File("models/1.assetbundle", "model-one")
        .File("sounds\\intro.ogg", "ogg")
        .Add({"stored.bin", "plain bytes", false})
        .Write(zip.string());
    ZipProgress progress;
    // One worker and four must produce the same tree; separate output folders keep the second run
    // from passing on the first run's files.
    for (unsigned threads : {1u, 4u}) {
        fs::path out = dir.path() / ("out" + std::to_string(threads));
        ASSERT_EQ(ExtractZip(zip, out, progress, {}, threads), ZipResult::Success);
        EXPECT_EQ(readAll(out / "config.assetbundle"), std::string(100000, 'c'));
        EXPECT_EQ(readAll(out / "models" / "1.assetbundle"), "model-one");
        EXPECT_EQ(readAll(out / "sounds" / "intro.ogg"), "ogg");
        EXPECT_EQ(readAll(out / "stored.bin"), "plain bytes");
        EXPECT_EQ(readAll(out / "version.txt"), "course/p.zip|2|1");
        // Six entries were added, so the explicit folder "models/" counts too.
        EXPECT_EQ(progress.totalFiles.load(), 6);
        // The progress object is shared by both runs. The total is not reset here, yet must read 6
        // again.
        progress.filesDone = 0;
    }
}

// Every hostile archive is refused as a failed extraction and nothing lands outside the folder.
TEST(ZipExtractor, HostileArchivesAreRefused) {
    const std::string zeros(10u << 20, '\0');  // deflates about 1000:1
    struct Case {
        const char* name;
        ZipBuilder zip;
    };
    std::vector<Case> cases;
    cases.push_back({"dot-dot slash", ZipBuilder().File("ok.txt", "a").File("../evil.txt", "x")});
    // Enters "a", climbs back to the target and then one level above it, with backslashes as
    // separators.
    cases.push_back({"dot-dot backslash", ZipBuilder().File("a\\..\\..\\evil.txt", "x")});
    cases.push_back({"absolute", ZipBuilder().File("/tmp/evil.txt", "x")});
    cases.push_back({"absolute backslash", ZipBuilder().File("\\evil.txt", "x")});
    // Has no separator at all, so a check for leading slashes would miss it.
    cases.push_back({"drive letter", ZipBuilder().File("C:evil.txt", "x")});
    cases.push_back({"symlink", ZipBuilder().Add({"link", "../../etc", false, 0120777})});
    // Neither name contains "..": the link's content does, and writing through "d" would land in
    // the parent folder.
    cases.push_back({"symlink then write through it",
                     ZipBuilder().Add({"d", "..", false, 0120777}).File("d/evil.txt", "x")});
    cases.push_back({"size announced too small",
                     ZipBuilder().Add({"lie.bin", std::string(300000, 'l'), true, 0100644, 1000})});
    cases.push_back({"size announced too large",
                     ZipBuilder().Add({"lie.bin", "short", true, 0100644, 900000})});
    cases.push_back({"1000:1 ratio", ZipBuilder().File("bomb.bin", zeros)});
    // By the announced 100 bytes this entry looks tiny, so the limit has to hold against the bytes
    // really inflated.
    cases.push_back(
        {"ratio behind a lie", ZipBuilder().Add({"bomb.bin", zeros, true, 0100644, 100})});

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path zip = dir.path() / "hostile.zip";
        c.zip.Write(zip.string());
        // Two levels below the temporary folder, so a file that climbs one or two levels up still
        // shows in the listing.
        fs::path target = dir.path() / "sandbox" / "pkg";
        fs::create_directories(target);
        // Holds the zip, "sandbox" and "sandbox/pkg", which are therefore accepted below although
        // they lack the inside prefix.
        std::set<std::string> before = listTree(dir.path());
        ZipProgress progress;
        EXPECT_EQ(ExtractZip(zip, target, progress), ZipResult::ExtractionFailed);
        std::set<std::string> after = listTree(dir.path());
        // Partial output inside the target is allowed; a new path elsewhere fails.
        for (const std::string& path : after) {
            bool inside = path.rfind("sandbox/pkg/", 0) == 0;
            EXPECT_TRUE(inside || before.count(path) != 0) << "written outside: " << path;
        }
        for (const auto& e : fs::recursive_directory_iterator(target)) {
            EXPECT_FALSE(e.is_symlink()) << e.path();
            if (e.is_regular_file()) {
                // 2 MiB against the 10 MiB that the zeros would inflate to.
                EXPECT_LE(e.file_size(), 2u << 20) << e.path();  // the bomb stopped early
            }
        }
    }
}

TEST(ZipExtractor, NotAZipCannotOpen) {
    TempDir dir;
    // The right signature at the start is not enough to count as a zip.
    std::ofstream(dir.path() / "junk.zip") << "PK\x03\x04 but nothing else of a zip";
    ZipProgress progress;
    EXPECT_EQ(ExtractZip(dir.path() / "junk.zip", dir.path() / "o", progress),
              ZipResult::CannotOpen);
    EXPECT_EQ(ExtractZip(dir.path() / "missing.zip", dir.path() / "o", progress),
              ZipResult::CannotOpen);
}

TEST(ZipExtractor, EntryNameRules) {
    // Dots matter when they form a whole path component: "a..b" and "..a" are ordinary names.
    for (const char* ok : {"a.txt", "a/b/c", "a\\b", "./a", "a..b", "..a", "a/..b/c"}) {
        EXPECT_TRUE(IsSafeEntryName(ok)) << ok;
    }
    // "a/../b" would end up inside the folder and is still refused: the rule looks at components,
    // not at where the path leads.
    for (const char* bad : {"", "..", "../a", "a/../b", "a\\..", "/a", "\\a", "C:a", "z:\\a"}) {
        EXPECT_FALSE(IsSafeEntryName(bad)) << bad;
    }
}

// UnZip reports success half a second later and deletes the zip; a failure reports at once;
// a second Unzip replaces the first.
TEST(UnZip, CompletionTimingAndReplacement) {
    TempDir dir;
    std::string good = (dir.path() / "good.zip").string();
    std::string bad = (dir.path() / "bad.zip").string();
    ZipBuilder().File("a.txt", "A").File("b.txt", "B").Write(good);
    ZipBuilder().File("../x", "x").Write(bad);

    UnZip unzip;
    std::vector<bool> results;
    std::vector<float> progress;
    unzip.Unzip(
        good, (dir.path() / "g").string(), [&](bool ok) { results.push_back(ok); },
        [&](float p) { progress.push_back(p); });
    // Polls with no time passing, so the completion delay is not used up while the work runs.
    while (unzip.IsUnpacking()) {
        unzip.Update(0.0f);
    }
    EXPECT_EQ(progress.back(), 1.0f);
    // Done, but the completion waits for the delay.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(fs::exists(good));
    // Adds up to 0.4 s, still under the half second; the 0.2 s step below crosses it.
    for (int i = 0; i < 4; ++i) {
        unzip.Update(0.1f);
    }
    EXPECT_TRUE(results.empty());
    unzip.Update(0.2f);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(fs::exists(good));
    EXPECT_EQ(readAll(dir.path() / "g" / "b.txt"), "B");

    results.clear();
    int replaced = 0;
    // Written again because the first success deleted it.
    ZipBuilder().File("a.txt", "A").Write(good);
    unzip.Unzip(good, (dir.path() / "g2").string(), [&](bool) { ++replaced; });
    // Starts before an Update has run, so the first job's callback must stay silent.
    unzip.Unzip(bad, (dir.path() / "b").string(), [&](bool ok) { results.push_back(ok); });
    // Time stands still here, so the loop ends only if the failure is reported without the delay.
    while (results.empty()) {
        unzip.Update(0.0f);
    }
    EXPECT_EQ(results, std::vector<bool>{false});
    // One second, twice the delay, gives the replaced job the chance to report if it were still
    // alive.
    for (int i = 0; i < 10; ++i) {
        unzip.Update(0.1f);
    }
    EXPECT_EQ(replaced, 0);
}

}  // namespace
}  // namespace orvella::testing
