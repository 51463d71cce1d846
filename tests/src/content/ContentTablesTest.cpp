/*
 * Feeds CSV text straight to the table readers, without bundles or files, and checks the entries
 * and the issues they report. ReadModelTable has to come before the size, change and food readers,
 * because these fill in models that are already in the map. The first line is a header and is
 * skipped whatever it says, which is why many inputs start with just h.
 */
#include <gtest/gtest.h>

#include "src/content/ContentTables.h"

using namespace orvella;

namespace {

// Gathers reported issues. It has to outlive the sink it hands out, which keeps a pointer to it;
// used for several tables, it adds their issues up.
struct Collected {
    std::vector<ContentIssue> issues;
    TableIssues sink(bool strict = false) {
        return TableIssues([this](const ContentIssue& i) { issues.push_back(i); }, strict);
    }
};

// Three ways to give a scale: no 14th column, 0.5 in it, or an empty one. The first and last read
// as 1.
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,intro,3,1|a;2|b,978,0|1|2,0|0|0,1|1|1,0|90|0,1,0\n"
    "2,猫,mao1,intro,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,1,0.5\n"
    "3,狗,gou3,intro,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,1,\n";

}  // namespace

TEST(ContentTables, ModelRowsWithAndWithoutScale) {
    OrderedMap<ModelInfo> models;
    Collected c;
    ReadModelTable(MODELS, models, c.sink());
    ASSERT_EQ(models.Count(), 3u);
    auto panda = models.Get("1");
    EXPECT_FLOAT_EQ(panda->Scale, 1.0f);  // 13 columns
    // Points are split at semicolons only, so the bar inside each stays.
    EXPECT_EQ(panda->KnowledgePoints, (std::vector<std::string>{"1|a", "2|b"}));
    EXPECT_EQ(panda->CameraPos, glm::vec3(0, 1, 2));
    EXPECT_EQ(panda->Ro, glm::vec3(0, 90, 0));
    EXPECT_TRUE(panda->CameraFollow);
    EXPECT_FALSE(panda->AudioEffect);
    EXPECT_EQ(panda->AnimCount, 3);
    EXPECT_FLOAT_EQ(models.Get("2")->Scale, 0.5f);  // 14 columns
    EXPECT_TRUE(models.Get("2")->KnowledgePoints.empty());
    EXPECT_FLOAT_EQ(models.Get("3")->Scale, 1.0f);  // 14 columns, empty scale
    EXPECT_EQ(models.Entries()[1].first, "2");      // table order
    EXPECT_TRUE(c.issues.empty());
}

TEST(ContentTables, SizeChangeAndFoodFillTheModels) {
    OrderedMap<ModelInfo> models;
    Collected c;
    ReadModelTable(MODELS, models, c.sink());
    // The fifth column marks whether the rotation counts: empty for 1, x for 2.
    ReadSizeTable("h\n1,a2,1|0|0,0.3,,0|90|0\n2,a1,0|0|2,2,x,0|45|0\n9,a1,0|0|0,1,,\n", models,
                  c.sink());
    auto panda = models.Get("1");
    EXPECT_EQ(panda->SizeAnimType, "a2");
    EXPECT_EQ(panda->SizeModelPos, glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(panda->SizeModelScale, 0.3f);
    EXPECT_EQ(panda->SizeModelRotation, glm::vec3(0, 180, 0));  // empty marker keeps the default
    EXPECT_EQ(models.Get("2")->SizeModelRotation, glm::vec3(0, 45, 0));
    ASSERT_EQ(c.issues.size(), 1u);  // model 9 is not in ModelData
    EXPECT_EQ(c.issues[0].table, "SizeData");
    EXPECT_EQ(c.issues[0].line, 4);

    ReadChangeTable("h\n1,x,1|2|3\n", models, c.sink());
    // panda was fetched before this table was read and still sees the list: Get gives access to
    // the stored entry, not to a snapshot.
    EXPECT_EQ(panda->ChangeList, (std::vector<std::string>{"1", "2", "3"}));
    ReadModelFoodTable("h\n2,x,f1;f2\n", models, c.sink());
    EXPECT_EQ(models.Get("2")->EatFoodList, (std::vector<std::string>{"f1", "f2"}));
}

TEST(ContentTables, ContentErrorsAreReportedAndReadingGoesOn) {
    OrderedMap<CourseInfo> courses;
    Collected c;
    ReadCourseTable(
        "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
        "1,animal,动物,i,b1;b2,1;2;4,1,2.3.0\n"
        "1,again,重复,i,,4,1,2.3.0\n"
        ",noid,x,i,,4,1,2.3.0\n"
        "2,short,短\n"
        "3,flags,旗,i,,4,yes,2.3\n",
        courses, c.sink(/*strict=*/true));
    // Five rows leave three courses: the repeat of 1 and the row without an id are dropped, the
    // short row is kept with empty fields.
    ASSERT_EQ(courses.Count(), 3u);
    EXPECT_EQ(courses.Get("1")->Name, "animal");  // first of a duplicate key wins
    EXPECT_EQ(courses.Get("1")->Functions, (std::vector<std::string>{"1", "2", "4"}));
    EXPECT_EQ(courses.Get("1")->BookList.size(), 2u);
    EXPECT_TRUE(courses.Get("1")->BPutaway);
    EXPECT_EQ(courses.Get("2")->SupportVersion, "");
    std::vector<int> lines;
    for (const auto& i : c.issues) lines.push_back(i.line);
    // duplicate, no key, short row (with its empty flag and version), bad flag, bad version
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 5, 5, 6, 6}));

    // The app's reader is lenient about values; it still reports structural faults.
    Collected lenient;
    OrderedMap<CourseInfo> again;
    ReadCourseTable("h\n3,flags,旗,i,,4,yes,2.3\n", again, lenient.sink());
    EXPECT_TRUE(lenient.issues.empty());
    // yes reads as false here without an issue, where the strict reader above reports it.
    EXPECT_FALSE(again.Get("3")->BPutaway);
}

TEST(ContentTables, TestQuestionsKeepRowOrderAndOptionText) {
    std::vector<TestInfo> list;
    Collected c;
    ReadTestTable(
        "Id,Title,Type,Options,Right,Pic\n"
        "q2,谁?,1,A|cat;B|dog;C|fish,A,1_2\n"
        "q1,Who?,2,A|x|y;plain,B,3_1\r\n",
        list, c.sink());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Id, "q2");
    EXPECT_EQ(list[0].Options, (std::vector<std::string>{"cat", "dog", "fish"}));
    // The text between the first and second bar is kept, so A|x|y gives x. An option without a
    // letter stays whole and is reported.
    EXPECT_EQ(list[1].Options, (std::vector<std::string>{"x", "plain"}));
    // No carriage return is left on the last column, though this row ends in one.
    EXPECT_EQ(list[1].PicPath, "3_1");
    EXPECT_EQ(list[1].Type, 2);
    EXPECT_EQ(c.issues.size(), 1u);  // "plain" has no letter
}

TEST(ContentTables, ARAndPlanetRows) {
    OrderedMap<ARModelInfo> ar;
    Collected c;
    ReadARModelTable("h\nd1,恐龙,kong3|long2,i,2,1|2|3,0|0|0,0|0|0,0|0|0,0|0|0,0|0|0,0.2,1,0\n", ar,
                     c.sink());
    auto dino = ar.Get("d1");
    ASSERT_TRUE(dino);
    EXPECT_EQ(dino->StartPos, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(dino->Scale, 0.2f);
    EXPECT_TRUE(dino->AudioEffect);  // column 12 here, the opposite order of ModelData
    EXPECT_FALSE(dino->CameraFollow);

    OrderedMap<PlanetInfo> planets;
    ReadPlanetTable("h\nearth,1,0,a1|a2,1,2,365,1,0|0|1;1|1|1,0.5|2,3,4\n", planets, c.sink());
    auto earth = planets.Get("earth");
    ASSERT_TRUE(earth);
    EXPECT_EQ(earth->AnimTypeList.size(), 2u);
    ASSERT_EQ(earth->camPosList.size(), 2u);
    // Semicolons part the positions, bars the numbers inside each.
    EXPECT_EQ(earth->camPosList[1], glm::vec3(1, 1, 1));
    EXPECT_EQ(earth->AnimTimers, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(earth->CamRelativePosZ, "4");
    EXPECT_TRUE(c.issues.empty());
}
