// TextFit: no line of a wrapped Chinese text starts with punctuation — the break position for
// a table of laid-out lines, the punctuation classes, and real layouts corrected over passes,
// left alone when nothing needs fixing, and a template's TextFit with the fields of Text.
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Template.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"
#include "src/app/AppComponents.h"
#include "src/app/TextFit.h"

namespace orvella {
namespace {

std::vector<engine::UILineInfo> LinesAt(std::initializer_list<int> starts) {
    std::vector<engine::UILineInfo> lines;
    for (int s : starts) lines.push_back(engine::UILineInfo{s, 0, 0, 0});
    return lines;
}

TEST(TextFitBreak, TheLineFeedGoesBeforeThePunctuationsPartner) {
    struct Case {
        const char* text;
        std::initializer_list<int> starts;
        int line, position;
    };
    // Lines given by their first character's index.
    const Case cases[] = {
        {"熊猫爱吃竹子，也爱睡觉", {0, 6}, 1, 5},   // "，" starts line 2: "子" goes along
        {"它说：“你好。”然后走了", {0, 7}, 1, 5},   // "”" after "。": two back
        {"熊猫爱吃竹子也爱睡觉", {0, 5}, -1, -1},   // nothing to fix
        {"一二三，四五六。七八", {0, 3, 7}, 1, 2},  // the first such line wins
        {"一二三四五六。七八", {0, 3, 6}, 2, 5},
        {"一二三，", {0, 3, 9}, 1, 2},  // a line past the end is skipped
        {"，一二三", {0}, -1, -1},      // the first line may start with it
        {"abc, def", {0, 3}, 1, 2},
        {"价格$5", {0, 2}, -1, -1},  // a symbol is not punctuation
    };
    for (const Case& c : cases) {
        const std::u32string text = engine::Utf8ToU32(c.text);
        const TextFit::Break b = TextFit::FindBreak(text, LinesAt(c.starts));
        EXPECT_EQ(b.line, c.line) << c.text;
        EXPECT_EQ(b.position, c.position) << c.text;
    }
}

TEST(TextFitBreak, PunctuationIsUnicodePunctuationNotSymbols) {
    for (char32_t p : {U'，', U'。', U'！', U'？', U'、', U'；', U'：', U'“', U'”', U'《', U'》',
                       U'（', U'）', U'…',  U'—',  U'.',  U',',  U'!',  U'"', U'(', U'-'}) {
        EXPECT_TRUE(TextFit::IsPunctuation(p)) << static_cast<int>(p);
    }
    for (char32_t n : {U'熊', U'a', U'5', U'$', U'+', U'<', U'|', U'~', U' ', U'\n'}) {
        EXPECT_FALSE(TextFit::IsPunctuation(n)) << static_cast<int>(n);
    }
}

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = engine::uitest::MakeCanvas(h.GetScene(), "canvas");
        h.Step();
    }
    // A text of `width` canvas units holding `text` at 40 units a character.
    TextFit* Make(const std::string& text, float width) {
        engine::SceneObject* o = engine::uitest::MakeRect(
            h.GetScene(), "text", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {width, 400});
        auto* t = o->AddComponent<TextFit>();
        t->fontSize = 40;
        t->SetText(text);
        return t;
    }
    // Frames as the app draws them: every drawn text builds its mesh, which starts a pass.
    void Run(TextFit& t, double seconds) {
        for (double waited = 0; waited < seconds; waited += 1.0 / 60) {
            t.Mesh();
            h.Step();
        }
    }
    // Whether any line after the first starts with punctuation.
    static bool LeadingPunctuation(TextFit& t) {
        const std::u32string codes = engine::Utf8ToU32(t.GetText());
        const auto& lines = t.Lines();
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto s = static_cast<std::size_t>(lines[i].startCharIdx);
            if (s < codes.size() && TextFit::IsPunctuation(codes[s])) return true;
        }
        return false;
    }
    engine::HeadlessHarness h;
    engine::SceneObject* canvas = nullptr;
};

TEST_F(TextFitTest, ChineseLinesWithPunctuationAtTheBreakAreCorrectedOverPasses) {
    // Every width at which the plain layout starts a line with a mark gets fitted.
    for (const char* text :
         {"熊猫爱吃竹子，也爱睡觉和爬树。", "大熊猫说：“竹子真好吃。”然后睡着了。",
          "小蚂蚁，小蜜蜂，小蝴蝶，都是昆虫。"}) {
        int fitted = 0;
        for (float width = 90; width <= 500; width += 20) {
            TextFit* t = Make(text, width);
            if (LeadingPunctuation(*t)) {
                ++fitted;
                Run(*t, 0.5);
                EXPECT_FALSE(LeadingPunctuation(*t)) << text << " at " << width << "\n"
                                                     << t->GetText();
                // Only line feeds were added.
                std::string plain = t->GetText();
                std::erase(plain, '\n');
                EXPECT_EQ(plain, text);
            }
            t->GetSceneObject().Destroy();
            h.Step();
        }
        EXPECT_GT(fitted, 0) << text;
    }
}

TEST_F(TextFitTest, ATextThatFitsIsLeftAloneAndANewTextIsFittedAfresh) {
    TextFit* t = Make("熊猫爱吃竹子也爱睡觉", 250);
    Run(*t, 0.3);
    EXPECT_EQ(t->GetText(), "熊猫爱吃竹子也爱睡觉");
    EXPECT_FALSE(t->IsPassRunning());
    t->SetText("熊猫爱吃竹子，也爱睡觉和爬树。");
    Run(*t, 0.5);
    EXPECT_FALSE(LeadingPunctuation(*t)) << t->GetText();
    EXPECT_NE(t->GetText().find('\n'), std::string::npos);
}

TEST_F(TextFitTest, APunctuationRunWiderThanALineIsNotCorrectedTwice) {
    // Three marks in a row that a one-character line cannot keep apart.
    TextFit* t = Make("一。。。二", 45);
    Run(*t, 1.0);
    EXPECT_FALSE(t->IsPassRunning());
    const std::string settled = t->GetText();
    Run(*t, 0.5);
    EXPECT_EQ(t->GetText(), settled);  // no endless correcting
}

TEST_F(TextFitTest, TemplatesMakeItWithTheFieldsOfText) {
    RegisterTextFit(engine::ComponentRegistry::Default());
    auto tpl = engine::Template::Parse(
        R"({"name": "t", "rect": {"sizeDelta": [300, 100]},
            "components": [{"type": "TextFit", "text": "你好", "fontSize": 36,
                            "alignment": "MiddleCenter", "color": "#5A3E2BFF"}]})",
        "test");
    ASSERT_NE(tpl, nullptr);
    engine::SceneObject& o = canvas->AddChild(tpl->Instantiate());
    auto* t = o.GetComponent<TextFit>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetText(), "你好");
    EXPECT_EQ(t->fontSize, 36);
    EXPECT_EQ(t->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FALSE(h.Log().Contains("TEMPLATE:"));
}

}  // namespace
}  // namespace orvella
