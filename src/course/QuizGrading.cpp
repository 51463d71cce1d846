/*
 * Maps a score to its stars and comment, reads a stored grade back through the same bands, and
 * shuffles a copy of the question table before cutting it to the attempt's length.
 */
#include "src/course/QuizGrading.h"

#include <algorithm>
#include <charconv>

namespace orvella {

QuizGrade GradeScore(int score) {
    struct Band {
        int low, high, stars;
        std::string_view comment;
    };
    static constexpr Band BANDS[] = {
        {96, 100, 5, "学霸级别，为你喝彩"}, {81, 95, 4, "非常优秀，争取满分"},
        {70, 80, 3, "感觉不错，再接再厉"},  {60, 69, 2, "有进步了，继续努力"},
        {0, 59, 1, "不太理想，为你加油哦"},
    };
    for (const Band& b : BANDS) {
        if (score >= b.low && score <= b.high) return {b.stars, b.comment};
    }
    return {};
}

int StarsOfGradeText(std::string_view gradeText) {
    int score = 0;
    const char* end = gradeText.data() + gradeText.size();
    auto [at, ec] = std::from_chars(gradeText.data(), end, score);
    // The whole text must parse: "90" gives 90, while "90.5" stops at the dot, and an empty text
    // or one with a leading space fails.
    if (ec != std::errc{} || at != end) {
        return 0;
    }
    return GradeScore(score).stars;
}

std::vector<TestInfo> PickQuestions(const std::vector<TestInfo>& table, std::mt19937& random) {
    std::vector<TestInfo> order = table;
    std::shuffle(order.begin(), order.end(), random);
    if (order.size() > static_cast<size_t>(QUIZ_QUESTION_LIMIT)) {
        order.resize(QUIZ_QUESTION_LIMIT);
    }
    return order;
}

}  // namespace orvella
