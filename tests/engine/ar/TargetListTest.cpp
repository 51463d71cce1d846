// The target list reader: the demo generator's lists read back; every malformed entry is named
// and left out while the good ones stay; hostile text is refused without throwing.
#include <gtest/gtest.h>

#include "engine/ar/PictureFile.h"
#include "engine/ar/TargetList.h"

namespace engine::ar {
namespace {

// JSON text goes through ParseTargetList, and the tests look at both halves of the answer: the
// targets that can be used and the problems that name what was left out. One bad entry costs only
// itself, while text that is no list at all gives no targets. Files take the same road through
// LoadTargetList, and ReadPicture is tried on the seed pictures. Names and paths are compared
// exactly, so the first test also covers text beyond ASCII, a space in a path and an unknown key.
TEST(TargetListTest, ReadsEveryEntryInOrder) {
    const TargetList list = ParseTargetList(R"({"images": [
        {"name": "1", "image": "card_1.png", "size": [2.5, 1.66]},
        {"name": "恐龙", "image": "pics/page 2.jpg", "size": [2.5, 1.77], "note": "extra keys are fine"}]})");
    EXPECT_TRUE(list.Ok());
    ASSERT_EQ(list.targets.size(), 2u);
    EXPECT_EQ(list.targets[0].name, "1");
    EXPECT_EQ(list.targets[0].image, "card_1.png");
    EXPECT_FLOAT_EQ(list.targets[0].width, 2.5f);
    EXPECT_FLOAT_EQ(list.targets[0].height, 1.66f);
    EXPECT_EQ(list.targets[1].name, "恐龙");
    EXPECT_EQ(list.targets[1].image, "pics/page 2.jpg");
}

TEST(TargetListTest, BadEntriesAreNamedAndLeftOut) {
    // The entry is pasted as raw JSON, so it need not even be an object.
    struct Case {
        const char* entry;
        const char* problem;  // part of the message
    };
    // In the raw string a\\b.png stays two backslashes, which JSON reads as one. The size 1e300 is
    // a valid double but far beyond the largest float, about 3.4e38. The last entry is well formed
    // and fails only because its name is already taken.
    const Case cases[] = {
        {R"("card")", "not an object"},
        {R"({"image": "a.png", "size": [1, 1]})", "\"name\""},
        {R"({"name": "", "image": "a.png", "size": [1, 1]})", "\"name\""},
        {R"({"name": 5, "image": "a.png", "size": [1, 1]})", "\"name\""},
        {R"({"name": "x", "size": [1, 1]})", "\"image\""},
        {R"({"name": "x", "image": "../a.png", "size": [1, 1]})", "\"image\""},
        {R"({"name": "x", "image": "/etc/a.png", "size": [1, 1]})", "\"image\""},
        {R"({"name": "x", "image": "a\\b.png", "size": [1, 1]})", "\"image\""},
        {R"({"name": "x", "image": "c:a.png", "size": [1, 1]})", "\"image\""},
        {R"({"name": "x", "image": "a//b.png", "size": [1, 1]})", "\"image\""},
        {R"({"name": "x", "image": "a.png"})", "\"size\""},
        {R"({"name": "x", "image": "a.png", "size": [1]})", "\"size\""},
        {R"({"name": "x", "image": "a.png", "size": [0, 1]})", "\"size\""},
        {R"({"name": "x", "image": "a.png", "size": [-1, 1]})", "\"size\""},
        {R"({"name": "x", "image": "a.png", "size": ["1", 1]})", "\"size\""},
        {R"({"name": "x", "image": "a.png", "size": [1e300, 1]})", "\"size\""},
        {R"({"name": "good", "image": "b.png", "size": [1, 1]})", "used twice"},
    };
    for (const Case& c : cases) {
        // Each case becomes the second entry after a good one. That is why the message must say
        // "target 2", counting from one, and why the name "good" is a duplicate in the last case.
        const std::string text =
            std::string(R"({"images": [{"name": "good", "image": "b.png", "size": [1, 1]}, )") +
            c.entry + "]}";
        const TargetList list = ParseTargetList(text);
        // Exactly one problem per entry, and an ASSERT because the next lines read element 0.
        ASSERT_EQ(list.problems.size(), 1u) << c.entry;
        EXPECT_NE(list.problems[0].find("target 2"), std::string::npos) << list.problems[0];
        EXPECT_NE(list.problems[0].find(c.problem), std::string::npos) << list.problems[0];
        ASSERT_EQ(list.targets.size(), 1u) << c.entry;
        EXPECT_EQ(list.targets[0].name, "good");
    }
}

TEST(TargetListTest, TextThatIsNoListIsRefused) {
    // Ten thousand nested arrays: a parser that recursed once per level without a limit could run
    // out of stack.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    // The other texts are an empty one, a cut-off object, an array at the top, "images" of the
    // wrong type and a misspelt key. The last string needs its length of 2, since without it the
    // text would end at the zero byte and be empty.
    for (const std::string& text :
         {std::string(""), std::string("{"), std::string("[]"), std::string(R"({"images": {}})"),
          std::string(R"({"image": []})"), deep, std::string("\0\xff", 2)}) {
        const TargetList list = ParseTargetList(text);
        // Only the first 20 characters are printed, as the deep text is 20,000 long.
        EXPECT_FALSE(list.Ok()) << text.substr(0, 20);
        EXPECT_TRUE(list.targets.empty());
    }
    EXPECT_FALSE(LoadTargetList("/nonexistent/targets.json").Ok());
    EXPECT_EQ(TargetListFolder("ar/dino/recdata/targets.json"), "ar/dino/recdata");
}

// The fuzzers start from these; they must keep meaning what they were written for.
TEST(TargetListTest, FuzzSeedsReadAsWritten) {
    // The macro is not defined here, so the build must supply the seed folder as a string.
    const std::string seeds = ORVELLA_AR_SEEDS;
    const TargetList demo = LoadTargetList(seeds + "/targets/demo.json");
    EXPECT_TRUE(demo.Ok());
    EXPECT_EQ(demo.targets.size(), 2u);
    const TargetList problems = LoadTargetList(seeds + "/targets/problems.json");
    // Problems and targets stand side by side: three complaints do not cost the list its one good
    // entry.
    EXPECT_EQ(problems.problems.size(), 3u);
    EXPECT_EQ(problems.targets.size(), 1u);
    for (const char* picture : {"rgb8x8.jpg", "palette2x2.png", "grey3x2.png"})
        EXPECT_FALSE(ReadPicture(seeds + "/pictures/" + picture).empty()) << picture;
    // A file that made the GDCM decoder inside OpenCV abort: refused before decoding.
    EXPECT_TRUE(ReadPicture(seeds + "/pictures/gdcm-abort.bin").empty());
}

}  // namespace
}  // namespace engine::ar
