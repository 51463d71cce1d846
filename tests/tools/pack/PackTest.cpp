/*
 * Builds a small content tree on disk, packs it and checks the output down to the bytes. The
 * fixture writes valid source files, and Pack() runs scan, validation and build in that order,
 * giving back problems and warnings as text. Some tests open the result with the zip reader and
 * the app's own resource and config managers, or compare two runs to see when versions move. The
 * others overwrite or delete source files and look for the matching problem or warning line.
 * Source and output folders are shared between the steps of one test, so a later Pack() sees what
 * an earlier one wrote.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/bundle/BundleReader.h"
#include "engine/bundle/detail/ZipArchive.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "tools/pack/ContentTree.h"
#include "tools/pack/ContentValidator.h"
#include "tools/pack/PackBuilder.h"

using namespace orvella;
using namespace orvella::pack;
namespace fs = std::filesystem;

namespace {

// The length is passed on its own so that the text after the signature stays apart from it. Only
// the signature is real PNG data here, and the fixture still packs without problems, so such atlas
// files need not decode.
const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
const std::string OGG = "OggS clip";
const std::string GLB = "glTF model";

// Pictures for AR targets: trackable ones are blocks of random grey all over; a weak one has
// texture in under half of it; an untrackable one is plain.
std::string TargetPicture(double texturedShare) {
    // The share is taken of the 400 columns: 1.0 gives 40 blocks per row, 0.4 stops at x = 160 and
    // gives 16, and 0.0 draws none and leaves the plain grey card. The texture therefore fills the
    // left side and the rest stays flat.
    cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(230, 230, 230));
    // The fixed seed makes repeated calls with the same share draw the same blocks, so a warning
    // or its absence does not change from run to run.
    cv::RNG rng(5);
    for (int y = 0; y < picture.rows; y += 10)
        for (int x = 0; x < picture.cols * texturedShare; x += 10)
            picture(cv::Rect(x, y, 10, 10)).setTo(cv::Scalar::all(rng.uniform(0, 255)));
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", picture, jpeg);
    return std::string(jpeg.begin(), jpeg.end());
}

std::string Jpeg(const cv::Mat& picture) {
    std::vector<uchar> jpeg;
    // High quality keeps dots of a pixel or two from being smeared away by compression, which the
    // confetti pictures depend on.
    cv::imencode(".jpg", picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95});
    return std::string(jpeg.begin(), jpeg.end());
}

// A card of confetti whose dots are `dot` pixels across at most, on a 1024-pixel-wide card.
std::string ConfettiPicture(int dot) {
    cv::Mat card(680, 1024, CV_8UC3, cv::Scalar(200, 220, 230));
    cv::RNG rng(7);
    // Smaller dots are drawn in larger numbers: a `dot` of 2 gives 20000 of them, 6 gives 6666.
    // The value divides here, so it must not be 0.
    for (int i = 0; i < 40000 / dot; ++i) {
        const cv::Point at(rng.uniform(0, card.cols), rng.uniform(0, card.rows));
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        // The upper bound of uniform() is excluded for integers, so a `dot` of 2 always gives
        // radius 1, while 6 gives radii from 1 to 5.
        cv::circle(card, at, rng.uniform(1, dot), colour, cv::FILLED, cv::LINE_AA);
    }
    return Jpeg(card);
}

// A drawing of large shapes with thick dark outlines, as a children's card is drawn.
std::string BoldDrawing() {
    cv::Mat card(680, 1024, CV_8UC3, cv::Scalar(235, 245, 250));
    cv::RNG rng(3);
    for (int i = 0; i < 60; ++i) {
        const cv::Point at(rng.uniform(0, card.cols), rng.uniform(0, card.rows));
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        // Sizes run from 30 to 109. A size of 90 gives a disc of radius 45 or a rectangle of 90 by
        // 60, in turn by even and odd index.
        const int size = rng.uniform(30, 110);
        if (i % 2 == 0)
            cv::circle(card, at, size / 2, colour, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(card, at, at + cv::Point(size, size * 2 / 3), colour, cv::FILLED);
        // The dark ring is 8 pixels thick and centred on `at`. That is the middle of a disc but
        // the top left corner of a rectangle, so there it crosses the shape's edges.
        cv::circle(card, at, size / 3, cv::Scalar::all(20), 8, cv::LINE_AA);
    }
    return Jpeg(card);
}

// A small but complete authored tree: one course with feeding, its test and one AR entry.
std::map<std::string, std::string> FixtureFiles() {
    // Keys are paths below the source root and values are whole file contents. The rows refer to
    // one another: course name Animal leads to course/Animal and test/Animal, id c1 to
    // sounds/course/c1.ogg, and model 1 eats bamboo, which needs its own model, picture and clip.
    // Changing an id or path here means changing its partners, and the tests that quote them.
    // Capital Atlas/foods beside lower-case atlas/knowpoint is accepted because the two bundle
    // paths differ by more than case.
    return {
        {"config/CourseData/CourseData.csv",
         "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
         "c1,Animal,动物,介绍,,1;4,1,1.0.0\n"},
        {"config/ARData/ARData.csv",
         "ID,Name,Chinese,Type,Enable,Version\nar1,Dino,恐龙,1,1,1.0.0\n"},
        {"sounds/course/c1.ogg", OGG},
        {"sounds/ar/ar1.ogg", OGG},
        {"atlas/testPanel/bg.png", PNG},
        {"course/Animal/config/ModelData.csv",
         "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect\n"
         "1,熊猫,xiong2|mao1,介绍,2,1|竹子,,0|1|5,0|0|0,0|0|0,0|180|0,0,0\n"},
        {"course/Animal/config/FoodData.csv", "Id,Chinese\nbamboo,竹子\n"},
        {"course/Animal/config/ModelFoodData.csv", "m,x,foods\n1,x,bamboo\n"},
        {"course/Animal/scenes/bgscenes/bg.prefab.json", R"({"name":"BgScenes"})"},
        {"course/Animal/sounds/bg/bgSound/bgSound.ogg", OGG},
        {"course/Animal/models/1/1.glb", GLB},
        {"course/Animal/models/1/bundle.meta.json",
         R"({"dependencies":["course/Animal/materials"]})"},
        {"course/Animal/materials/skin.mat.json", R"({"shader":"Standard"})"},
        {"course/Animal/sounds/name/name_1/name_1.ogg", OGG},
        {"course/Animal/sounds/intro/intro_1/intro_1.ogg", OGG},
        {"course/Animal/atlas/knowpoint/1/1.png", PNG},
        {"course/Animal/sounds/knowpoint/1/1.ogg", OGG},
        {"course/Animal/Atlas/foods/bamboo.png", PNG},
        {"course/Animal/foods/bamboo/bamboo.glb", GLB},
        {"course/Animal/sounds/foods/food_bamboo/food_bamboo.ogg", OGG},
        {"test/Animal/config/TestData.csv",
         "Id,Title,Type,Options,Right,Pic\nq1,哪个是熊猫?,1,A|熊猫;B|猫;C|狗,A,1_1\n"},
        {"test/Animal/sounds/q1/question.ogg", OGG},
        {"test/Animal/sounds/q1/A.ogg", OGG},
        {"test/Animal/sounds/q1/B.ogg", OGG},
        {"test/Animal/sounds/q1/C.ogg", OGG},
        {"ar/Dino/config/ARModelData.csv",
         "h\nd1,恐龙,kong3|long2,i,1,0|0|0,0|0|0,0|0|0,0|0|0,0|0|0,0|0|0,1,0,0\n"},
        {"ar/Dino/recdata/targets.json",
         R"({"images":[{"name":"d1","image":"d1.jpg","size":[1,1]}]})"},
        {"ar/Dino/recdata/d1.jpg", TargetPicture(1.0)},
    };
}

// Gives each test its own source tree and output folder, filled afresh from FixtureFiles() and
// deleted afterwards.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id together keep tests that run at the same time in separate
        // processes out of each other's folders.
        _dir = fs::temp_directory_path() /
               ("orvella_pack_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // Clears what an interrupted earlier run with the same name and process id may have left,
        // since stale output could change the versions the packer gives.
        fs::remove_all(_dir);
        _src = _dir / "src";
        // Only the path is set and the folder is not created, so a test can tell from its absence
        // that a refused pack wrote nothing.
        _out = _dir / "out";
        Write(FixtureFiles());
    }
    void TearDown() override { fs::remove_all(_dir); }

    // Lays files over the tree: existing paths are replaced, other files stay. Taking a file away
    // needs fs::remove_all.
    void Write(const std::map<std::string, std::string>& files) {
        for (const auto& [path, content] : files) {
            fs::create_directories((_src / path).parent_path());
            // Binary mode keeps line-end bytes, such as those in the PNG signature, as they are.
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before a later Pack() reads it.
            std::ofstream(_src / path, std::ios::binary) << content;
        }
    }

    // Scans, validates and, without problems, builds; answers the problems as text lines.
    std::vector<std::string> Pack(PackResult* result = nullptr,
                                  std::vector<std::string>* warnings = nullptr) {
        PackProblems problems;
        ContentTree tree = ScanContentTree(_src.string(), problems);
        // A stage runs only while no problem is known, so validation never sees a tree that failed
        // to scan and the build never starts from one that failed validation.
        if (problems.Empty()) ValidateContentTree(tree, problems);
        PackResult r;
        if (problems.Empty()) BuildPackages(tree, _out.string(), r, problems);
        // When the build was skipped the caller gets an empty default result, not the one from an
        // earlier call.
        if (result) *result = r;
        std::vector<std::string> lines;
        for (const auto& p : problems.All()) lines.push_back(p.ToString());
        // Warnings do not stop the build. They are appended to the caller's list, so a list used
        // twice must be cleared in between.
        if (warnings)
            for (const auto& w : problems.Warnings()) warnings->push_back(w.ToString());
        return lines;
    }

    // Maps each output file's relative path to its bytes. Comparing two such maps catches added,
    // missing and renamed files as well as changed content.
    std::map<std::string, std::vector<uint8_t>> OutputFiles() {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& e : fs::recursive_directory_iterator(_out)) {
            if (!e.is_regular_file()) continue;
            std::vector<uint8_t> bytes;
            engine::ReadFileBytes(e.path().string(), bytes);
            files[fs::relative(e.path(), _out).string()] = bytes;
        }
        return files;
    }

    std::string ReadOut(const std::string& rel) {
        std::vector<uint8_t> bytes;
        engine::ReadFileBytes((_out / rel).string(), bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    fs::path _dir, _src, _out;
};

}  // namespace

TEST_F(PackTest, BuildsPackagesTheLoaderOpens) {
    PackResult result;
    ASSERT_EQ(Pack(&result), std::vector<std::string>{});
    EXPECT_EQ(result.packages.size(), 6u);  // config, sounds, atlas, course, test, ar
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It leaves out the size that follows the version.
    EXPECT_EQ(ReadOut("course/animal/version.txt").rfind("course/animal/animal.zip|1|", 0), 0u);
    // Beside every zip its SHA-256 sidecar: 64 lower-case hex digits of exactly those bytes.
    for (const auto& [package, pr] : result.packages) {
        const std::string zip = ReadOut(pr.zipPath);
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(zip.data()), zip.size(), digest);
        std::string hex;
        // The high half of the byte comes first: 0xA7 gives index 10, 'a', then index 7, '7'.
        for (unsigned char byte : digest) {
            hex += "0123456789abcdef"[byte >> 4];
            hex += "0123456789abcdef"[byte & 15];
        }
        EXPECT_EQ(ReadOut(pr.zipPath + ".sha256"), hex) << package;
    }
    EXPECT_TRUE(fs::exists(_out / "StreamingAssets"));
    EXPECT_TRUE(fs::exists(_out / "StreamingAssets.manifest."));
    EXPECT_NE(ReadOut("StreamingAssets.manifest.")
                  .find("course/animal/models/1.assetbundle: course/animal/materials.assetbundle"),
              std::string::npos);

    // A package zip holds its folder's files relative to the folder.
    std::vector<uint8_t> zipBytes;
    ASSERT_TRUE(engine::ReadFileBytes((_out / "course/animal/animal.zip").string(), zipBytes));
    auto zip = engine::detail::ZipArchive::Open(
        std::make_shared<const std::vector<uint8_t>>(std::move(zipBytes)), nullptr);
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->Contains("config.assetbundle"));
    EXPECT_TRUE(zip->Contains("models/1.assetbundle"));
    // The source folder is spelled Atlas/foods, so this also shows that paths in the package are
    // lower-case.
    EXPECT_TRUE(zip->Contains("atlas/foods.assetbundle"));
    std::vector<uint8_t> arZip;
    engine::ReadFileBytes((_out / "ar/dino/dino.zip").string(), arZip);
    auto ar = engine::detail::ZipArchive::Open(std::make_shared<const std::vector<uint8_t>>(arZip),
                                               nullptr);
    ASSERT_TRUE(ar);
    // The target list is stored as a plain file under its own name, not inside an .assetbundle.
    EXPECT_TRUE(ar->Contains("recdata/targets.json"));

    // The app's loader reads the built tree: tables, a model with its dependency.
    ResourceManager resources(2);
    resources.SetLocalRoot((_out / "bundles").string());
    ConfigManager config(resources);
    bool done = false;
    config.InitAllCourseData([&] { done = true; });
    // Callbacks arrive while Update() is pumped, so the flags set in them may be read only after
    // run() has returned.
    auto run = [&] {
        while (resources.HasPendingLoads()) {
            resources.Update();
            std::this_thread::yield();
        }
    };
    run();
    ASSERT_TRUE(done);
    auto course = config.GetCourseInfoById("c1");
    ASSERT_TRUE(course);
    bool ok = false;
    // Needs the course row found above, so the load of all course data must have finished first.
    config.InitSingleCourseData(*course, [&](bool b) { ok = b; });
    run();
    ASSERT_TRUE(ok);
    // The list comes from the ModelFoodData row "1,x,bamboo", joined to the model by its id.
    EXPECT_EQ(config.GetModelInfoById("1")->EatFoodList, std::vector<std::string>{"bamboo"});

    std::shared_ptr<engine::AssetBundle> model;
    resources.Load("course/Animal/models/1", [&](auto b) { model = b; });
    run();
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->LoadRaw("1"));
    EXPECT_EQ(std::string(model->LoadRaw("1")->Text()), GLB);
    EXPECT_EQ(*model->KindOf("1"), engine::AssetKind::Model);
    // The test never asks for the materials bundle. It is open because the model's
    // bundle.meta.json names it as a dependency, and unloading the model must close it again, even
    // though `model` still holds a pointer here.
    EXPECT_TRUE(resources.IsOpen("course/animal/materials"));
    resources.Unload("course/Animal/models/1");
    EXPECT_FALSE(resources.IsOpen("course/animal/materials"));
}

TEST_F(PackTest, SameInputSameBytesAndVersionsMoveOnlyWithContent) {
    ASSERT_EQ(Pack(), std::vector<std::string>{});
    auto first = OutputFiles();
    // This run finds the first run's output in place, so it tests that unchanged content keeps its
    // version, not only that the bytes repeat.
    PackResult again;
    ASSERT_EQ(Pack(&again), std::vector<std::string>{});
    EXPECT_EQ(OutputFiles(), first);
    for (const auto& [package, pr] : again.packages) {
        EXPECT_FALSE(pr.bChanged) << package;
        EXPECT_EQ(pr.version, "1");
    }
    // A fresh output folder gets the same bytes too.
    fs::path other = _dir / "out2";
    // Points _out at the empty out2 folder for one run. Swapping back afterwards matters: the next
    // Pack() must find the earlier version 1 in the first folder to move on to 2.
    std::swap(other, _out);
    ASSERT_EQ(Pack(), std::vector<std::string>{});
    EXPECT_EQ(OutputFiles(), first);
    std::swap(other, _out);

    Write({{"course/Animal/sounds/intro/intro_1/intro_1.ogg", "OggS a new narration"}});
    PackResult changed;
    ASSERT_EQ(Pack(&changed), std::vector<std::string>{});
    // Only the package that holds the new clip moves on; the test package beside it stays at 1.
    EXPECT_EQ(changed.packages["course/animal"].version, "2");
    EXPECT_EQ(changed.packages["test/animal"].version, "1");
    EXPECT_EQ(
        ReadOut("course/animal/version.txt"),
        "course/animal/animal.zip|2|" + std::to_string(changed.packages["course/animal"].sizeKB));
    // No earlier version starts at 1, a whole number counts up as a number, so 9 becomes 10, and a
    // dotted version gets ".1" added at its end.
    EXPECT_EQ(NextVersion(""), "1");
    EXPECT_EQ(NextVersion("9"), "10");
    EXPECT_EQ(NextVersion("2.1"), "2.1.1");
}

TEST_F(PackTest, AWeakCardPictureWarnsButPacks) {
    // A share of 0.4 textures 160 of the 400 columns, enough to be tracked but little enough to be
    // warned about.
    Write({{"ar/Dino/recdata/d1.jpg", TargetPicture(0.4)}});
    std::vector<std::string> warnings;
    EXPECT_TRUE(Pack(nullptr, &warnings).empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ar/Dino/recdata/d1.jpg:0: target picture tracks weakly"),
              std::string::npos)
        << warnings[0];
    warnings.clear();
    Write({{"ar/Dino/recdata/d1.jpg", TargetPicture(1.0)}});
    EXPECT_TRUE(Pack(nullptr, &warnings).empty());
    // The message is evaluated only when the check fails, so warnings[0] is not read from an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
}

TEST_F(PackTest, WarnsAboutCardTextureTooFineToBeFoundSmall) {
    struct Case {
        const char* what;
        std::string picture;
        bool bWarned;
    };
    const std::vector<Case> cases = {
        {"confetti of 1-2 pixel dots", ConfettiPicture(2), true},
        {"confetti of 3-6 pixel dots", ConfettiPicture(6), false},
        {"bold drawing", BoldDrawing(), false},
    };
    // Each pass replaces the same picture, so the tree needs no reset between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write({{"ar/Dino/recdata/d1.jpg", c.picture}});
        std::vector<std::string> warnings;
        EXPECT_TRUE(Pack(nullptr, &warnings).empty());
        if (c.bWarned) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("d1.jpg:0: target picture tracks weakly: texture too fine "
                                       "to be found when small"),
                      std::string::npos)
                << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        }
    }
}

TEST_F(PackTest, RefusesAMissingIntroClipNamingTheFile) {
    // Removing the whole folder takes the bundle away along with the clip, which is why the
    // expected message names both.
    fs::remove_all(_src / "course/Animal/sounds/intro");
    auto problems = Pack();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              "course/Animal/config/ModelData.csv:2: missing intro clip "
              "course/Animal/sounds/intro/intro_1/intro_1.ogg (no bundle "
              "course/Animal/sounds/intro/intro_1)");
    EXPECT_FALSE(fs::exists(_out));  // nothing written
}

TEST_F(PackTest, ReportsBrokenTrees) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> write;
        std::vector<std::string> remove;
        std::string expect;  // a part of one problem line
    };
    // Columns in the messages count from 0: in the "bad flag" row, "yes" comes after six other
    // fields and is column 6. AR targets count from 1, so the second list entry is "target 2".
    std::vector<Case> cases = {
        {"unknown extension",
         {{"course/Animal/models/1/notes.docx", "x"}},
         {},
         "notes.docx:0: unknown asset"},
        {"not a picture", {{"atlas/testPanel/bg.png", "GIF89a"}}, {}, "bg.png:0: not a PNG"},
        {"bad flag",
         {{"config/CourseData/CourseData.csv", "h\nc1,Animal,动物,介绍,,1;4,yes,1.0.0\n"}},
         {},
         "CourseData.csv:2: column 6 is a flag"},
        {"unknown function",
         {{"config/CourseData/CourseData.csv", "h\nc1,Animal,动物,介绍,,1;9,1,1.0.0\n"}},
         {},
         "unknown function code '9'"},
        {"short model row",
         {{"course/Animal/config/ModelData.csv", "h\n1,熊猫,x,i,2\n"}},
         {},
         "ModelData.csv:2: row has 5 columns, needs 13"},
        {"food without model",
         {},
         {"course/Animal/foods/bamboo"},
         "missing food model course/Animal/foods/bamboo/bamboo.glb"},
        {"question sound",
         {},
         {"test/Animal/sounds/q1/B.ogg"},
         "TestData.csv:2: missing question clip test/Animal/sounds/q1/B.ogg"},
        {"question picture",
         {},
         {"course/Animal/atlas/knowpoint/1"},
         "TestData.csv:2: missing question picture"},
        {"AR target",
         {{"ar/Dino/recdata/targets.json", R"({"images":[{"name":"other"}]})"}},
         {},
         "AR model d1 has no target"},
        {"AR list missing",
         {},
         {"ar/Dino/recdata"},
         "missing AR target list ar/Dino/recdata/targets.json"},
        {"AR picture plain",
         {{"ar/Dino/recdata/d1.jpg", TargetPicture(0.0)}},
         {},
         "ar/Dino/recdata/d1.jpg:0: target picture cannot be tracked: too few features"},
        {"AR picture broken",
         {{"ar/Dino/recdata/d1.jpg", "\xFF\xD8\xFF jpeg"}},
         {},
         "target picture is not a PNG or JPEG picture"},
        {"AR list entry",
         {{"ar/Dino/recdata/targets.json",
           R"({"images":[{"name":"d1","image":"d1.jpg","size":[1,1]},{"name":"d2","image":"../d1.jpg","size":[1,1]}]})"}},
         {},
         "target 2 (d2): \"image\" must be a picture file inside the list's folder"},
        {"dependency cycle",
         {{"course/Animal/materials/bundle.meta.json",
           R"({"dependencies":["course/Animal/models/1"]})"}},
         {},
         "dependency cycle"},
        {"unknown dependency",
         {{"course/Animal/materials/bundle.meta.json", R"({"dependencies":["nope"]})"}},
         {},
         "dependency nope.assetbundle is not a bundle"},
        {"case collision", {{"course/Animal/Models/1/x.glb", GLB}}, {}, "differs only in case"},
        {"file outside bundles",
         {{"course/Animal/readme.txt", "x"}},
         {},
         "outside any bundle folder"},
        {"missing course clip",
         {},
         {"sounds/course/c1.ogg"},
         "missing course name clip sounds/course/c1.ogg"},
    };
    for (const Case& c : cases) {
        // Write() cannot undo an earlier case's extra or deleted files, so the whole tree is
        // rebuilt to leave one fault per case.
        fs::remove_all(_src);
        Write(FixtureFiles());
        Write(c.write);
        for (const std::string& r : c.remove) fs::remove_all(_src / r);
        auto problems = Pack();
        bool found = false;
        // One broken file may bring several problems, so a single matching line is enough and the
        // others are not checked.
        for (const std::string& p : problems)
            found = found || p.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": got " << ::testing::PrintToString(problems);
    }
}
