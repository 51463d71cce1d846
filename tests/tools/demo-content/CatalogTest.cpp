// The demo texts and tables against the rules of the content tables: no column separators inside
// texts, complete quizzes, growth stages that cover every stage name, and the course set the demo
// promises (published, unpublished and too-new courses).
#include "src/content/PinyinTable.h"
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/Generator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orvella {
namespace {

// Splits a table into rows of columns, without its header and blank lines. There is no quoting,
// which is why the texts must not contain commas.
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream ss(csv);
    std::string line;
    std::getline(ss, line);  // header
    while (std::getline(ss, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cols;
        std::stringstream ls(line);
        std::string c;
        while (std::getline(ls, c, ',')) cols.push_back(c);
        // getline yields no field after a final comma, so "a,b," would give two columns instead of
        // three.
        if (!line.empty() && line.back() == ',') cols.push_back("");
        rows.push_back(cols);
    }
    return rows;
}

// A comma or a line break would shift the columns or rows of the table. List items share one cell
// with others, so there '|' and ';' are refused as well.
void ExpectPlainText(const std::string& s, const std::string& what, bool listItem = false) {
    EXPECT_FALSE(s.empty()) << what;
    EXPECT_EQ(std::string::npos, s.find(',')) << what << ": " << s;
    EXPECT_EQ(std::string::npos, s.find('\n')) << what;
    if (listItem) {
        EXPECT_EQ(std::string::npos, s.find('|')) << what << ": " << s;
        EXPECT_EQ(std::string::npos, s.find(';')) << what << ": " << s;
    }
}

TEST(Catalog, TextsFitTheTableFormat) {
    for (const auto& c : Courses()) {
        ExpectPlainText(c.chinese, c.id);
        ExpectPlainText(c.intro, c.id);
        for (const auto& m : c.models) {
            const std::string id = c.name + "/" + m.id;
            ExpectPlainText(m.chinese, id);
            ExpectPlainText(m.intro, id);
            // Fatal, unlike the text checks, so a model with too few knowledge pages ends the test
            // here.
            ASSERT_GE(m.knowledge.size(), 3u) << id;
            for (const auto& k : m.knowledge) {
                ExpectPlainText(k.title, id, true);
                ExpectPlainText(k.text, id, true);
            }
            // Stories and structure texts are required just where the course offers the function
            // that shows them.
            if (c.HasFunction("5")) ExpectPlainText(m.story, id);
            if (c.HasFunction("8")) {
                ExpectPlainText(m.structure, id);
                EXPECT_GE(m.parts.size(), 3u) << id;
            }
            // A liked food must be one of the same course's foods; an id from another course
            // counts as unknown.
            for (const auto& f : m.likes) {
                bool known = false;
                for (const auto& food : c.foods) known |= food.id == f;
                EXPECT_TRUE(known) << id << " likes unknown food " << f;
            }
        }
    }
}

TEST(Catalog, CoursesCoverTheDemoPromise) {
    std::map<std::string, const CourseEntry*> byName;
    for (const auto& c : Courses()) byName[c.chinese] = &c;
    // Checked first because operator[] below would insert a null pointer for a missing name.
    ASSERT_TRUE(byName.count("动物") && byName.count("昆虫") && byName.count("恐龙") &&
                byName.count("太阳系"));
    // The whole string is compared, so the order of the functions counts as well as their
    // presence.
    EXPECT_EQ("4;1;2;5;8", byName["动物"]->functions);
    EXPECT_EQ("4;3;2", byName["昆虫"]->functions);
    EXPECT_EQ("4;2;5;8", byName["恐龙"]->functions);
    EXPECT_EQ("6;7;4", byName["太阳系"]->functions);
    EXPECT_GE(byName["动物"]->models.size(), 6u);
    // Syllables are separated by '|' and each ends with its tone digit.
    EXPECT_EQ("xiong2|mao1", byName["动物"]->models[0].pinyin);
    int unpublished = 0, tooNew = 0;
    for (const auto& c : Courses()) {
        // Booleans add as 0 or 1. An unpublished course is left out of the second count, whatever
        // version it asks for.
        unpublished += !c.published;
        tooNew += c.published && c.supportVersion != "0.1.0";
    }
    EXPECT_EQ(1, unpublished);
    EXPECT_EQ(1, tooNew);
    // The solar system: the Sun, eight planets, the Moon as the Earth's satellite and a comet.
    std::set<std::string> kinds;
    // The Moon must name "3" as the body it circles; the others carry "0", meaning none.
    for (const auto& m : byName["太阳系"]->models) {
        kinds.insert(m.kind);
        if (m.kind == "moon") {
            EXPECT_EQ("3", m.planet.satelliteOf);
        } else {
            EXPECT_EQ("0", m.planet.satelliteOf);
        }
    }
    EXPECT_EQ((std::set<std::string>{"sun", "mercury", "venus", "earth", "moon", "mars", "jupiter",
                                     "saturn", "uranus", "neptune", "comet"}),
              kinds);
}

TEST(Catalog, QuizzesAreCompleteAndPointAtExistingPictures) {
    int twoOptionQuestions = 0;
    std::vector<std::string> shortQuizzes;
    for (const auto& c : Courses()) {
        if (!c.published) continue;
        // Ten questions or more a quiz, but for the one that shows a quiz asking fewer.
        if (c.questions.size() < 10) {
            shortQuizzes.push_back(c.name);
            EXPECT_GE(c.questions.size(), 2u) << c.name;
        }
        std::set<std::string> ids;
        for (const auto& q : c.questions) {
            EXPECT_TRUE(ids.insert(q.id).second) << c.name << " duplicate question " << q.id;
            ExpectPlainText(q.title, c.name + " q" + q.id);
            // Two or three options; the quiz hides the third slot of a two-option question.
            ASSERT_TRUE(q.options.size() == 2 || q.options.size() == 3) << c.name << " q" << q.id;
            twoOptionQuestions += q.options.size() == 2;
            std::set<std::string> distinct(q.options.begin(), q.options.end());
            EXPECT_EQ(q.options.size(), distinct.size()) << c.name << " q" << q.id;
            for (const auto& o : q.options) ExpectPlainText(o, c.name + " q" + q.id, true);
            const std::string letters = q.options.size() == 2 ? "AB" : "ABC";
            EXPECT_TRUE(q.right.size() == 1 && letters.find(q.right) != std::string::npos)
                << c.name << " q" << q.id << ": " << q.right;
            const auto us = q.picture.find('_');
            ASSERT_NE(std::string::npos, us) << q.picture;
            const std::string model = q.picture.substr(0, us);
            const int page = std::stoi(q.picture.substr(us + 1));
            bool found = false;
            for (const auto& m : c.models)
                if (m.id == model)
                    found = page >= 1 && page <= static_cast<int>(m.knowledge.size());
            EXPECT_TRUE(found) << c.name << " q" << q.id << " picture " << q.picture;
        }
    }
    EXPECT_GE(twoOptionQuestions, 1);  // the quiz's layout with two options is shown too
    EXPECT_EQ(shortQuizzes, std::vector<std::string>{"Dinosaur"});
}

// A question's picture is a knowledge page of the model it asks about, and the page teaches
// its answer: the right option is said on the page (its title or text), or is the model's name
// for a "what is this" question. A picture that does not fit sends a child the wrong way.
TEST(Catalog, EveryQuizPictureIsThePageThatTeachesTheAnswer) {
    for (const auto& c : Courses()) {
        for (const auto& q : c.questions) {
            const auto us = q.picture.find('_');
            ASSERT_NE(std::string::npos, us) << q.picture;
            const std::string modelId = q.picture.substr(0, us);
            const size_t page = std::stoul(q.picture.substr(us + 1));
            const ModelEntry* model = nullptr;
            for (const auto& m : c.models)
                if (m.id == modelId) model = &m;
            ASSERT_TRUE(model != nullptr && page >= 1 && page <= model->knowledge.size())
                << c.name << " q" << q.id << " picture " << q.picture;
            const KnowledgePoint& point = model->knowledge[page - 1];
            const std::string answer = q.options[static_cast<size_t>(q.right[0] - 'A')];
            const bool taught = point.title.find(answer) != std::string::npos ||
                                point.text.find(answer) != std::string::npos ||
                                model->chinese == answer;
            EXPECT_TRUE(taught) << c.name << " q" << q.id << " \"" << q.title << "\" (" << answer
                                << ") shows " << model->chinese << "'s page " << point.title << ": "
                                << point.text;
        }
    }
}

TEST(Catalog, GrowthStagesNameEveryStageOfTheGrowthTable) {
    // The growth panel names stage k with variant v; the insects together must show every name.
    auto name = [](int k, const std::string& v) -> std::string {
        if (k == 1) return "卵";
        if (k == 4) return "成虫";
        static const std::map<std::string, std::string> two = {
            {"1", "稚虫"}, {"2", "幼虫"}, {"3", "若虫"}};
        static const std::map<std::string, std::string> three = {
            {"1", "成虫"}, {"2", "亚成虫"}, {"3", "蛹"}};
        const auto& t = k == 2 ? two : three;
        return t.count(v) ? t.at(v) : "";
    };
    std::set<std::string> names;
    for (const auto& c : Courses()) {
        if (!c.HasFunction("3")) continue;
        for (const auto& m : c.models) {
            ASSERT_EQ(m.stages.size(), m.stageTexts.size()) << m.kind;
            // k counts from 0 but the stage names from 1, hence the k + 1.
            for (size_t k = 0; k < m.stages.size(); ++k) {
                const std::string n = name(static_cast<int>(k) + 1, m.stages[k]);
                EXPECT_FALSE(n.empty()) << m.kind << " stage " << k + 1;
                names.insert(n);
            }
            // Every life cycle starts as an egg and ends as an adult.
            EXPECT_EQ("卵", name(1, m.stages.front()));
            // The size is also the last stage's number: with three stages the last variant must be
            // "1", with four any variant is the adult.
            EXPECT_EQ("成虫", name(static_cast<int>(m.stages.size()), m.stages.back()));
        }
    }
    // Compared as a set, so a name that no insect uses fails just like an unexpected one.
    EXPECT_EQ((std::set<std::string>{"卵", "稚虫", "幼虫", "若虫", "成虫", "亚成虫", "蛹"}), names);
}

TEST(Tables, CourseAndArTablesHaveTheirColumns) {
    const auto courses = Rows(CourseTable());
    // One row per course, so a row lost or split by a stray line break shows up here.
    ASSERT_EQ(Courses().size(), courses.size());
    for (const auto& r : courses) {
        ASSERT_EQ(8u, r.size());
        EXPECT_TRUE(r[6] == "0" || r[6] == "1");
        // Two dots make three version parts, as in "0.1.0".
        EXPECT_EQ(3, std::count(r[7].begin(), r[7].end(), '.') + 1);
    }
    const auto ar = Rows(ArTable());
    ASSERT_EQ(ArEntries().size(), ar.size());
    for (const auto& r : ar) ASSERT_EQ(6u, r.size());
    // Magic painting is the AR entry with id "1".
    EXPECT_EQ("1", ar[0][0]);
}

// The tone-marked vowels back to their letters ("ü" to "v", as the table writes it).
std::string Unmarked(const std::string& s) {
    static const std::vector<std::pair<std::string, std::string>> marks = {
        {"ā", "a"}, {"á", "a"}, {"ǎ", "a"}, {"à", "a"}, {"ō", "o"}, {"ó", "o"}, {"ǒ", "o"},
        {"ò", "o"}, {"ē", "e"}, {"é", "e"}, {"ě", "e"}, {"è", "e"}, {"ī", "i"}, {"í", "i"},
        {"ǐ", "i"}, {"ì", "i"}, {"ū", "u"}, {"ú", "u"}, {"ǔ", "u"}, {"ù", "u"}, {"ǖ", "v"},
        {"ǘ", "v"}, {"ǚ", "v"}, {"ǜ", "v"}, {"ü", "v"}};
    // Works on UTF-8 bytes: a marked vowel takes several bytes and is replaced by one ASCII
    // letter. The search can resume at the same place because that letter never matches a mark.
    std::string out = s;
    for (const auto& [from, to] : marks)
        for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at))
            out.replace(at, from.size(), to);
    return out;
}

TEST(Tables, EveryModelNameConvertsWithTheBuiltInPinyinTable) {
    std::ifstream f(std::string(ORVELLA_SOURCE_DIR) + "/resources/config/SpellData.txt",
                    std::ios::binary);
    ASSERT_TRUE(f) << "the built-in pinyin table is missing";
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    PinyinTable table;
    table.Load(text);
    // Guards against a file that opens but yields hardly any entries.
    ASSERT_GT(table.Count(), 40u);
    for (const auto& c : Courses())
        for (const auto& m : c.models) {
            // A syllable whose initial or final the table lacks loses letters when converted.
            std::string expected;
            // Builds the toneless spelling from the catalog's own notation: "xiong2|mao1" becomes
            // "xiong mao".
            for (char ch : m.pinyin) {
                if (ch == '|')
                    expected += ' ';
                else if (!std::isdigit(static_cast<unsigned char>(ch)))
                    expected += ch;
            }
            const std::string toned = table.GetChineseSpellString(m.pinyin);
            // Taking the marks off the converted text must give that spelling back, so a lost
            // letter shows as a difference.
            EXPECT_EQ(expected, Unmarked(toned)) << m.chinese << " " << m.pinyin << " -> " << toned;
            // Text without marks passes through Unmarked unchanged, so a difference proves that at
            // least one was placed.
            EXPECT_NE(toned, Unmarked(toned)) << m.chinese << ": no tone mark at all";
        }
}

}  // namespace
}  // namespace orvella
