/*
 * Builds archives with ZipBuilder inside a TempDir, unpacks them and checks both the returned
 * result and the tree left on disk. The ExtractZip tests cover honest archives, refused ones, the
 * output budget, the version file and zip64, while the last test drives UnZip through Update()
 * calls. Tables of cases run through one loop each, with a target folder made anew per case so
 * that no row sees another's files. The helpers in between only read trees or prepare the
 * zero-filled archive and the limits that refuse it.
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

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// catches a missing file.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists folders as well as files, relative to root; a root that does not exist throws.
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
    // "models" has a folder entry of its own, while "sounds" exists only as part of a name with a
    // backslash and has to be created on the way.
    ZipBuilder()
        .File("version.txt", "course/p.zip|2|1")
        .File("config.assetbundle", std::string(100000, 'c'))
        .Add({"models/", "", false, 040755})
        .File("models/1.assetbundle", "model-one")
        .File("sounds\\intro.ogg", "ogg")
        .Add({"stored.bin", "plain bytes", false})
        .Write(zip.string());
    ZipProgress progress;
    // Each thread count gets its own folder, otherwise the second round could pass on files left
    // by the first.
    for (unsigned threads : {1u, 4u}) {
        fs::path out = dir.path() / ("out" + std::to_string(threads));
        ASSERT_EQ(ExtractZip(zip, out, progress, {}, threads), ZipResult::Success);
        EXPECT_EQ(readAll(out / "config.assetbundle"), std::string(100000, 'c'));
        EXPECT_EQ(readAll(out / "models" / "1.assetbundle"), "model-one");
        EXPECT_EQ(readAll(out / "sounds" / "intro.ogg"), "ogg");
        EXPECT_EQ(readAll(out / "stored.bin"), "plain bytes");
        EXPECT_EQ(readAll(out / "version.txt"), "course/p.zip|2|1");
        // Five files and the "models/" folder entry: folder entries count too. The second round
        // expects 6 again, so the total must not add up over calls.
        EXPECT_EQ(progress.totalFiles.load(), 6);
        progress.filesDone = 0;
    }
}

// Folders add nothing, so a tree of empty folders gives 0.
uint64_t bytesUnder(const fs::path& root) {
    uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) total += e.file_size();
    }
    return total;
}

// A zip bomb kept small by a low limit: 64 entries of 64 KiB of zeros (4 MiB from about 10 KB).
ZipBuilder zeroBomb() {
    ZipBuilder zip;
    for (int i = 0; i < 64; ++i) {
        // Each entry alone is smaller than the 256 KiB floor in smallBudget(); only the sum goes
        // past the budget.
        zip.File("bomb/" + std::to_string(i) + ".bin", std::string(64 * 1024, '\0'));
    }
    return zip;
}

ZipLimits smallBudget() {
    ZipLimits limits;
    // For zeroBomb() that makes roughly 300 KB allowed against 4 MiB announced.
    limits.outputFloor = 256 * 1024;  // budget: 4 × the ~10 KB archive + 256 KiB
    return limits;
}

// Every hostile archive is refused as a failed extraction, nothing lands outside the folder, and
// the folder is left without a version file (it held one before). Archives refused by their
// directory write nothing at all.
TEST(ZipExtractor, HostileArchivesAreRefused) {
    const std::string zeros(10u << 20, '\0');  // deflates about 1000:1
    const std::string shared(300000, 's');
    struct Case {
        const char* name;
        ZipBuilder zip;
        // False for archives whose directory looks plausible: the wrong size shows only while
        // inflating, when some bytes may already be on disk.
        bool bNothingWritten = true;
        ZipLimits limits = {};
    };
    std::vector<Case> cases;
    // The good entry comes first and still must not be written, so all names have to be checked
    // before the first write.
    cases.push_back({"dot-dot slash", ZipBuilder().File("ok.txt", "a").File("../evil.txt", "x")});
    cases.push_back({"dot-dot backslash", ZipBuilder().File("a\\..\\..\\evil.txt", "x")});
    cases.push_back({"absolute", ZipBuilder().File("/tmp/evil.txt", "x")});
    cases.push_back({"absolute backslash", ZipBuilder().File("\\evil.txt", "x")});
    cases.push_back({"drive letter", ZipBuilder().File("C:evil.txt", "x")});
    cases.push_back({"symlink", ZipBuilder().Add({"link", "../../etc", false, 0120777})});
    // The second name is harmless by itself; it leaves the folder only by following "d", a link to
    // the parent.
    cases.push_back({"symlink then write through it",
                     ZipBuilder().Add({"d", "..", false, 0120777}).File("d/evil.txt", "x")});
    cases.push_back({"size announced too small",
                     ZipBuilder().Add({"lie.bin", std::string(300000, 'l'), true, 0100644, 1000}),
                     false});
    cases.push_back({"size announced too large",
                     ZipBuilder().Add({"lie.bin", "short", true, 0100644, 900000}), false});
    // The announced size is honest here, so the ratio can be judged from the directory alone.
    cases.push_back({"1000:1 ratio", ZipBuilder().File("bomb.bin", zeros)});
    // About 10 KB packed for 100 bytes announced is a ratio below one, so the directory raises no
    // suspicion and the inflating itself has to stop.
    cases.push_back(
        {"ratio behind a lie", ZipBuilder().Add({"bomb.bin", zeros, true, 0100644, 100}), false});
    // The version entry is sound and stands first, yet it must not appear once a later entry
    // fails.
    cases.push_back({"damaged entry after the version file",
                     ZipBuilder()
                         .File("version.txt", "course/p.zip|2|1")
                         .Add({"lie.bin", std::string(300000, 'l'), true, 0100644, 1000}),
                     false});
    cases.push_back({"many zero entries past the declared size", zeroBomb(), true, smallBudget()});
    // Three directory records share one run of data: 900,000 bytes of output for a single packed
    // copy.
    cases.push_back({"overlapping entries",
                     ZipBuilder().File("shared.bin", shared).Alias("copy.bin", 0).Alias("c2", 0)});
    cases.push_back({"duplicate name", ZipBuilder().File("a.bin", "one").File("a.bin", "two")});
    cases.push_back({"duplicate version file", ZipBuilder()
                                                   .File("version.txt", "course/p.zip|1|1")
                                                   .File("version.txt", "course/p.zip|2|1")});
    cases.push_back({"same path by separator",
                     ZipBuilder().File("models/a.bin", "one").File("models\\a.bin", "two")});
    cases.push_back({"same path by dot and doubled slash",
                     ZipBuilder().File("./a//b.bin", "one").File("a/b.bin", "two")});
    // On a file system that ignores case the second file would overwrite the first.
    cases.push_back({"same path but for case", ZipBuilder().File("A.bin", "1").File("a.bin", "2")});
    cases.push_back({"a file where a folder must be",
                     ZipBuilder().File("models", "file").File("models/a.bin", "inside")});
    cases.push_back({"a file named like a folder entry",
                     ZipBuilder().Add({"models/", "", false, 040755}).File("models", "file")});

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path zip = dir.path() / "hostile.zip";
        c.zip.Write(zip.string());
        // Two levels deep, so an escape still lands where listTree() sees it: "a\..\..\evil.txt"
        // would turn up as sandbox/evil.txt.
        fs::path target = dir.path() / "sandbox" / "pkg";
        fs::create_directories(target);
        std::ofstream(target / "version.txt") << "course/p.zip|1|1";
        // Taken after the archive and the folders are made, so these are not mistaken for escaped
        // output.
        std::set<std::string> before = listTree(dir.path());
        ZipProgress progress;
        EXPECT_EQ(ExtractZip(zip, target, progress, c.limits), ZipResult::ExtractionFailed);
        EXPECT_FALSE(fs::exists(target / "version.txt"));
        std::set<std::string> after = listTree(dir.path());
        for (const std::string& path : after) {
            // A prefix test: rfind with position 0 can match only at the start. The closing slash
            // keeps out a sibling such as "sandbox/pkg2".
            bool inside = path.rfind("sandbox/pkg/", 0) == 0;
            EXPECT_TRUE(inside || before.count(path) != 0) << "written outside: " << path;
        }
        for (const auto& e : fs::recursive_directory_iterator(target)) {
            EXPECT_FALSE(e.is_symlink()) << e.path();
            if (e.is_regular_file()) {
                EXPECT_LE(e.file_size(), 2u << 20) << e.path();  // the bomb stopped early
            }
        }
        if (c.bNothingWritten) {
            EXPECT_EQ(bytesUnder(target), 0u);
        }
    }
}

// The output budget: the declared package size with its margin, and the free disk space, where
// files the archive overwrites count as free.
TEST(ZipExtractor, OutputFitsTheDeclaredSizeAndTheFreeSpace) {
    TempDir dir;
    fs::path bomb = dir.path() / "bomb.zip";
    zeroBomb().Write(bomb.string());
    fs::path big = dir.path() / "big.zip";
    ZipBuilder().Add({"data.bin", std::string(1u << 20, 'd'), false}).Write(big.string());
    // The inner lambda holds the number by value, as it outlives this call; it gives the same
    // answer for any path.
    auto freeBytes = [](uint64_t bytes) {
        return [bytes](const fs::path&) { return std::optional<uint64_t>(bytes); };
    };
    struct Case {
        const char* name;
        fs::path zip;
        uint64_t declaredBytes;
        std::optional<uint64_t> free;  // none: the real disk
        uint64_t alreadyThere;         // bytes of data.bin before the extraction
        ZipResult expected;
    };
    // Declared 0 means no declared size, as the rows that succeed with it show. The space rows
    // need 1 MiB plus the 512 KiB of keepFree: 1 MiB free is too little, but with the old 1 MiB
    // file counted as free there are 2 MiB.
    const Case cases[] = {
        {"bomb past its declared size", bomb, 10 * 1024, std::nullopt, 0,
         ZipResult::ExtractionFailed},
        {"declaring more than the zip holds lifts nothing", bomb, 1u << 30, std::nullopt, 0,
         ZipResult::ExtractionFailed},
        {"1 MiB declared as 1 KB", big, 1024, std::nullopt, 0, ZipResult::ExtractionFailed},
        {"1 MiB declared as it is", big, 1u << 20, std::nullopt, 0, ZipResult::Success},
        {"no room on the disk", big, 0, 1u << 20, 0, ZipResult::ExtractionFailed},
        {"room once the old file goes", big, 0, 1u << 20, 1u << 20, ZipResult::Success},
        {"room on the disk", big, 0, 2u << 20, 0, ZipResult::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path target = dir.path() / "out";
        // A data.bin left by the previous row would count as reclaimable space and falsify the
        // byte sums.
        fs::remove_all(target);
        fs::create_directories(target);
        if (c.alreadyThere > 0) {
            std::ofstream(target / "data.bin") << std::string(c.alreadyThere, 'o');
        }
        ZipLimits limits = smallBudget();
        limits.keepFree = 512 * 1024;
        limits.declaredBytes = c.declaredBytes;
        if (c.free) {
            limits.freeSpace = freeBytes(*c.free);
        }
        ZipProgress progress;
        EXPECT_EQ(ExtractZip(c.zip, target, progress, limits), c.expected);
        if (c.expected == ZipResult::Success) {
            // The same sum with or without an old data.bin: it is replaced, and no temporary copy
            // stays beside it.
            EXPECT_EQ(bytesUnder(target), 1u << 20);
        } else {
            // The failing rows all start from an empty folder, so this asks for no output at all.
            EXPECT_EQ(bytesUnder(target), c.alreadyThere);
        }
    }
    EXPECT_GT(FreeBytesAt(dir.path()).value_or(0), 0u);
}

// The version file is the mark of a complete package: written after every other entry, under a
// temporary name that never stays behind; a cancelled extraction leaves none.
TEST(ZipExtractor, VersionFileComesLastAndOnlyOnSuccess) {
    TempDir dir;
    fs::path zip = dir.path() / "p.zip";
    ZipBuilder archive;
    // First in the archive on purpose: written in archive order, it would be the oldest file, not
    // the newest.
    archive.File("version.txt", "course/p.zip|2|9");
    for (int i = 0; i < 40; ++i) {
        archive.File("models/" + std::to_string(i) + ".bin", std::string(40000 + i, 'm'));
    }
    archive.Write(zip.string());
    fs::path target = dir.path() / "pkg";
    ZipProgress progress;
    ASSERT_EQ(ExtractZip(zip, target, progress, {}, 4), ZipResult::Success);
    EXPECT_EQ(readAll(target / "version.txt"), "course/p.zip|2|9");
    const auto versionTime = fs::last_write_time(target / "version.txt");
    for (const auto& e : fs::recursive_directory_iterator(target)) {
        if (e.is_regular_file()) {
            // Equal times are accepted, since a coarse file clock can give neighbouring writes the
            // same stamp.
            EXPECT_LE(e.last_write_time(), versionTime) << e.path();
        }
    }
    EXPECT_EQ(listTree(target).size(), 1u + 1u + 40u);  // version, models/, the models
    EXPECT_EQ(progress.filesDone.load(), progress.totalFiles.load());

    ZipProgress cancelled;
    // Set before the call, into the folder that still holds the version file of the first run;
    // that old mark has to go as well.
    cancelled.cancel = true;
    EXPECT_EQ(ExtractZip(zip, target, cancelled, {}, 4), ZipResult::Unknown);
    EXPECT_FALSE(fs::exists(target / "version.txt"));
}

// More than 65,535 entries: the zip64 end records are read, and the entry limit holds.
TEST(ZipExtractor, Zip64DirectoryAndTheEntryLimit) {
    TempDir dir;
    fs::path zip = dir.path() / "many.zip";
    ZipBuilder archive;
    for (int i = 0; i < 70000; ++i) {
        // The names spread over 50 folders of 1,400 files; the last, 69999, falls into folder 49.
        archive.Add({"f/" + std::to_string(i % 50) + "/" + std::to_string(i), "", false});
    }
    archive.Write(zip.string());
    ZipProgress progress;
    ZipLimits limits;
    // One less than the archive holds, so a limit that is off by one shows up.
    limits.maxEntries = 69999;
    EXPECT_EQ(ExtractZip(zip, dir.path() / "refused", progress, limits),
              ZipResult::ExtractionFailed);
    // Not even the first folder may be made before the count is checked.
    EXPECT_FALSE(fs::exists(dir.path() / "refused" / "f"));
    ASSERT_EQ(ExtractZip(zip, dir.path() / "out", progress), ZipResult::Success);
    EXPECT_EQ(progress.totalFiles.load(), 70000);
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "f" / "49" / "69999"));

    // A single entry with zip64 records: a reader must not infer their presence from the number of
    // entries.
    ZipBuilder().Zip64().File("a.txt", "small").Write(zip.string());
    ASSERT_EQ(ExtractZip(zip, dir.path() / "small", progress), ZipResult::Success);
    EXPECT_EQ(readAll(dir.path() / "small" / "a.txt"), "small");
}

TEST(ZipExtractor, NotAZipCannotOpen) {
    TempDir dir;
    // Starts with the signature of a local file header, so the first bytes alone must not pass for
    // an archive.
    std::ofstream(dir.path() / "junk.zip") << "PK\x03\x04 but nothing else of a zip";
    ZipProgress progress;
    EXPECT_EQ(ExtractZip(dir.path() / "junk.zip", dir.path() / "o", progress),
              ZipResult::CannotOpen);
    EXPECT_EQ(ExtractZip(dir.path() / "missing.zip", dir.path() / "o", progress),
              ZipResult::CannotOpen);
}

TEST(ZipExtractor, EntryNameRules) {
    // Two dots are refused only as a whole path component, not as part of a longer name.
    for (const char* ok : {"a.txt", "a/b/c", "a\\b", "./a", "a..b", "..a", "a/..b/c"}) {
        EXPECT_TRUE(IsSafeEntryName(ok)) << ok;
    }
    // "a/../b" would stay inside the folder but is refused too: the rule looks at components, not
    // at where the path ends up.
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
    // Updates of zero seconds let the work finish without using up any of the completion delay.
    while (unzip.IsUnpacking()) {
        unzip.Update(0.0f);
    }
    EXPECT_EQ(progress.back(), 1.0f);
    // Done, but the completion waits for the delay.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(fs::exists(good));
    // Four steps make 0.4 s, still short of the half second; the 0.2 s after them passes it
    // clearly, whatever the float rounding.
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
    // The successful run deleted this archive, so it is written again.
    ZipBuilder().File("a.txt", "A").Write(good);
    unzip.Unzip(good, (dir.path() / "g2").string(), [&](bool) { ++replaced; });
    unzip.Unzip(bad, (dir.path() / "b").string(), [&](bool ok) { results.push_back(ok); });
    // No time passes here, so a failure that waited for the delay would keep this loop running
    // forever.
    while (results.empty()) {
        unzip.Update(0.0f);
    }
    EXPECT_EQ(results, std::vector<bool>{false});
    // A full second, twice the delay, gives a completion of the replaced job time to show itself.
    for (int i = 0; i < 10; ++i) {
        unzip.Update(0.1f);
    }
    EXPECT_EQ(replaced, 0);
}

}  // namespace
}  // namespace orvella::testing
