// The model screen's UI drawn by the GL backend on the offscreen driver, in the layouts that move
// its parts: the remote's (name panel, key tip) and the watch's knowledge pages (square pictures
// without text, their buttons inside the page). The pictures are left in the build's artifacts
// folder for a person to look at, probed for their parts and compared with their references. The
// narration and the knowledge pages come from bundles read on the loader's workers: each screen
// is drawn once they are in and its animations have settled.
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/type_precision.hpp>
#include <glm/vec3.hpp>

#include "ModelShellFixture.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/testing/ReferenceImage.h"
#include "src/app/AppComponents.h"
#include "src/app/GameManager.h"
#include "src/content/ResourceManager.h"
#include "src/model/KnowPointPanel.h"
#include "src/model/ModelPanel.h"
#include "tests/src/app/OffscreenUi.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella::testing {
namespace {

constexpr int W = 1280;
constexpr int H = 720;

class ModelScreenshotTest : public ModelShellFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL context on the offscreen driver";
        RegisterAppComponentsOnce();
        ModelShellFixture::SetUp();
        // Model 1's knowledge pictures: squares of three colours.
        const glm::u8vec3 colours[] = {{230, 120, 60}, {90, 170, 90}, {80, 120, 210}};
        BundleWriter w("course/animal/atlas/knowpoint/1");
        for (int i = 0; i < 3; ++i) {
            engine::Texture picture(64, 64);
            auto pixels = picture.MutablePixels();
            for (std::size_t b = 0; b < pixels.size(); b += 4) {
                pixels[b] = colours[i].r;
                pixels[b + 1] = colours[i].g;
                pixels[b + 2] = colours[i].b;
                pixels[b + 3] = 255;
            }
            ASSERT_TRUE(w.AddAsset(std::to_string(i + 1), engine::AssetKind::Texture,
                                   engine::EncodePng(picture), ".png", nullptr));
        }
        std::string err;
        ASSERT_TRUE(w.WriteFile(root + "course/animal/atlas/knowpoint/1.assetbundle", &err)) << err;
    }
    void TearDown() override {
        GameManager& game = GameManager::Instance();
        game.WatchMode = false;
        game.RemoteControl = false;
        ModelShellFixture::TearDown();
    }
    void Save(const engine::TexturePtr& picture, const std::string& name) {
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(SaveArtifact(picture, name + ".png"));
        EXPECT_TRUE(engine::MatchesReference(*picture, name));
    }
    // Pixels in [x0, x1) × [y0, y1) (from the top-left corner) that pass `test`.
    template <typename F>
    static int Count(const engine::Texture& p, int x0, int y0, int x1, int y1, F test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += test(engine::GetPixel(p, x, y)) ? 1 : 0;
        }
        return n;
    }
    // The model screen of model "1" with its narration begun (the intro button shows it) and,
    // with `knowledgeIn`, its knowledge pictures and clips in.
    ModelPanel* OpenSettled(bool knowledgeIn) {
        ModelPanel* p = Open("1");
        if (p == nullptr) return nullptr;
        ResourceManager& resources = ResourceManager::Instance();
        EXPECT_TRUE(harness.RunUntilDone([&] {
            return p->IsPlayingIntro() &&
                   (!knowledgeIn || (resources.IsOpen("course/animal/atlas/knowpoint/1") &&
                                     resources.IsOpen("course/animal/sounds/knowpoint/1")));
        })) << harness.Log().Text();
        harness.Step();
        return p;
    }
    OffscreenUi gl;
};

using engine::Rgba8;
bool White(Rgba8 c) { return c.r > 230 && c.g > 230 && c.b > 230; }
bool Orange(Rgba8 c) { return c.r > 220 && c.g > 130 && c.g < 190 && c.b < 80; }
bool Dark(Rgba8 c) { return c.r < 100 && c.g < 100 && c.b < 120; }
bool Cream(Rgba8 c) { return c.r > 245 && c.g > 240 && c.b > 220 && c.b < 240; }

TEST_F(ModelScreenshotTest, TheRemoteLayout) {
    GameManager::Instance().RemoteControl = true;
    ASSERT_NE(OpenSettled(false), nullptr);
    harness.StepSeconds(0.6);  // the focus grows the first button
    engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
    Save(picture, "model-screen-remote");
    ASSERT_NE(picture, nullptr);
    const engine::Texture& p = *picture;
    // The name panel in the top-left corner where the back button would be, the name in white.
    EXPECT_GT(Count(p, 60, 70, 200, 130, White), 300);
    EXPECT_EQ(Count(p, 0, 0, 36, 160, Orange), 0) << "a back button";
    // The key tip: a dark band along the bottom with light glyphs.
    EXPECT_GT(Count(p, 300, 660, 960, 705, Dark), 15000);
    EXPECT_GT(Count(p, 420, 665, 860, 700, White), 500);
    // The next-model button in orange with its label, right of the tip.
    EXPECT_GT(Count(p, 960, 590, 1100, 690, Orange), 8000);
    // The column on the right: four round buttons, the focused first one drawn larger.
    const int yellow =
        Count(p, 1180, 190, 1275, 275, [](Rgba8 c) { return c.r > 220 && c.g > 160 && c.b < 60; });
    const int green = Count(p, 1180, 445, 1275, 530, [](Rgba8 c) {
        return c.g > 170 && c.r > 120 && c.r < 190 && c.b < 120;
    });
    EXPECT_GT(yellow, 3000);
    EXPECT_GT(green, 2000);
    EXPECT_GT(yellow, green) << "the focused button is not enlarged";
}

TEST_F(ModelScreenshotTest, KnowledgePagesOnAWatch) {
    GameManager::Instance().WatchMode = true;
    ModelPanel* panel = OpenSettled(true);
    ASSERT_NE(panel, nullptr);
    Press("ModelPanel/RightPanel/functionBts/buttons/know_bt");
    harness.StepSeconds(0.6);
    ASSERT_TRUE(panel->IsFunctionOpen("know"));
    engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
    Save(picture, "knowledge-page-watch");
    ASSERT_NE(picture, nullptr);
    const engine::Texture& p = *picture;
    // The page: a cream square in the middle over the dimmed screen, page 1's orange picture in
    // it, 520 wide, and no text under the picture.
    EXPECT_TRUE(Cream(engine::GetPixel(p, 640, 150)));
    EXPECT_TRUE(Cream(engine::GetPixel(p, 380, 600)));
    EXPECT_FALSE(Cream(engine::GetPixel(p, 340, 360)));
    EXPECT_FALSE(Cream(engine::GetPixel(p, 940, 360)));
    const auto picturePixel = [](Rgba8 c) {
        return std::abs(c.r - 230) < 12 && std::abs(c.g - 120) < 12 && std::abs(c.b - 60) < 12;
    };
    EXPECT_GT(Count(p, 380, 240, 900, 480, picturePixel), 500 * 230);
    EXPECT_EQ(Count(p, 360, 240, 378, 480, picturePixel), 0);
    EXPECT_EQ(Count(p, 380, 500, 760, 630, [](Rgba8 c) { return c.r < 140 && c.g < 110; }), 0);
    // Three dots under the page, the first one lit.
    EXPECT_GT(Count(p, 420, 665, 450, 695, Orange), 100);
    EXPECT_EQ(Count(p, 625, 665, 655, 695, Orange), 0);
}

}  // namespace
}  // namespace orvella::testing
