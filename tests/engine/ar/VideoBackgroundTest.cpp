// The session's picture as the user sees it: the camera frame behind the 3D scene and content on
// the found card. Drawn with the GL renderer on the offscreen driver and saved for people to look
// at (artifacts/ar/session-axes.png): three coloured bars, the card's axes, stand on the card.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/ArSession.h"
#include "engine/ar/VideoBackground.h"
#include "engine/ar/desktop/VirtualCamera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/GlWindow.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GlRenderer.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine::ar {
namespace {

// A bar from the origin along `axis`, `length` long, in `colour` (unlit).
void AddBar(SceneObject& parent, Scene& scene, const glm::vec3& axis, float length,
            glm::vec4 colour) {
    SceneObject* bar = scene.CreateObject("bar", &parent);
    auto material = std::make_shared<Material>();
    material->SetShader(std::string(SHADER_UNLIT));
    material->SetColor(colour);
    bar->AddComponent<MeshRenderer>(Mesh::CreateCube())->SetSharedMaterial(material);
    const float thick = 0.06f;
    bar->GetTransform().SetLocalScale(glm::vec3(thick) + axis * (length - thick));
    bar->GetTransform().SetLocalPosition(axis * (0.5f * length));
}

TEST(VideoBackgroundTest, TheFrameIsBehindTheSceneAndContentStandsOnTheCard) {
    HeadlessHarness harness;
    Scene& scene = harness.GetScene();
    SceneObject* eye = harness.CreateObject("ArCamera");
    Camera* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {1.0f, 0.0f, 1.0f, 1.0f};  // magenta shows wherever the video is not
    camera->targetTexture = std::make_shared<RenderTexture>(640, 480);
    auto* session = harness.CreateWith<ArSession>("ArSession");
    session->SetArCamera(camera);
    session->SetVideoBackground(true);

    const VirtualCard card = testing::TableCard(0);
    auto source = std::make_unique<VirtualCamera>(testing::TableOptions({card}, {}));
    const VirtualShot shot = ShotOfCard(card, 3.0f, 30.0f, 0.0, 15.0f);
    source->SetCameraPose(shot.position, shot.lookAt);
    VirtualCamera* film = source.get();
    session->SetCameraSource(std::move(source));
    const auto& demo = testing::DemoCards()[0];
    ImageTargetNode* node = session->CreateTargetNode({demo.name, "", demo.width, demo.height}, "");
    node->picture = demo.rgb;
    session->LoadTarget(*node);
    ASSERT_TRUE(session->OpenCamera(0));
    ASSERT_TRUE(harness.RunUntilDone([&] { return node->IsFound(); }, 60.0));
    harness.Step(3);
    AddBar(node->GetSceneObject(), scene, {1, 0, 0}, 0.8f, {1, 0, 0, 1});
    AddBar(node->GetSceneObject(), scene, {0, 1, 0}, 0.8f, {0, 1, 0, 1});
    AddBar(node->GetSceneObject(), scene, {0, 0, 1}, 0.8f, {0, 0, 1, 1});

    // Drawn with a context of the test's own; the virtual camera keeps its own.
    UseOffscreenVideo(true);
    WindowDesc desc;
    desc.width = 64;
    desc.height = 64;
    desc.vsync = false;
    auto window = GlWindow::Create(desc);
    ASSERT_NE(window, nullptr);
    window->MakeCurrent();
    auto renderer = GlRenderer::Create(&GlWindow::GetProcAddress);
    ASSERT_NE(renderer, nullptr);
    LoadBuiltinShaders(*renderer);
    {
        SceneRenderer scenes(*renderer);
        camera->targetTexture->RequestReadBack();
        renderer->BeginFrame(64, 64);
        scenes.Render(scene);
        renderer->EndFrame();
    }
    const Texture& picture = camera->targetTexture->ReadBackPixels();
    ASSERT_EQ(picture.Width(), 640);
    const cv::Mat rgba(480, 640, CV_8UC4, const_cast<std::uint8_t*>(picture.Pixels().data()));
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    cv::imwrite(testing::ArtifactPath("session-axes.png"), bgr);

    // No magenta anywhere: the video fills the view.
    cv::Mat magenta;
    cv::inRange(bgr, cv::Scalar(200, 0, 200), cv::Scalar(255, 60, 255), magenta);
    EXPECT_EQ(cv::countNonZero(magenta), 0);
    // The video shows the frame the poses belong to: where the card is in the virtual camera's
    // frame, the drawn picture shows the card (compared away from the bars).
    const VirtualCardTruth& truth = film->Truth()[0];
    const cv::Point2f nearCorner = truth.corners[3] * 0.8f + truth.corners[1] * 0.2f;
    const cv::Vec3b seen = bgr.at<cv::Vec3b>(cvRound(nearCorner.y), cvRound(nearCorner.x));
    EXPECT_GT(seen[1] + seen[2], 250) << "the card's yellow, not the table";
    // The red bar runs from the card's centre towards its right edge.
    const glm::vec3 tip = node->GetTransform().TransformPoint({0.6f, 0.0f, 0.0f});
    const glm::vec3 s = camera->WorldToScreenPoint(tip);
    const cv::Vec3b bar = bgr.at<cv::Vec3b>(479 - static_cast<int>(s.y), static_cast<int>(s.x));
    EXPECT_GT(bar[2], 200);
    EXPECT_LT(bar[1], 60);
}

}  // namespace
}  // namespace engine::ar
