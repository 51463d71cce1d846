/*
 * Feeds literal strings to the text helpers behind the content tables and checks the rows,
 * vectors, flags, numbers, lists and versions that come back. Malformed input is expected to give
 * an empty, zero or false result, not an error. Most checks are independent of each other; the
 * last test sets the current app version first, because the records' IsSupport compares their own
 * SupportVersion with it.
 */
#include <gtest/gtest.h>

#include "src/content/ContentRecords.h"
#include "src/content/TableText.h"

using namespace orvella;

TEST(TableText, LineEndsHeaderAndEmptyLines) {
    // One table with LF, CRLF, bare CR and mixed line ends; the header and the blank line give no
    // row, so two remain.
    for (const char* text :
         {"h\n1,a\n\n2,b\n", "h\r\n1,a\r\n\r\n2,b\r\n", "h\r1,a\r\r2,b", "h\n1,a\r\n\r2,b"}) {
        auto rows = ReadTableRows(text);
        ASSERT_EQ(rows.size(), 2u) << text;
        EXPECT_EQ(rows[0].Col(0), "1");
        EXPECT_EQ(rows[0].Col(1), "a");
        EXPECT_EQ(rows[1].Col(1), "b");
        EXPECT_EQ(rows[1].Col(7), "");  // past the row's end reads empty
    }
    auto rows = ReadTableRows("h\n1,,x,\n\n3");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].columns.size(), 4u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[1].line, 4);
    EXPECT_TRUE(ReadTableRows("only a header").empty());
    EXPECT_TRUE(ReadTableRows("").empty());
}

TEST(TableText, VectorsFlagsAndNumbers) {
    struct Case {
        const char* text;
        glm::vec3 want;
    };
    // A wrong number of parts zeroes the whole vector, while an unreadable part zeroes only
    // itself: "1|x|3" gives 1, 0, 3. Enclosing single quotes are dropped.
    for (const Case& c : std::vector<Case>{{"0|1.5|-3", {0, 1.5f, -3}},
                                           {"'1|2|3'", {1, 2, 3}},
                                           {"", {0, 0, 0}},
                                           {"1|2", {0, 0, 0}},
                                           {"1|2|3|4", {0, 0, 0}},
                                           {"1|x|3", {1, 0, 3}}}) {
        EXPECT_EQ(StringToVector(c.text), c.want) << c.text;
    }
    EXPECT_TRUE(ParseFlag("1"));
    EXPECT_FALSE(ParseFlag("true"));
    EXPECT_FALSE(ParseFlag(" 1x"));
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_FALSE(ParseInt("4.2"));
    EXPECT_FALSE(ParseInt("99999999999"));
    EXPECT_FLOAT_EQ(*ParseFloat("0.5"), 0.5f);
    EXPECT_FALSE(ParseFloat("nan"));
    EXPECT_FALSE(ParseFloat(""));
    // A trailing separator adds no empty item, unlike a trailing comma in a table row.
    EXPECT_EQ(SplitList("4;5;", ";"), (std::vector<std::string>{"4", "5"}));
}

TEST(TableText, IsSupportComparesThreePartsAsIntegers) {
    struct Case {
        const char* need;
        const char* app;
        bool want;
    };
    // Compared as text, "2.10.1" would sort before "2.3.0"; as integers 10 beats 3. A version
    // without three numeric parts, on either side, is unsupported.
    for (const Case& c : std::vector<Case>{{"2.3.0", "2.3.0", true},
                                           {"2.3.0", "2.10.1", true},
                                           {"2.3.0", "2.2.9", false},
                                           {"2.3.0", "3.0.0", true},
                                           {"", "9.9.9", false},
                                           {"2.3", "9.9.9", false},
                                           {"a.b.c", "9.9.9", false},
                                           {"1.0.0", "1.0", false}}) {
        EXPECT_EQ(IsVersionSupported(c.need, c.app), c.want) << c.need << " on " << c.app;
    }
    SetCurrentAppVersion("2.3.0");
    CourseInfo course;
    EXPECT_FALSE(course.IsSupport());
    course.SupportVersion = "2.3.0";
    EXPECT_TRUE(course.IsSupport());
    ARInfo ar;
    ar.SupportVersion = "2.3.1";
    EXPECT_FALSE(ar.IsSupport());
}
