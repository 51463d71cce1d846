// The privacy consent's and the parents' gate's wrapped texts from their real templates: long
// Chinese texts whose plain layout starts a line with punctuation are fitted, and only line
// feeds are added.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "engine/ui/Utf8.h"
#include "src/app/GameManager.h"
#include "src/app/TextFit.h"
#include "src/app/WindowManager.h"
#include "src/settings/ParentsPanel.h"
#include "src/settings/PrivacyPanel.h"

namespace orvella {
namespace {

class SettingsTextFitTest : public testing::ShellFixture {
protected:
    TextFit* FitAt(const std::string& path) {
        engine::SceneObject* o = Find(path);
        return o != nullptr ? o->GetComponent<TextFit>() : nullptr;
    }
    // Frames as the app draws them: the text builds its mesh every frame, which runs a pass.
    void Settle(TextFit& t) {
        for (int i = 0; i < 90; ++i) {
            t.Mesh();
            harness.Step();
        }
    }
    static bool LeadingPunctuation(TextFit& t) {
        t.Mesh();
        const std::u32string codes = engine::Utf8ToU32(t.GetText());
        const auto& lines = t.Lines();
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto s = static_cast<std::size_t>(lines[i].startCharIdx);
            if (s < codes.size() && TextFit::IsPunctuation(codes[s])) return true;
        }
        return false;
    }
    // Sets `text` behind 0 … 11 leading characters, so that some layouts put a mark at a break;
    // each of those must be fitted. Returns how many needed it.
    int FitShifted(TextFit& t, const std::string& text) {
        int fitted = 0;
        std::string lead;
        for (int shift = 0; shift < 12; ++shift, lead += "请") {
            const std::string shown = lead + text;
            t.SetText(shown);
            if (!LeadingPunctuation(t)) continue;
            ++fitted;
            Settle(t);
            EXPECT_FALSE(LeadingPunctuation(t)) << t.GetText();
            std::string plain = t.GetText();
            std::erase(plain, '\n');
            EXPECT_EQ(plain, shown);
        }
        return fitted;
    }
};

TEST_F(SettingsTextFitTest, TheConsentFitsItsOwnTextAndLongerOnes) {
    WindowManager::Instance().Show<PrivacyPanel>([](PrivacyPanel* p) { p->Init([](bool) {}); });
    harness.Step(2);
    TextFit* body = FitAt("PrivacyPanel/bg/Text");
    ASSERT_NE(body, nullptr) << "the consent's text is not a TextFit";
    const std::string own = body->GetText();
    ASSERT_FALSE(own.empty());
    Settle(*body);
    EXPECT_FALSE(LeadingPunctuation(*body)) << body->GetText();
    int fitted = 0;
    for (const std::string& text :
         {own, own + "如有疑问，请联系我们：我们会在十五个工作日内答复，谢谢！",
          std::string("“为了孩子的安全，”我们说，“请家长先读一读。”好吗？是的。")}) {
        fitted += FitShifted(*body, text);
    }
    EXPECT_GT(fitted, 0) << "no layout put a mark at a break: the case proves nothing";
}

TEST_F(SettingsTextFitTest, TheGatesRestTipAndHintAreFitted) {
    WindowManager::Instance().Show<ParentsPanel>(
        [](ParentsPanel* p) { p->SetRestTip(GameManager::REST_TIP); });
    harness.Step(2);
    TextFit* tip = FitAt("ParentsPanel/window/Text");
    TextFit* hint = FitAt("ParentsPanel/window/hint");
    ASSERT_NE(tip, nullptr) << "the rest tip is not a TextFit";
    ASSERT_NE(hint, nullptr) << "the hint is not a TextFit";
    EXPECT_EQ(tip->GetText(), GameManager::REST_TIP);
    int fitted = 0;
    for (const std::string& text :
         {std::string(GameManager::REST_TIP),
          std::string("小朋友，你已经看了二十分钟啦！让眼睛休息一下吧，看看远处的绿树，"
                      "再做一做眼保健操。休息好了，我们再一起探索，好吗？")}) {
        fitted += FitShifted(*tip, text);
    }
    fitted += FitShifted(*hint, "请家长按顺序点击下面的数字，答对了才能进入设置。");
    EXPECT_GT(fitted, 0) << "no layout put a mark at a break: the case proves nothing";
}

}  // namespace
}  // namespace orvella
