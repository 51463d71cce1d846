// The parents' storage page on the shell: every package with its size and last use, the space
// left, and deleting a course (with its test and AR packages) after the confirmation.
#include "src/settings/ParentsPanel.h"
#include "src/update/PackagePresence.h"
#include "tests/src/settings/StorageFixture.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

class StoragePanelTest : public StorageFixture {
protected:
    // Scene paths use '/' between parent and child, so the package path is flattened before it
    // becomes part of an object name: "course/animal" gives ".../list/row_course_animal". The
    // parameter is taken by value because the loop rewrites it in place.
    static std::string Row(std::string dirPath) {
        for (char& c : dirPath) {
            if (c == '/') c = '_';
        }
        return "StoragePanel/window/Scroll View/Viewport/list/row_" + dirPath;
    }
    std::string RowText(const std::string& dirPath, const char* child) {
        engine::SceneObject* object = Find(Row(dirPath) + "/" + child);
        auto* text = object != nullptr ? object->GetComponent<engine::Text>() : nullptr;
        return text != nullptr ? text->GetText() : "<none>";
    }
    // False for a button that is hidden and also for a row or button that does not exist; a false
    // answer alone does not prove that the row is listed.
    bool HasDelete(const std::string& dirPath) {
        engine::SceneObject* button = Find(Row(dirPath) + "/delete");
        return button != nullptr && button->ActiveSelf();
    }
};

TEST_F(StoragePanelTest, ListsEveryPackageWithSizeLastUseAndSpaceLeft) {
    StoragePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->RowCount(), 7);
    EXPECT_EQ(RowText("course/animal", "name"), "动物");
    EXPECT_EQ(RowText("course/animal", "size"), "3.0 MB");
    EXPECT_EQ(RowText("test/animal", "name"), "动物 · 测试");
    EXPECT_EQ(RowText("ar/animal", "name"), "动物 · AR");
    EXPECT_EQ(RowText("config", "name"), "配置（必需）");
    // The day's last digit is left open, so any date from 2026-01-01 to 2026-01-09 matches.
    EXPECT_NE(RowText("course/dino", "used").find("上次使用 2026-01-0"), std::string::npos);
    EXPECT_TRUE(HasDelete("course/animal"));
    EXPECT_FALSE(HasDelete("test/animal"));  // goes with its course
    EXPECT_FALSE(HasDelete("config"));       // the app needs it
    auto* space = Find("StoragePanel/window/space")->GetComponent<engine::Text>();
    // rfind with position 0 tests for a prefix. Only the label is compared, because the free space
    // depends on the machine running the test.
    EXPECT_EQ(space->GetText().rfind("剩余空间 ", 0), 0u) << space->GetText();
}

TEST_F(StoragePanelTest, DeletingACourseAsksFirstAndTakesItsTestAndArPackages) {
    StoragePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    Press(Row("course/animal") + "/delete");
    harness.Step(2);
    auto* question = Find("ConfirmPanel/bg/Text");
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->GetComponent<engine::Text>()->GetText().find("《动物》"),
              std::string::npos);
    Press("ConfirmPanel/bg/normal/cancel");
    harness.Step(2);
    EXPECT_TRUE(IsPackagePresent(root, "course/animal"));  // kept

    // Opens the question directly with the course's id and name instead of through the row's
    // button; the name comes back in the toast checked below.
    panel->AskDeleteCourse("1", "动物");
    harness.Step(2);
    Press("ConfirmPanel/bg/normal/sure");
    harness.Step(3);
    // Looks for the folders themselves, so leftover files fail the test even where the package no
    // longer counts as present.
    for (const char* gone : {"course/animal", "test/animal", "ar/animal"}) {
        EXPECT_FALSE(fs::exists(root + gone)) << gone;
    }
    EXPECT_TRUE(IsPackagePresent(root, "course/dino"));
    // The list has to be rebuilt after the deletion: 7 rows less the course, test and AR rows
    // leaves 4.
    EXPECT_EQ(panel->RowCount(), 4);
    EXPECT_TRUE(harness.Log().Contains("TOAST: 已删除《动物》"));
}

// The settings window's entry: the parents' gate first, the page only after its answer.
TEST_F(StoragePanelTest, TheEntryAsksTheParentsGateFirst) {
    OpenStoragePage();
    harness.Step(2);
    auto* gate = harness.GetScene().FindObjectOfType<ParentsPanel>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(harness.GetScene().FindObjectOfType<StoragePanel>(), nullptr);
    // Copied before the first press, so the loop does not depend on what the gate does with its
    // own list while it is being answered.
    const std::vector<int> asked = gate->AskedIndices();
    for (int index : asked) gate->Press(index);
    ASSERT_TRUE(harness.RunUntil(
        [&] { return harness.GetScene().FindObjectOfType<StoragePanel>() != nullptr; }, 120));
}

}  // namespace
}  // namespace orvella::testing
