#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "src/update/PackageChecksum.h"
#include "tests/src/update/ResUpdateFixture.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

// The marker shows which package a file on disk came from. There is no version.txt inside, so one
// found after an update was written by the updater and not unpacked.
std::string packageZip(const std::string& marker) {
    return ZipBuilder()
        .File("config.assetbundle", "config-" + marker)
        .File("models/1.assetbundle", "model-" + marker)
        .Bytes();
}

class ResUpdateTest : public ResUpdateFixture {
protected:
    // Adds to progress without clearing it, so a test that calls this twice sees the values of
    // both runs.
    std::optional<bool> Go(const std::string& dirPath, bool checkMemory = true) {
        return Run([&](ResUpdate::Completion done) {
            res.GoUpdate(
                dirPath, done, [this](int p) { progress.push_back(p); }, checkMemory);
        });
    }
    std::optional<bool> Check(const std::string& dirPath) {
        return Run([&](ResUpdate::Completion done) { res.CheckUpdate(dirPath, done); });
    }
    std::vector<int> progress;
};

// The two calls answer different questions. GoUpdate tells whether the course can be entered,
// CheckUpdate whether there is an update, so equal versions give true and false. A server line
// with fewer than three fields makes GoUpdate answer false, while CheckUpdate still reports an
// update.
TEST_F(ResUpdateTest, VersionComparisonAnswersBothModes) {
    struct Case {
        const char* name;
        std::optional<std::string> local;  // local version.txt, none = absent
        std::string server;                // "" = not served (empty reply)
        std::optional<bool> go;            // nullopt: GoUpdate downloads (not checked here)
        bool check;
    };
    const Case cases[] = {
        {"equal", "course/dino/dino.zip|3|10", "course/dino/dino.zip|3|10", true, false},
        {"server two fields", "course/dino/dino.zip|3|10", "course/dino/dino.zip|4", false, true},
        {"no local, empty reply", std::nullopt, "", false, false},
        {"local broken, server broken", "garbage", "course/dino/dino.zip", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root + "course");
        if (c.local) {
            WriteLocal("course/dino/version.txt", *c.local);
        }
        Serve("course/dino/version.txt", c.server);
        // Takes the entry out again, so this row gets a 404 and not a successful reply with an
        // empty body.
        if (c.server.empty()) {
            std::lock_guard<std::mutex> lock(filesMutex);
            files.erase("course/dino/version.txt");
        }
        EXPECT_EQ(Go("course/dino"), c.go);
        EXPECT_EQ(Check("course/dino"), c.check);
        Idle();
        // No package is served in this test, and the zero count shows that no row went on to ask
        // for one.
        EXPECT_EQ(Fetches("course/dino/dino.zip"), 0);
        EXPECT_TRUE(prompts.dialogs.empty());
        prompts.toasts.clear();
    }
}

// Prefetched version files are asked for once, together; each update then uses its answer,
// whether it arrived before the update asked or after.
TEST_F(ResUpdateTest, PrefetchedVersionsAreAskedForOnceTogether) {
    for (const char* name : {"atlas", "sounds", "config"}) {
        const std::string line = std::string(name) + "/" + name + ".zip|1|1";
        WriteLocal(std::string(name) + "/version.txt", line);
        Serve(std::string(name) + "/version.txt", line);
    }
    res.PrefetchVersions({"atlas", "sounds", "config"});
    EXPECT_EQ(Go("atlas"), true);  // its answer may still be on the way
    Idle();                        // the other two are there now
    EXPECT_EQ(Go("sounds"), true);
    EXPECT_EQ(Check("config"), false);
    for (const char* name : {"atlas", "sounds", "config"}) {
        EXPECT_EQ(Fetches(std::string(name) + "/version.txt"), 1) << name;
    }
    // Used up: a later check asks again.
    EXPECT_EQ(Go("atlas"), true);
    EXPECT_EQ(Fetches("atlas/version.txt"), 2);
}

// A start-up asks early at the address the last start was given. An answer from another
// address than the current one is never used: asked afresh at the current address it replaces
// the earlier (which may still arrive), and a check finding only the other address's answer
// asks the current address itself.
TEST_F(ResUpdateTest, PrefetchedVersionsCountOnlyAtTheCurrentAddress) {
    const std::string line = "atlas/atlas.zip|1|1";
    WriteLocal("atlas/version.txt", line);
    Serve("atlas/version.txt", line);
    Serve("old/atlas/version.txt", "atlas/atlas.zip|2|1");  // there it would be an update
    const std::string oldAddress = server.Url("/res/old/");

    res.PrefetchVersions({"atlas"}, oldAddress);
    res.PrefetchVersions({"atlas"});
    res.PrefetchVersions({"atlas"});  // the same address again: no second request
    Idle();
    EXPECT_EQ(Check("atlas"), false);
    EXPECT_EQ(Fetches("old/atlas/version.txt"), 1);
    EXPECT_EQ(Fetches("atlas/version.txt"), 1);

    res.PrefetchVersions({"atlas"}, oldAddress);
    Idle();
    EXPECT_EQ(Check("atlas"), false);
    EXPECT_EQ(Fetches("old/atlas/version.txt"), 2);
    EXPECT_EQ(Fetches("atlas/version.txt"), 2);
}

TEST_F(ResUpdateTest, FirstDownloadUnpacksAndStoresTheServerVersion) {
    Serve("course/dino/version.txt", "course/dino/dino.zip|7|2\n");
    Serve("course/dino/dino.zip", packageZip("v7"));
    EXPECT_FALSE(res.IsExistCourseFile("1"));
    EXPECT_EQ(Go("course/dino"), true);
    Idle();
    EXPECT_EQ(ReadLocal("course/dino/models/1.assetbundle"), "model-v7");
    // The server's text is stored byte for byte, with its line break, and the archive is deleted
    // once it is unpacked.
    EXPECT_EQ(ReadLocal("course/dino/version.txt"), "course/dino/dino.zip|7|2\n");
    EXPECT_FALSE(fs::exists(root + "course/dino/dino.zip"));
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(res.IsExistCourseFile("1"));
    EXPECT_FALSE(res.IsExistCourseFile("2"));
    EXPECT_FALSE(res.IsExistCourseFile("404"));
    // The stored version now equals the server's, so no further update is reported.
    EXPECT_EQ(Check("course/dino"), false);
}

// A window closed while its course's version is being checked: nothing more is downloaded and
// the completion never runs; the next choice updates as usual.
TEST_F(ResUpdateTest, StopDuringTheVersionCheckEndsTheWholeUpdate) {
    Serve("course/dino/version.txt", "course/dino/dino.zip|7|2\n");
    Serve("course/dino/dino.zip", packageZip("v7"));
    std::optional<bool> answer;
    res.GoUpdate("course/dino", [&](bool ok) { answer = ok; });
    // Called before any frame has run, when the version request is already under way. That request
    // still reaches the server, hence one fetch below, but its result must not start the package
    // download.
    res.StopDownload();
    Idle();
    EXPECT_EQ(Fetches("course/dino/version.txt"), 1);
    EXPECT_EQ(Fetches("course/dino/dino.zip"), 0);
    EXPECT_FALSE(answer.has_value());
    EXPECT_FALSE(res.IsExistCourseFile("1"));

    EXPECT_EQ(Go("course/dino"), true);
    Idle();
    EXPECT_TRUE(res.IsExistCourseFile("1"));
}

TEST_F(ResUpdateTest, OfferedUpdateCanBeDeclinedOrTaken) {
    WriteLocal("course/dino/version.txt", "course/dino/dino.zip|1|2");
    WriteLocal("course/dino/config.assetbundle", "config-v1");
    Serve("course/dino/version.txt", "course/dino/dino.zip|2|2");
    Serve("course/dino/dino.zip", packageZip("v2"));
    // Declining comes first because it leaves version 1 in place, so the second pass is offered
    // the same update again.
    for (bool take : {false, true}) {
        std::optional<bool> answer;
        res.GoUpdate("course/dino", [&](bool ok) { answer = ok; });
        FramesUntil([&] { return !prompts.dialogs.empty(); });
        EXPECT_EQ(prompts.dialogs[0].text, "课程有更新哦，是否需要更新？");
        EXPECT_EQ(prompts.dialogs[0].confirmText, "更新");
        prompts.Answer(take);
        FramesUntil([&] { return answer.has_value(); });
        Idle();
        // Both choices answer true: after declining, the old course can still be entered.
        EXPECT_EQ(answer, true);
        EXPECT_EQ(ReadLocal("course/dino/config.assetbundle"), take ? "config-v2" : "config-v1");
    }
    // One fetch for both passes, so the declined one downloaded nothing.
    EXPECT_EQ(Fetches("course/dino/dino.zip"), 1);
}

TEST_F(ResUpdateTest, ServerPathsOutsideTheRootAreRefused) {
    // One path climbs with "..", one is absolute and one climbs with backslashes, which a check
    // for forward slashes alone would miss.
    for (const char* bad : {"../../evil.zip|1|1", "/etc/evil.zip|1|1", "course\\..\\x.zip|1|1"}) {
        fs::remove_all(root + "course");
        Serve("course/dino/version.txt", bad);
        EXPECT_EQ(Go("course/dino"), false) << bad;
    }
    Idle();
    EXPECT_EQ(server.Requests(), 3 * 1);  // only the version files were fetched
}

// A refused or broken archive deletes the package folder and offers a retry; cancelling quits.
TEST_F(ResUpdateTest, ExtractionFailureDeletesTheFolderAndOffersRetry) {
    Serve("course/dino/version.txt", "course/dino/dino.zip|2|2");
    // The second entry would land in course/escape, one level above the package folder. The first
    // entry is harmless, yet the whole archive must count as failed.
    Serve("course/dino/dino.zip", ZipBuilder().File("ok", "x").File("../escape", "x").Bytes());
    WriteLocal("course/dino/old.assetbundle", "old");
    std::optional<bool> answer;
    res.GoUpdate(
        "course/dino", [&](bool ok) { answer = ok; }, {}, false);
    FramesUntil([&] { return !prompts.dialogs.empty(); });
    EXPECT_EQ(prompts.dialogs[0].text, "解压文件失败！请检查您的剩余储存空间！");
    // The folder goes as a whole, including old.assetbundle, which was there before the update.
    EXPECT_FALSE(fs::exists(root + "course/dino"));
    EXPECT_FALSE(fs::exists(root + "course/escape"));

    // The good archive must be in place before the dialog is answered, because confirming starts
    // the download again.
    Serve("course/dino/dino.zip", packageZip("v2"));
    prompts.Answer(true);
    FramesUntil([&] { return answer.has_value(); });
    Idle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(ReadLocal("course/dino/config.assetbundle"), "config-v2");

    Serve("course/dino/version.txt", "course/dino/dino.zip|3|2");
    Serve("course/dino/dino.zip", "not a zip");
    // Cancelling quits the app instead of answering, so a completion that runs at all is a
    // failure.
    res.GoUpdate(
        "course/dino", [&](bool) { FAIL() << "no answer after a failed unpack"; }, {}, false);
    FramesUntil([&] { return !prompts.dialogs.empty(); });
    prompts.Answer(false);
    EXPECT_EQ(prompts.quits, 1);
}

std::string sha256Of(const std::string& bytes, const std::string& scratch) {
    std::ofstream(scratch, std::ios::binary) << bytes;
    return FileSha256Hex(scratch).value_or("");
}

// A package whose bytes do not match its sidecar is never unpacked: the package already on the
// device stays usable and the unpack failure's retry is offered; a matching one is taken.
TEST_F(ResUpdateTest, ChecksumSidecarGuardsTheUnpack) {
    const std::string scratch = dir.path().string() + "/scratch.bin";
    const std::string v1 = packageZip("v1"), v2 = packageZip("v2");
    Serve("course/dino/version.txt", "course/dino/dino.zip|1|2");
    Serve("course/dino/dino.zip", v1);
    Serve("course/dino/dino.zip.sha256", sha256Of(v1, scratch));
    EXPECT_EQ(Go("course/dino", false), true);
    Idle();
    EXPECT_EQ(ReadLocal("course/dino/config.assetbundle"), "config-v1");

    Serve("course/dino/version.txt", "course/dino/dino.zip|2|2");
    Serve("course/dino/dino.zip", packageZip("altered"));
    Serve("course/dino/dino.zip.sha256", sha256Of(v2, scratch) + "  dino.zip\n");
    std::optional<bool> answer;
    res.GoUpdate(
        "course/dino", [&](bool ok) { answer = ok; }, {}, false);
    FramesUntil([&] { return !prompts.dialogs.empty(); });
    EXPECT_EQ(prompts.dialogs[0].text, "解压文件失败！请检查您的剩余储存空间！");
    EXPECT_EQ(ReadLocal("course/dino/config.assetbundle"), "config-v1");
    EXPECT_EQ(ReadLocal("course/dino/version.txt"), "course/dino/dino.zip|1|2");
    EXPECT_TRUE(res.IsExistCourseFile("1"));
    EXPECT_FALSE(fs::exists(root + "course/dino/dino.zip"));
    EXPECT_FALSE(answer.has_value());

    Serve("course/dino/dino.zip", v2);
    prompts.Answer(true);
    FramesUntil([&] { return answer.has_value(); });
    Idle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(ReadLocal("course/dino/config.assetbundle"), "config-v2");

    // A sidecar that is no checksum: the package is not taken, nothing changes.
    Serve("course/dino/version.txt", "course/dino/dino.zip|3|2");
    Serve("course/dino/dino.zip.sha256", "<html>oops</html>");
    EXPECT_EQ(Go("course/dino", false), false);
    Idle();
    EXPECT_EQ(ReadLocal("course/dino/config.assetbundle"), "config-v2");
    EXPECT_EQ(Fetches("course/dino/dino.zip"), 3);  // not a fourth time
}

TEST(PackageChecksum, SidecarTexts) {
    const std::string digest(64, 'a');
    struct Case {
        std::string text;
        bool ok;
    };
    for (const Case& c : {Case{digest, true}, Case{"  " + digest + "\n", true},
                          Case{digest + "  name.zip", true}, Case{std::string(64, 'A'), true},
                          Case{std::string(63, 'a'), false}, Case{std::string(65, 'a'), false},
                          Case{std::string(63, 'a') + "g", false}, Case{"", false}}) {
        EXPECT_EQ(ParseChecksumSidecar(c.text).has_value(), c.ok) << c.text;
    }
    EXPECT_EQ(ParseChecksumSidecar(std::string(64, 'A')), digest);
}

// The space check: N = size + 10240 must leave 10240 KB free; then the channel caps.
TEST_F(ResUpdateTest, SpaceCheckThresholdsAndChannelCaps) {
    host.bAndroid = true;
    struct Case {
        const char* name;
        SignalType channel;
        int64_t freeKB;
        double localKB;
        int64_t sizeKB;
        bool pass;
    };
    // The caps apply to local size plus N. For rezerar, 92,640 + 20,000 + 10,240 = 122,880 passes
    // and one KB more fails. For vovozazez the cap depends on free space: with 500,000 KB free a
    // sum of 200,240 passes and 210,240 fails, while with 819,200 free 300,240 passes. The rows on
    // both sides of a limit belong together; change them as a pair.
    const Case cases[] = {
        {"50,000 KB needs 70,480 free", SignalType::tarv, 70480, 0, 50000, true},
        {"one KB short", SignalType::tarv, 70479, 0, 50000, false},
        {"vovozazez mid band cap", SignalType::vovozazez, 500000, 180000, 20000, false},
        {"vovozazez mid band fits", SignalType::vovozazez, 500000, 170000, 20000, true},
        {"vovozazez high band", SignalType::vovozazez, 819200, 270000, 20000, true},
        {"vovozazez low band", SignalType::vovozazez, 307199, 130000, 20000, false},
        {"duzodAudio cap", SignalType::duzodAudio, 10'000'000, 280000, 20000, false},
        {"rezerar cap", SignalType::rezerar, 10'000'000, 92640, 20000, true},
        {"rezerar over", SignalType::rezerar, 10'000'000, 92641, 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.SetSigName(c.channel);
        host.freeKB = c.freeKB;
        host.localKB = c.localKB;
        std::optional<bool> answer;
        // The first argument is N, so the 10,240 is added here and not by the check. For 50,000
        // KB, N is 60,240, and with 10,240 left over the check needs 70,480 free.
        res.CheckMemorySize(c.sizeKB + 10240, true, [&](bool ok) { answer = ok; });
        // A failing check runs the clean-up, which has no course to delete here.
        if (!c.pass) {
            ASSERT_EQ(prompts.dialogs.size(), 1u);
            EXPECT_EQ(prompts.dialogs[0].text, "您的内存剩余空间不足,无法下载该课程！");
            prompts.Answer(true);
        }
        // No frames run in this loop, so the answer has to arrive within the call itself or within
        // the answer to the dialog.
        EXPECT_EQ(answer, c.pass);
    }
    host.bAndroid = false;  // not Android: always passes
    host.freeKB = 0;
    std::optional<bool> answer;
    res.CheckMemorySize(60240, true, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, true);
}

TEST_F(ResUpdateTest, CleanUpPicksNeverEnteredFirstThenTheOldest) {
    host.bAndroid = true;
    // With nothing free the check fails even for the small N of 100, which leads to the clean-up
    // in each row.
    host.freeKB = 0;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int64_t>> present;  // course id, entry time
        std::string deleted;                                   // folder
        std::string shownName;
    };
    const Case cases[] = {
        {"time 0 first", {{"1", 0}, {"2", 100}}, "dino", "恐龙"},
        {"oldest time", {{"1", 300}, {"2", 100}}, "sea", "海洋"},
        {"tie keeps table order", {{"2", 100}, {"3", 100}}, "sea", "海洋"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves just this row's courses on disk. Stored times outlast a row: course 1 still has
        // 300 in the last row, but without a folder it cannot be chosen.
        fs::remove_all(root + "course");
        for (const auto& [id, time] : c.present) {
            std::string folder = id == "1" ? "dino" : id == "2" ? "sea" : "bird";
            WriteLocal("course/" + folder + "/config.assetbundle", "x");
            // The time is kept under the course id, not the folder name. An empty string stands
            // for a course that was never entered and sorts before any real time.
            settings.SetString(std::string(Constant::PLAYER_CLICK_COURSE_TIME) + id,
                               time == 0 ? "" : std::to_string(time));
        }
        std::optional<bool> answer;
        res.CheckMemorySize(100, true, [&](bool ok) { answer = ok; });
        ASSERT_EQ(prompts.dialogs.size(), 1u);
        EXPECT_EQ(prompts.dialogs[0].text, "由于内存限制，下载该课程需要删除最早下载的《" +
                                               c.shownName + "》，是否确定删除？");
        prompts.Answer(true);
        EXPECT_FALSE(answer.has_value());  // goes ahead after the short delay
        FramesUntil([&] { return answer.has_value(); });
        EXPECT_EQ(answer, true);
        EXPECT_FALSE(fs::exists(root + "course/" + c.deleted));
        // Dino must survive exactly when the row created it and another course was picked. In the
        // last row it was not created, so both sides are false.
        EXPECT_EQ(fs::exists(root + "course/dino"),
                  c.deleted != "dino" && c.present[0].first == "1");
    }
}

TEST_F(ResUpdateTest, CleanUpWithoutRecordsAndDeclining) {
    host.bAndroid = true;
    host.freeKB = 0;
    WriteLocal("course/Unknown/x", "x");  // no course of the table has this folder
    std::optional<bool> answer;
    res.CheckMemorySize(100, true, [&](bool ok) { answer = ok; });
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    // The folder matches no course, so the title between the brackets stays empty, but the
    // question is still asked.
    EXPECT_EQ(prompts.dialogs[0].text,
              "由于内存限制，下载该课程需要删除最早下载的《》，是否确定删除？");
    prompts.Answer(false);
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(fs::exists(root + "course/Unknown"));

    // On this channel declining ends the app, so the completion does not run and answer stays
    // empty.
    user.SetSigName(SignalType::vovozazez);  // declining there quits the app
    answer.reset();
    res.CheckMemorySize(100, true, [&](bool ok) { answer = ok; });
    prompts.Answer(false);
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(prompts.quits, 1);
}

TEST_F(ResUpdateTest, BundleManifestAndPresenceChecks) {
    Serve("StreamingAssets", "manifest-bundle");
    Serve("StreamingAssets.manifest.", "manifest-text");
    WriteLocal("StreamingAssets", "old");
    bool done = false;
    res.UpdateStreamingAssets([&] { done = true; });
    FramesUntil([&] { return done; });
    EXPECT_EQ(ReadLocal("StreamingAssets"), "manifest-bundle");
    EXPECT_EQ(ReadLocal("StreamingAssets.manifest."), "manifest-text");
}

// One rule for course, test and AR packages: present when the folder holds a valid version file,
// so a folder cut off half-way (files, no version file) is absent.
TEST_F(ResUpdateTest, APackageIsPresentOnlyWithItsVersionFile) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // under each package folder
        bool present;
    };
    const Case cases[] = {
        {"no folder", {}, false},
        {"files without a version file", {"config.assetbundle", "models/1.assetbundle"}, false},
        {"an empty version file", {"config.assetbundle", "version.txt="}, false},
        {"a version file of two fields", {"config.assetbundle", "version.txt=p.zip|2"}, false},
        {"a valid version file", {"config.assetbundle", "version.txt=p.zip|2|10"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* family : {"course", "test", "ar"}) {
            fs::remove_all(root + family);
        }
        for (const char* folder : {"course/sea", "test/sea", "ar/card"}) {
            for (const std::string& file : c.files) {
                size_t eq = file.find('=');
                WriteLocal(std::string(folder) + "/" + file.substr(0, eq),
                           eq == std::string::npos ? "x" : file.substr(eq + 1));
            }
        }
        EXPECT_EQ(res.IsExistCourseFile("2"), c.present);
        EXPECT_EQ(res.IsExistTestFile("2"), c.present);
        EXPECT_EQ(res.IsExistARFile("9"), c.present);
        EXPECT_FALSE(res.IsExistCourseFile("1"));  // its folder never exists
        EXPECT_FALSE(res.IsExistTestFile("1"));
        EXPECT_FALSE(res.IsExistARFile("1"));
    }
}

// A package cut off half-way (files of a new version, no version file): absent offline, and the
// next online start downloads it again.
TEST_F(ResUpdateTest, AHalfUnpackedPackageIsDownloadedAgain) {
    WriteLocal("course/dino/config.assetbundle", "config-v2-half");
    WriteLocal("course/dino/models/1.assetbundle", "mod");
    Serve("course/dino/version.txt", "course/dino/dino.zip|2|2");
    Serve("course/dino/dino.zip", packageZip("v2"));
    EXPECT_FALSE(res.IsExistCourseFile("1"));
    EXPECT_EQ(Check("course/dino"), true);
    EXPECT_EQ(Go("course/dino", false), true);
    EXPECT_TRUE(res.IsExistCourseFile("1")) << "present as soon as the completion says so";
    Idle();
    EXPECT_EQ(Fetches("course/dino/dino.zip"), 1);
    EXPECT_EQ(ReadLocal("course/dino/config.assetbundle"), "config-v2");
    EXPECT_EQ(ReadLocal("course/dino/version.txt"), "course/dino/dino.zip|2|2");
    EXPECT_FALSE(fs::exists(root + "course/dino/.version.txt.part"));
    EXPECT_EQ(Check("course/dino"), false);
}

// The unpack's output is bounded by the size the version file declares (with a margin): an
// archive declared far smaller than it unpacks to is refused like any broken archive, and leaves
// no version file.
TEST_F(ResUpdateTest, AnArchiveInflatingPastItsDeclaredSizeIsRefused) {
    ZipBuilder archive;  // 24 MiB, stored
    for (int i = 0; i < 24; ++i) {
        archive.Add({"data/" + std::to_string(i) + ".bin", std::string(1u << 20, 'd'), false});
    }
    Serve("course/dino/dino.zip", archive.Bytes());
    struct Case {
        const char* version;
        bool usable;
    };
    // 24 MiB of output: past 4 × 1 KB + 16 MiB, within 4 × 24,577 KB + 16 MiB.
    const Case cases[] = {{"course/dino/dino.zip|1|1", false},
                          {"course/dino/dino.zip|2|24577", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Serve("course/dino/version.txt", c.version);
        std::optional<bool> answer;
        res.GoUpdate(
            "course/dino", [&](bool ok) { answer = ok; }, {}, false);
        FramesUntil([&] { return answer.has_value() || !prompts.dialogs.empty(); });
        EXPECT_EQ(answer, c.usable ? std::optional<bool>(true) : std::nullopt);
        EXPECT_EQ(res.IsExistCourseFile("1"), c.usable);
        if (!c.usable) {
            EXPECT_EQ(prompts.dialogs[0].text, "解压文件失败！请检查您的剩余储存空间！");
            EXPECT_FALSE(fs::exists(root + "course/dino"));
            prompts.dialogs.clear();
        }
        Idle();
    }
}

// The app is killed while a package is being unpacked; the next start finds the package
// outdated and repairs it.
TEST_F(ResUpdateTest, KillDuringExtractionIsRepairedOnTheNextStart) {
    ZipBuilder big;
    std::string chunk(512 * 1024, '\0');
    for (size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    for (int i = 0; i < 120; ++i) {
        big.Add({"data/" + std::to_string(i) + ".bin", chunk, false});
    }
    big.File("version.txt", "course/dino/dino.zip|2|61440");
    Serve("course/dino/version.txt", "course/dino/dino.zip|2|61440");
    Serve("course/dino/dino.zip", big.Bytes());
    WriteLocal("course/dino/version.txt", "course/dino/dino.zip|1|61440");
    WriteLocal("course/dino/data/0.bin", "old");

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A fresh client in the child: the parent's transfers and threads are not ours.
        HttpClient childClient;
        childClient.SetTls(client.Tls());
        WebRequest childWeb(childClient, encryption, prompts);
        childWeb.SetReachability([] { return true; });
        UnZip childUnzip;
        childUnzip.SetThreads(1);
        ResUpdate childRes({&childWeb, &childUnzip, &prompts, &host, &catalog, &user});
        childRes.GoUpdate(
            "course/dino", [](bool) {}, {}, false);
        for (;;) {
            childWeb.Update();
            childUnzip.Update(0.0f);
        }
    }
    // Kill as soon as the unpack has begun (the old version file is gone and a new file is in).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((fs::exists(root + "course/dino/version.txt") ||
            !fs::exists(root + "course/dino/data/60.bin")) &&
           std::chrono::steady_clock::now() < deadline) {
        ::usleep(100);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the unpack never began";

    EXPECT_FALSE(res.IsExistCourseFile("1")) << "an offline start must not enter it";
    EXPECT_EQ(Check("course/dino"), true);
    EXPECT_EQ(Go("course/dino", false), true);
    Idle();
    EXPECT_EQ(ReadLocal("course/dino/version.txt"), "course/dino/dino.zip|2|61440");
    for (int i = 0; i < 120; i += 17) {
        EXPECT_EQ(ReadLocal("course/dino/data/" + std::to_string(i) + ".bin"), chunk) << i;
    }
}

}  // namespace
}  // namespace orvella::testing
