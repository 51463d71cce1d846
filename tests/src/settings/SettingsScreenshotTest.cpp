// The parents' gate and the privacy consent from their real templates, laid out by the canvas,
// drawn by the GL backend on SDL's offscreen driver, saved for people to look at
// (artifacts/parents-gate-two-digits.png with the rest tip, artifacts/privacy-consent.png in the
// build folder) and compared with their references.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/testing/ReferenceImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/settings/ParentsPanel.h"
#include "src/settings/PrivacyPanel.h"
#include "tests/src/app/OffscreenUi.h"

namespace orvella::testing {
namespace {

using engine::Rgba8;

class SettingsScreenshotTest : public ShellFixture {
protected:
    static constexpr int W = 1280;
    static constexpr int H = 720;

    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL context on the offscreen driver";
        ShellFixture::SetUp();
    }

    engine::TexturePtr Shoot(const std::string& name,
                             const engine::ImageTolerance& tolerance = {}) {
        harness.Step(2);  // layout
        engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
        EXPECT_NE(picture, nullptr);
        if (picture) {
            EXPECT_TRUE(SaveArtifact(picture, name + ".png"));
            EXPECT_TRUE(engine::MatchesReference(*picture, name, tolerance));
        }
        return picture;
    }
    // The object's rect on the screen in picture pixels (from the top-left), `margin` wider on
    // every side.
    engine::PixelRect PictureRectOf(const std::string& path, int margin) {
        auto* rt = engine::AsRectTransform(Find(path)->GetTransform());
        const engine::UiRect r = rt->WorldRect();
        return {static_cast<int>(r.x) - margin, H - static_cast<int>(r.y + r.height) - margin,
                static_cast<int>(r.width) + 2 * margin, static_cast<int>(r.height) + 2 * margin};
    }
    template <typename F>
    int Count(const engine::Texture& p, int x0, int y0, int x1, int y1, F test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += test(engine::GetPixel(p, x, y)) ? 1 : 0;
            }
        }
        return n;
    }

    OffscreenUi gl;
};

auto cream = [](Rgba8 c) { return c.r > 240 && c.g > 235 && c.b > 210; };
auto red = [](Rgba8 c) { return c.r > 180 && c.g < 80 && c.b < 80; };
auto brown = [](Rgba8 c) { return c.r < 140 && c.g < 110 && c.b < 90; };
auto blue = [](Rgba8 c) { return c.b > 200 && c.r < 120; };

TEST_F(SettingsScreenshotTest, ParentsGateWithTwoDigitsAnswered) {
    int passed = 0;
    ParentsPanel* panel = WindowManager::Instance().Show<ParentsPanel>([&](ParentsPanel* p) {
        p->SetParentsCallback([&] { ++passed; });
        p->SetRestTip(GameManager::REST_TIP);
    });
    ASSERT_NE(panel, nullptr);
    const auto asked = panel->AskedIndices();
    // The template's grid buttons stand for the digits 1 to 9 in child order.
    Press("ParentsPanel/window/input/num" + std::to_string(asked[0] + 1));
    Press("ParentsPanel/window/input/num" + std::to_string(asked[1] + 1));
    EXPECT_EQ(Find("ParentsPanel/window/show/Text")->GetComponent<engine::Text>()->GetText(),
              "<color=#DB0505>" + ParentsPanel::Numerals()[asked[0]] + " " +
                  ParentsPanel::Numerals()[asked[1]] + "</color> " +
                  ParentsPanel::Numerals()[asked[2]]);
    // The numerals are asked at random: their line is left out of the comparison with the
    // reference (its text is checked above, its colours below).
    engine::ImageTolerance tolerance;
    tolerance.ignored = {PictureRectOf("ParentsPanel/window/show/Text", 8)};
    engine::TexturePtr picture = Shoot("parents-gate-two-digits", tolerance);
    ASSERT_NE(picture, nullptr);

    // The cream panel, the question with red and brown glyphs, nine blue digit buttons below.
    EXPECT_TRUE(cream(engine::GetPixel(*picture, 300, 400)));
    EXPECT_GT(Count(*picture, 380, 240, 900, 320, red), 150);
    EXPECT_GT(Count(*picture, 380, 240, 900, 320, brown), 50);
    EXPECT_GT(Count(*picture, 400, 330, 880, 700, blue), 60000);
    // The rest tip in the upper part of the panel; no back button in the corner.
    EXPECT_GT(Count(*picture, 260, 130, 1020, 200, brown), 500);
    EXPECT_EQ(Count(*picture, 30, 30, 150, 150, blue), 0);
    EXPECT_EQ(passed, 0);

    Press("ParentsPanel/window/input/num" + std::to_string(asked[2] + 1));
    harness.StepSeconds(0.6);
    EXPECT_EQ(passed, 1);
}

TEST_F(SettingsScreenshotTest, PrivacyConsent) {
    std::optional<bool> answer;
    PrivacyPanel* panel = WindowManager::Instance().Show<PrivacyPanel>(
        [&](PrivacyPanel* p) { p->Init([&](bool agreed) { answer = agreed; }); });
    ASSERT_NE(panel, nullptr);
    engine::TexturePtr picture = Shoot("privacy-consent");
    ASSERT_NE(picture, nullptr);

    auto orange = [](Rgba8 c) { return c.r > 200 && c.g > 110 && c.g < 190 && c.b < 80; };
    auto teal = [](Rgba8 c) { return c.g > 150 && c.b > 130 && c.r < 120; };
    EXPECT_TRUE(cream(engine::GetPixel(*picture, 640, 300)));
    EXPECT_GT(Count(*picture, 220, 200, 1060, 420, brown), 2000);   // the text
    EXPECT_GT(Count(*picture, 300, 430, 980, 500, teal), 300);      // the two links
    EXPECT_GT(Count(*picture, 660, 520, 960, 640, orange), 15000);  // "同意"
    EXPECT_GT(Count(*picture, 320, 520, 620, 640, blue), 15000);    // "不同意"

    Press("PrivacyPanel/bg/normal/sure");
    EXPECT_EQ(answer, true);
}

}  // namespace
}  // namespace orvella::testing
