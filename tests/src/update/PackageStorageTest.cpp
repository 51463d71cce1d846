/*
 * Checks how stored packages are listed and deleted, using small real folders written under the
 * fixture's root. The listing test covers order, names, sizes, last use and which packages may be
 * deleted. The deletion test then asks the fixture's updater about the same folders, so that
 * storage and updater have to agree on what is present.
 */
#include "src/update/PackageStorage.h"

#include "src/net/Constant.h"
#include "tests/src/update/ResUpdateFixture.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

class PackageStorageTest : public ResUpdateFixture {
protected:
    // Writes the least that counts as a package: a payload and a version file with three fields.
    // The version file adds to the size, so "course/dino" with 300000 bytes of payload holds
    // 300021.
    void Package(const std::string& dirPath, size_t bytes) {
        WriteLocal(dirPath + "/data.bin", std::string(bytes, 'x'));
        WriteLocal(dirPath + "/version.txt", dirPath + "/a.zip|1|1");
    }
    PackageStorage storage{root, &catalog, &user};
};

TEST_F(PackageStorageTest, ListsWhatIsPresentWithSizesAndLastUse) {
    Package("config", 1000);
    Package("course/dino", 300000);
    Package("test/dino", 2000);
    Package("ar/card", 5000);
    Package("course/sea", 100);
    WriteLocal("course/bird/data.bin", "half unpacked");  // no version file: not a package
    WriteLocal(".partial/course/bird/bird.zip", "partial");
    // The key ends in the course id, so this sets the entry time of course "1" (dino) and leaves
    // sea without one.
    settings.SetString(std::string(Constant::PLAYER_CLICK_COURSE_TIME) + "1", "1700000000");

    const std::vector<StoredPackage> list = storage.List();
    std::vector<std::string> paths;
    for (const StoredPackage& p : list) paths.push_back(p.dirPath);
    // Families come in the order main, course, test, AR, whatever order they were written in; the
    // indices used below rely on this.
    EXPECT_EQ(paths, (std::vector<std::string>{"config", "course/dino", "course/sea", "test/dino",
                                               "ar/card"}));
    const StoredPackage& dino = list[1];
    EXPECT_EQ(dino.displayName, "恐龙");
    EXPECT_EQ(dino.courseId, "1");
    EXPECT_TRUE(dino.bDeletable);
    EXPECT_GE(dino.bytes, 300000u);
    EXPECT_EQ(dino.lastUsed, 1700000000);     // the stored entry time
    EXPECT_GT(list[2].lastUsed, 1700000000);  // never entered: the files' time
    EXPECT_FALSE(list[0].bDeletable);         // the app cannot start without its main packages
    EXPECT_EQ(list[4].displayName, "卡片");
    EXPECT_FALSE(list[4].bDeletable);
    EXPECT_TRUE(storage.FreeBytes().has_value());
}

TEST_F(PackageStorageTest, DeletingACourseTakesItsTestAndArPackagesAndPartials) {
    Package("course/dino", 1000);
    Package("test/dino", 1000);
    Package("ar/dino", 1000);
    Package("course/sea", 1000);
    WriteLocal(".partial/course/dino/dino.zip", "partial");
    EXPECT_TRUE(res.IsExistCourseFile("1"));
    EXPECT_TRUE(storage.DeleteCourse("1"));
    EXPECT_FALSE(res.IsExistCourseFile("1"));  // its card shows the download mark again
    EXPECT_FALSE(res.IsExistTestFile("1"));
    for (const char* gone : {"course/dino", "test/dino", "ar/dino", ".partial/course/dino"}) {
        EXPECT_FALSE(fs::exists(root + gone)) << gone;
    }
    EXPECT_TRUE(res.IsExistCourseFile("2"));
    EXPECT_FALSE(storage.DeleteCourse("404"));
    // This id is found in the table, unlike "404", so the refusal has to come from the folder
    // name: "course/../etc" would leave the course folder.
    catalog.courses.push_back({"7", "../etc", "坏"});
    EXPECT_FALSE(storage.DeleteCourse("7"));  // a table name is never a path
}

}  // namespace
}  // namespace orvella::testing
