// The quiz's tables: points, stars and comments by score (ten points a right answer whatever the
// number of questions), the stars of a saved grade's text, and the questions of an attempt.
#include <gtest/gtest.h>

#include <set>

#include "src/course/QuizGrading.h"

namespace orvella {
namespace {

TEST(QuizGradingTest, RightAnswersGiveTenPointsEachAndTheStarTable) {
    struct Case {
        int right;
        int stars;
        const char* comment;
    };
    for (const Case c : {Case{10, 5, "学霸级别，为你喝彩"}, Case{9, 4, "非常优秀，争取满分"},
                         Case{8, 3, "感觉不错，再接再厉"}, Case{7, 3, "感觉不错，再接再厉"},
                         Case{6, 2, "有进步了，继续努力"}, Case{5, 1, "不太理想，为你加油哦"},
                         Case{0, 1, "不太理想，为你加油哦"},
                         // A course of four questions, all right: 40 points.
                         Case{4, 1, "不太理想，为你加油哦"}}) {
        const QuizGrade g = GradeScore(QUIZ_POINTS_PER_RIGHT * c.right);
        EXPECT_EQ(g.stars, c.stars) << c.right;
        EXPECT_EQ(g.comment, c.comment) << c.right;
    }
    // The band edges, and scores no attempt can make.
    struct Edge {
        int score, stars;
    };
    for (const Edge e : {Edge{96, 5}, Edge{95, 4}, Edge{81, 4}, Edge{80, 3}, Edge{70, 3},
                         Edge{69, 2}, Edge{60, 2}, Edge{59, 1}, Edge{101, 0}, Edge{-1, 0}}) {
        EXPECT_EQ(GradeScore(e.score).stars, e.stars) << e.score;
    }
    EXPECT_TRUE(GradeScore(101).comment.empty());
}

TEST(QuizGradingTest, ASavedGradeTextShowsItsStarsAndAnythingElseNone) {
    struct Case {
        const char* text;
        int stars;
    };
    for (const Case c : {Case{"90", 4}, Case{"100", 5}, Case{"0", 1}, Case{"60", 2}, Case{"", 0},
                         Case{"abc", 0}, Case{"90x", 0}, Case{" 90", 0}, Case{"101", 0},
                         Case{"-5", 0}, Case{"99999999999999", 0}}) {
        EXPECT_EQ(StarsOfGradeText(c.text), c.stars) << '"' << c.text << '"';
    }
}

std::vector<TestInfo> Table(int n) {
    std::vector<TestInfo> t;
    for (int i = 1; i <= n; ++i) {
        TestInfo q;
        q.Id = std::to_string(i);
        t.push_back(q);
    }
    return t;
}

std::set<std::string> Ids(const std::vector<TestInfo>& questions) {
    std::set<std::string> ids;
    for (const auto& q : questions) ids.insert(q.Id);
    return ids;
}

TEST(QuizGradingTest, AnAttemptAsksTenDifferentQuestionsOrAllOfAShortCourse) {
    std::mt19937 random(7);
    for (int n : {0, 1, 4, 9, 10, 12, 30}) {
        const auto asked = PickQuestions(Table(n), random);
        EXPECT_EQ(asked.size(), static_cast<size_t>(std::min(n, 10))) << n;
        EXPECT_EQ(Ids(asked).size(), asked.size()) << n << ": a question asked twice";
    }
    // A short course asks every question.
    EXPECT_EQ(Ids(PickQuestions(Table(4), random)), Ids(Table(4)));
}

TEST(QuizGradingTest, OverAttemptsEveryQuestionOfALongCourseIsAskedAndTheOrderChanges) {
    std::mt19937 random(11);
    const auto table = Table(12);
    std::set<std::string> everAsked;
    std::set<std::string> firstAsked;
    for (int attempt = 0; attempt < 60; ++attempt) {
        const auto asked = PickQuestions(table, random);
        everAsked.merge(Ids(asked));
        firstAsked.insert(asked.front().Id);
    }
    // The table's first question too (an insertion shuffle always puts it last, never asked).
    EXPECT_EQ(everAsked, Ids(table));
    EXPECT_GT(firstAsked.size(), 3u);
}

}  // namespace
}  // namespace orvella
