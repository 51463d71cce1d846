// The quiz's arithmetic, kept apart from its windows so that the tables can be read and tested
// in one place: points per right answer, the star count and comment of a score, the stars of a
// saved grade's text, and the order questions are asked in.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "src/content/ContentRecords.h"

namespace orvella {

// Questions asked per attempt, and the points one right answer is worth (100 / 10). A course with
// fewer questions asks all of them at the same ten points each, so its best score stays below 100.
inline constexpr int QUIZ_QUESTION_LIMIT = 10;
inline constexpr int QUIZ_POINTS_PER_RIGHT = 100 / QUIZ_QUESTION_LIMIT;

struct QuizGrade {
    int stars = 0;             // 0 … 5; 0 for a score outside 0 … 100
    std::string_view comment;  // empty for 0 stars (the caller keeps its previous comment)
};

// 96–100: 5, 81–95: 4, 70–80: 3, 60–69: 2, 0–59: 1, anything else 0.
QuizGrade GradeScore(int score);

// The stars of a saved grade as the server and the local store keep it (a decimal text). A text
// that is no whole number, or one outside 0 … 100, gives 0 stars.
int StarsOfGradeText(std::string_view gradeText);

// The questions of one attempt: every question of the course in a uniformly random order, then
// the first QUIZ_QUESTION_LIMIT of them, each once. Uniform on purpose: inserting each question
// at a position drawn from 0 … (length − 1) always puts the table's first question last, so in a
// course of more than ten questions it would never be asked.
std::vector<TestInfo> PickQuestions(const std::vector<TestInfo>& table, std::mt19937& random);

}  // namespace orvella
