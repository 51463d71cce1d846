/*
 * Checks how course, AR and quiz tables travel from bundles on disk into ConfigManager and out
 * again through its lookups and ConfigCatalog. The fixture writes small bundles into a temporary
 * folder; each test starts a load, runs frames until nothing is pending, then reads the result.
 * InitAllCourseData comes first, since the loads for a known course or AR take their entry from
 * its tables. One ConfigManager serves a whole test, so what an earlier load left is still visible
 * to later steps.
 */
#include "src/content/ConfigManager.h"

#include "src/content/ConfigCatalog.h"

#include "tests/src/content/ContentFixture.h"

using namespace orvella;
using orvella::testing::ContentFixture;

namespace {

// Version is compared with the app version of 2.3.0 set below: c1 needs 1.0.0 and is supported, c3
// needs 9.0.0 and is not. Functions decides which tables a course loads.
const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\r\n"
    "c1,Animal,动物,i,,1;2;4,1,1.0.0\r\n"
    "c2,Insect,昆虫,i,,4;5,1,\r\n"
    "c3,Space,太空,i,,6;7,0,9.0.0\r\n";
const char* MODEL_HEADER =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n";

}  // namespace

class ConfigManagerTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        WriteBundle("config/coursedata.assetbundle", {{"CourseData", COURSES}});
        WriteBundle("config/ardata.assetbundle",
                    {{"ARData", "ID,Name,Chinese,Type,Enable,Version\nar1,Dino,恐龙,1,1,1.0.0\n"}});
        // Model 1 has 13 columns and no scale, model 2 a 14th column with 0.5. In SizeData the
        // fifth column is empty for 1 and set for 2, which decides whether the rotation after it
        // is taken.
        WriteBundle("course/animal/config.assetbundle",
                    {{"ModelData", std::string(MODEL_HEADER) +
                                       "1,熊猫,xiong2|mao1,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n"
                                       "2,猫,mao1,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0,0.5\n"},
                     {"FoodData", "Id,Chinese\nbamboo,竹子\nfish,鱼\n"},
                     {"ModelFoodData", "m,x,foods\n1,x,bamboo\n"},
                     {"SizeData", "h\n1,a1,0|0|1,0.5,,0|90|0\n2,a2,0|0|2,1,1,0|90|0\n"}});
        WriteBundle("course/insect/config.assetbundle",
                    {{"ModelData", std::string(MODEL_HEADER) +
                                       "b1,蝴蝶,hu2|die2,i,1,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n"}});
        WriteBundle(
            "test/animal/config.assetbundle",
            {{"TestData", "Id,Title,Type,Options,Right,Pic\nq1,谁?,1,A|cat;B|dog,A,1_1\n"}});
        WriteBundle(
            "ar/dino/config.assetbundle",
            {{"ARModelData", "h\nd1,恐龙,x,i,1,0|0|0,0|0|0,0|0|0,0|0|0,0|0|0,0|0|0,,1,1\n"}});
        // The catalog test ends on 0.9.0; setting the version here again keeps that from reaching
        // the next test.
        SetCurrentAppVersion("2.3.0");
    }

    // Built after the base's _resources, which it is given, and destroyed before it.
    ConfigManager _config{_resources};
};

TEST_F(ConfigManagerTest, InitAllCourseDataReadsCoursesAndARThenReleasesTheBundles) {
    bool done = false;
    // The count is checked inside the callback, so the table must be filled before the call, not
    // just by the last frame.
    _config.InitAllCourseData([&] {
        done = true;
        EXPECT_EQ(_config.GetCourseCount(), 3);
    });
    RunUntilIdle();
    ASSERT_TRUE(done);
    EXPECT_EQ(_config.GetCourseDc().Entries()[0].first, "c1");
    EXPECT_EQ(_config.GetCourseInfoById("c1")->Name, "Animal");
    EXPECT_TRUE(_config.GetCourseInfoById("c1")->IsSupport());
    EXPECT_FALSE(_config.GetCourseInfoById("c2")->IsSupport());  // empty SupportVersion
    EXPECT_FALSE(_config.GetCourseInfoById("c3")->IsSupport());
    EXPECT_FALSE(_config.GetCourseInfoById("nope"));
    ASSERT_TRUE(_config.GetARInfoById("ar1"));
    EXPECT_TRUE(_config.GetARInfoById("ar1")->Enable);
    EXPECT_EQ(_resources.OpenCount(), 0u);
}

// The AR bundle is still on disk here, yet its table stays empty too: without the courses the load
// goes no further.
TEST_F(ConfigManagerTest, MissingCourseTableStopsWithoutCallback) {
    std::filesystem::remove(_root / "config/coursedata.assetbundle");
    bool done = false;
    _config.InitAllCourseData([&] { done = true; });
    RunUntilIdle();
    EXPECT_FALSE(done);
    EXPECT_EQ(_config.GetCourseCount(), 0);
    EXPECT_TRUE(_config.GetARDc().Empty());
}

TEST_F(ConfigManagerTest, CourseTablesFollowTheFunctionCodes) {
    _config.InitAllCourseData({});
    RunUntilIdle();
    std::vector<bool> answers;
    _config.InitSingleCourseData(*_config.GetCourseInfoById("c1"),
                                 [&](bool ok) { answers.push_back(ok); });
    RunUntilIdle();
    ASSERT_EQ(answers, std::vector<bool>{true});
    auto panda = _config.GetModelInfoById("1");
    ASSERT_TRUE(panda);
    EXPECT_EQ(panda->EatFoodList, std::vector<std::string>{"bamboo"});
    // Model 1 also has 0|90|0 in its row, but its empty marker leaves the default of 0, 180, 0.
    EXPECT_EQ(panda->SizeModelRotation, glm::vec3(0, 180, 0));
    EXPECT_EQ(_config.GetModelInfoById("2")->SizeModelRotation, glm::vec3(0, 90, 0));
    EXPECT_FLOAT_EQ(_config.GetModelInfoById("2")->Scale, 0.5f);
    EXPECT_EQ(_config.GetFoodDc().Count(), 2u);
    EXPECT_EQ(_resources.OpenCount(), 0u);

    // Codes 4;5 load no foods: the previous course's foods stay, the models are replaced.
    _config.InitSingleCourseData(*_config.GetCourseInfoById("c2"),
                                 [&](bool ok) { answers.push_back(ok); });
    RunUntilIdle();
    EXPECT_EQ(answers.back(), true);
    EXPECT_FALSE(_config.GetModelInfoById("1"));
    EXPECT_TRUE(_config.GetModelInfoById("b1"));
    EXPECT_TRUE(_config.GetFoodInfoById("bamboo"));

    // A course without its bundle answers false at once.
    CourseInfo missing;
    missing.Name = "Gone";
    _config.InitSingleCourseData(missing, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers.back(), false);
    EXPECT_TRUE(_config.GetModelInfoById("b1"));
}

TEST_F(ConfigManagerTest, TestQuestionsAndARModels) {
    _config.InitAllCourseData({});
    RunUntilIdle();
    std::vector<TestInfo> questions;
    // The id leads to the folder through the course's Name: c1 is Animal, and names fold to lower
    // case, so test/animal/config.assetbundle is read.
    _config.GetCourseTestDc("c1", [&](std::vector<TestInfo> list) { questions = std::move(list); });
    RunUntilIdle();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].Options, (std::vector<std::string>{"cat", "dog"}));
    EXPECT_TRUE(_resources.IsOpen("test/Animal/config"));  // the quiz releases it

    bool arDone = false;
    _config.InitSingleARData(*_config.GetARInfoById("ar1"), [&] { arDone = true; });
    RunUntilIdle();
    EXPECT_TRUE(arDone);
    auto dino = _config.GetARModelInfoById("d1");
    ASSERT_TRUE(dino);
    EXPECT_FLOAT_EQ(dino->Scale, 1.0f);
    EXPECT_TRUE(dino->CameraFollow);
    EXPECT_FALSE(_resources.IsOpen("ar/Dino/config"));
}

TEST_F(ConfigManagerTest, CatalogAnswersFromTheLoadedTables) {
    ConfigCatalog catalog(_config);
    // Nothing is loaded yet. The same catalog object lists the courses after the load, so it reads
    // through to ConfigManager.
    EXPECT_TRUE(catalog.Courses().empty());
    _config.InitAllCourseData({});
    RunUntilIdle();
    std::vector<std::string> names;
    for (const CatalogCourse& course : catalog.Courses()) names.push_back(course.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Animal", "Insect", "Space"}));
    EXPECT_EQ(catalog.GetCourseInfoById("c2")->Chinese, "昆虫");
    EXPECT_FALSE(catalog.GetCourseInfoById("c9"));
    auto ar = catalog.GetARInfoById("ar1");
    ASSERT_TRUE(ar);
    EXPECT_EQ(ar->Name, "Dino");
    EXPECT_TRUE(ar->bSupported);
    EXPECT_TRUE(ar->bEnable);
    SetCurrentAppVersion("0.9.0");
    // Support is worked out when the list is asked for: ar1 needs 1.0.0, which passed at 2.3.0 and
    // fails at 0.9.0 with no reload.
    EXPECT_FALSE(catalog.ARs().at(0).bSupported);
}
