// The model screen's UI drawn by the GL backend on the offscreen driver, in the layouts that move
// its parts: the remote's (name panel, key tip) and the watch's knowledge pages (square pictures
// without text, their buttons inside the page). The pictures are left in the build's artifacts
// folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/type_precision.hpp>
#include <glm/vec3.hpp>

#include "ModelShellFixture.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "src/app/AppComponents.h"
#include "src/app/GameManager.h"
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
    void Save(const engine::TexturePtr& picture, const char* name) {
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(SaveArtifact(picture, name));
    }
    OffscreenUi gl;
};

TEST_F(ModelScreenshotTest, TheRemoteLayout) {
    GameManager::Instance().RemoteControl = true;
    ASSERT_NE(Open("1"), nullptr);
    harness.StepSeconds(0.6);
    Save(gl.Render(harness.GetScene(), W, H), "model-screen-remote.png");
}

TEST_F(ModelScreenshotTest, KnowledgePagesOnAWatch) {
    GameManager::Instance().WatchMode = true;
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    Press("ModelPanel/RightPanel/functionBts/buttons/know_bt");
    harness.StepSeconds(0.6);
    engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
    Save(picture, "knowledge-page-watch.png");
}

}  // namespace
}  // namespace orvella::testing
