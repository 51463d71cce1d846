#include "src/update/PackageSizes.h"

#include "tests/src/update/ResUpdateFixture.h"

namespace orvella::testing {
namespace {

class PackageSizesTest : public ResUpdateFixture {
protected:
    PackageSizes sizes{web};
};

// One quiet fetch per package, shared by every card that asks meanwhile; what the server does
// not know answers -1 without a toast or dialog, and a failed fetch is asked again later.
TEST_F(PackageSizesTest, SizesComeFromTheServersVersionFileOnce) {
    Serve("course/dino/version.txt", "course/dino/dino.zip|3|20480");
    Serve("course/sea/version.txt", "course/sea/sea.zip|3");  // two fields: no size
    std::vector<int64_t> dino, sea, missing;
    sizes.Request("course/dino", [&](int64_t kb) { dino.push_back(kb); });
    sizes.Request("course/dino", [&](int64_t kb) { dino.push_back(kb); });
    sizes.Request("course/sea", [&](int64_t kb) { sea.push_back(kb); });
    sizes.Request("course/none", [&](int64_t kb) { missing.push_back(kb); });
    FramesUntil([&] { return dino.size() == 2 && sea.size() == 1 && missing.size() == 1; });
    EXPECT_EQ(dino, (std::vector<int64_t>{20480, 20480}));
    EXPECT_EQ(sea, std::vector<int64_t>{-1});
    EXPECT_EQ(missing, std::vector<int64_t>{-1});
    EXPECT_EQ(sizes.Known("course/dino"), 20480);
    sizes.Request("course/dino", [&](int64_t kb) { dino.push_back(kb); });
    EXPECT_EQ(dino.size(), 3u);  // answered at once from what is known
    EXPECT_EQ(Fetches("course/dino/version.txt"), 1);
    EXPECT_TRUE(prompts.toasts.empty());
    EXPECT_EQ(prompts.dialogCount, 0);

    sizes.Forget("course/dino");
    EXPECT_FALSE(sizes.Known("course/dino").has_value());
}

TEST(PackageSizeText, UnitsAndRounding) {
    struct Case {
        int64_t kb;
        const char* text;
    };
    for (const Case& c : {Case{-1, ""}, Case{0, "0 KB"}, Case{850, "850 KB"}, Case{1023, "1023 KB"},
                          Case{1024, "1.0 MB"}, Case{9830, "9.6 MB"}, Case{20480, "20 MB"},
                          Case{512000, "500 MB"}, Case{1572864, "1.5 GB"}}) {
        EXPECT_EQ(FormatPackageSize(c.kb), c.text) << c.kb;
    }
}

}  // namespace
}  // namespace orvella::testing
