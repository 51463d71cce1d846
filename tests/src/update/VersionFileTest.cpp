// A package's version.txt from the resource server: three fields with a size in KB; anything
// else, including sizes that are no finite number, leaves the file invalid with size -1.
#include "src/update/VersionFile.h"

#include <gtest/gtest.h>

namespace orvella {
namespace {

TEST(VersionFileTest, ReadsTheThreeFields) {
    const VersionFile file = ParseVersionFile("  course/dino/dino.zip|5|1024.7\r\n");
    EXPECT_TRUE(file.bValid);
    EXPECT_EQ(file.zipPath, "course/dino/dino.zip");
    EXPECT_EQ(file.version, "5");
    EXPECT_EQ(file.sizeKB, 1024);
}

TEST(VersionFileTest, SizesThatAreNoFiniteNumberLeaveItInvalid) {
    for (const char* size : {"nan", "-nan", "NAN", "inf", "-inf", "-1", "1e13", "12kb", ""}) {
        SCOPED_TRACE(size);
        const VersionFile file = ParseVersionFile(std::string("a.zip|1|") + size);
        EXPECT_FALSE(file.bValid);
        EXPECT_EQ(file.sizeKB, -1);
        EXPECT_EQ(file.zipPath, "a.zip");
    }
}

}  // namespace
}  // namespace orvella
