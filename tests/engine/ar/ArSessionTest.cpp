// The session in a headless engine: a target list read from disk becomes nodes under "Targets"
// that load, are found and move with their card, and are lost when it goes; the centre modes;
// a camera that ends is reported once and nothing hangs.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/ArSession.h"
#include "engine/ar/PlanarPose.h"
#include "engine/ar/RecordedCameraSource.h"
#include "engine/ar/desktop/VirtualCamera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine::ar {
namespace {

namespace fs = std::filesystem;

class ArSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = fs::temp_directory_path() / ("orvella-ar-session-" + std::to_string(::getpid()));
        fs::create_directories(_folder);
        // The list and pictures of two demo cards, as an AR package lays them down.
        std::ofstream(_folder / "targets.json")
            << R"({"images": [
            {"name": ")"
            << testing::DemoCards()[0].name << R"(", "image": "card_a.png", "size": [2.5, 1.66]},
            {"name": ")"
            << testing::DemoCards()[1].name << R"(", "image": "card_b.png", "size": [2.5, 1.66]},
            {"name": "broken", "image": "../outside.png", "size": [1, 1]}]})";
        for (int i = 0; i < 2; ++i) {
            cv::Mat bgr;
            cv::cvtColor(testing::DemoCards()[i].rgb, bgr, cv::COLOR_RGB2BGR);
            cv::imwrite((_folder / (i == 0 ? "card_a.png" : "card_b.png")).string(), bgr);
        }
        SceneObject* eye = harness.CreateObject("ArCamera");
        camera = eye->AddComponent<Camera>();
        session = harness.CreateWith<ArSession>("ArSession");
        session->SetArCamera(camera);
    }
    void TearDown() override { fs::remove_all(_folder); }

    // The virtual camera above card 0, standing still until the test moves the card.
    VirtualCamera* FilmCardZero() {
        const VirtualCard card = testing::TableCard(0);
        VirtualCameraOptions options = testing::TableOptions({card}, {});
        auto source = std::make_unique<VirtualCamera>(options);
        const VirtualShot shot = ShotOfCard(card, 3.0f, 30.0f);
        source->SetCameraPose(shot.position, shot.lookAt);
        VirtualCamera* raw = source.get();
        session->SetCameraSource(std::move(source));
        return raw;
    }

    std::string ListPath() const { return (_folder / "targets.json").string(); }

    HeadlessHarness harness;
    Camera* camera = nullptr;
    ArSession* session = nullptr;

private:
    fs::path _folder;
};

TEST_F(ArSessionTest, NodesLoadAreFoundMoveWithTheirCardAndAreLost) {
    VirtualCamera* film = FilmCardZero();
    std::vector<std::string> events;
    const std::vector<ImageTargetNode*> nodes = session->CreateTargets(ListPath());
    ASSERT_EQ(nodes.size(), 2u);  // the entry leaving its folder is refused
    for (ImageTargetNode* node : nodes) {
        EXPECT_EQ(node->GetSceneObject().GetTransform().Parent(),
                  &session->TargetsRoot().GetTransform());
        node->onLoaded = [&](ImageTargetNode& n, bool ok) {
            events.push_back("loaded " + n.targetName + (ok ? "" : " failed"));
        };
        node->onFound = [&](ImageTargetNode& n) { events.push_back("found " + n.targetName); };
        node->onLost = [&](ImageTargetNode& n) { events.push_back("lost " + n.targetName); };
        node->onUnloaded = [&](ImageTargetNode& n, bool ok) {
            events.push_back("unloaded " + n.targetName + (ok ? "" : " failed"));
        };
    }
    ASSERT_TRUE(session->OpenCamera(0));
    ImageTargetNode& seen = *nodes[0];
    ASSERT_TRUE(harness.RunUntilDone([&] { return seen.IsFound(); }, 60.0)) << "never found";
    EXPECT_TRUE(nodes[0]->IsLoaded() && nodes[1]->IsLoaded());
    EXPECT_FALSE(nodes[1]->IsFound());
    EXPECT_TRUE(seen.GetSceneObject().ActiveSelf());
    EXPECT_FALSE(nodes[1]->GetSceneObject().ActiveSelf());

    // Camera mode: the node sits where the card is in front of the AR camera, which stays put.
    harness.Step(3);
    const VirtualCardTruth& truth = film->Truth()[0];
    const glm::vec3 expected =
        camera->GetTransform().TransformPoint(glm::vec3(truth.cameraFromCard[3]));
    const glm::vec3 actual = seen.GetTransform().Position();
    EXPECT_LT(glm::length(actual - expected),
              0.05f * glm::length(glm::vec3(truth.cameraFromCard[3])));
    EXPECT_LT(RotationAngleDegrees(seen.CameraFromTarget(), truth.cameraFromCard), 3.0f);
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(0.0f));

    film->SetCardPlacement(0, {9.0f, 0.0f}, 0.0f);
    ASSERT_TRUE(harness.RunUntilDone([&] { return !seen.IsFound(); }, 60.0)) << "never lost";
    EXPECT_FALSE(seen.GetSceneObject().ActiveSelf());

    session->UnloadTargets();
    ASSERT_TRUE(harness.RunUntilDone([&] { return events.size() >= 6; }, 30.0));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "loaded " + nodes[0]->targetName, "loaded " + nodes[1]->targetName,
                          "found " + nodes[0]->targetName, "lost " + nodes[0]->targetName,
                          "unloaded " + nodes[0]->targetName, "unloaded " + nodes[1]->targetName}))
        << "events: " << events.size();
}

TEST_F(ArSessionTest, FirstTargetModeKeepsTheCardStillAndMovesTheCamera) {
    VirtualCamera* film = FilmCardZero();
    session->centerMode = CenterMode::FirstTarget;
    SceneObject& root = session->TargetsRoot();
    root.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    const std::vector<ImageTargetNode*> nodes = session->CreateTargets(ListPath());
    ASSERT_TRUE(session->OpenCamera(0));
    ASSERT_TRUE(harness.RunUntilDone([&] { return nodes[0]->IsFound(); }, 60.0));
    harness.Step(3);
    const glm::vec3 card = nodes[0]->GetTransform().Position();
    EXPECT_EQ(card, glm::vec3(1.0f, 2.0f, 3.0f));
    // Seen from the moved camera, the card is where the virtual camera saw it.
    const glm::vec3 inCamera = camera->GetTransform().InverseTransformPoint(card);
    const glm::vec3 truth = glm::vec3(film->Truth()[0].cameraFromCard[3]);
    EXPECT_LT(glm::length(inCamera - truth), 0.05f * glm::length(truth));
}

TEST_F(ArSessionTest, ACameraThatEndsIsReportedOnceAndClosed) {
    // One picture, then nothing: a camera that stops delivering.
    const std::string pictures =
        (fs::temp_directory_path() / ("orvella-ar-end-" + std::to_string(::getpid()))).string();
    fs::create_directories(pictures);
    cv::imwrite(pictures + "/a.png", cv::Mat(48, 64, CV_8UC3, cv::Scalar(90, 90, 90)));
    session->SetCameraSource(std::make_unique<RecordedCameraSource>(pictures));
    std::vector<std::string> problems;
    int opened = 0;
    session->onCameraProblem = [&](const std::string& p) { problems.push_back(p); };
    session->onCameraOpened = [&](const CameraDeviceInfo&) { ++opened; };
    ASSERT_TRUE(session->OpenCamera(0));
    EXPECT_EQ(opened, 1);
    harness.Step(10);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_FALSE(session->IsCameraOpen());
    // No source at all, and switching with none: reported, never a crash.
    EXPECT_FALSE(session->OpenCamera(3));
    fs::remove_all(pictures);
}

}  // namespace
}  // namespace engine::ar
