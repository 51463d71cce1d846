// The tracking manager on a headless engine with a camera of one or two devices: the target list
// location (debug and normal), one node per target under "Targets", events reaching only the
// last listener and none after the session ended, NextCamera over one and two cameras and the
// toast without any, the centre-mode cycle, and what DestroyAR and ReleaseAR leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "engine/ar/ArSession.h"
#include "engine/ar/CameraSource.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/ar/ARTrackingManager.h"
#include "src/net/Constant.h"

namespace orvella {
namespace {

namespace fs = std::filesystem;

// A camera of `count` devices that delivers no frames (nothing is ever found by the tracker, so
// the tests fire the nodes' events as the session would).
class DeviceCamera final : public engine::ar::CameraSource {
public:
    // The opens pointer may be null, in which case nothing is counted. Otherwise the counter has
    // to outlive the camera's last Open.
    explicit DeviceCamera(int count, int* opens) : _count(count), _opens(opens) {}
    std::string Kind() const override { return "devices"; }
    int DeviceCount() const override { return _count; }
    // A refused index leaves _index and the counter as they were. With a count of 0 no index
    // passes, so the camera can never become open.
    bool Open(int index) override {
        if (index < 0 || index >= _count) return false;
        _index = index;
        if (_opens != nullptr) *_opens += 1;
        return true;
    }
    void Close() override { _index = -1; }
    bool IsOpen() const override { return _index >= 0; }
    engine::ar::CameraDeviceInfo Device() const override { return {_index, "cam", {}}; }
    engine::ar::CameraFrame Grab() override { return {}; }
    bool Ended() const override { return false; }

private:
    int _count;
    int* _opens;
    int _index = -1;
};

class ArTrackingManagerTest : public ::testing::Test {
protected:
    // InitAR("Dino") reads its list from the lower-case folder ar/dino/recdata, so the list and
    // both pictures must be on disk before a test calls Start. The address needs its closing
    // slash, as the target path is joined to it directly.
    void SetUp() override {
        Constant::RES_LOCAL_ADDRESS = harness.DataDir().string() + "/";
        const fs::path folder = harness.DataDir() / "ar" / "dino" / "recdata";
        fs::create_directories(folder);
        std::ofstream(folder / "targets.json") << R"({"images": [
            {"name": "1", "image": "a.png", "size": [2.5, 1.66]},
            {"name": "2", "image": "b.png", "size": [0.2, 0.3]}]})";
        // cv::Mat takes rows first, so the picture is 180 wide and 120 high. Both cards share it.
        cv::Mat noise(120, 180, CV_8UC3);
        cv::randu(noise, 0, 255);
        cv::imwrite((folder / "a.png").string(), noise);
        cv::imwrite((folder / "b.png").string(), noise);
    }
    // The manager is reached through Instance(), not owned by the fixture, so its session is ended
    // here while the harness still exists. The steps let objects marked for removal leave the
    // scene.
    void TearDown() override {
        if (ARTrackingManager::HasInstance()) ARTrackingManager::Instance().DestroyAR();
        harness.Step(2);
    }
    // The camera maker has to be set before InitAR, which starts the session with it. The maker
    // keeps this fixture's address in order to count opens.
    ARTrackingManager& Start(int cameras) {
        ARTrackingManager& m = ARTrackingManager::Instance();
        m.SetCameraMaker([this, cameras](const std::vector<engine::ar::ImageTargetNode*>&) {
            return std::make_unique<DeviceCamera>(cameras, &opens);
        });
        m.InitAR("Dino");
        return m;
    }
    // Needs a running session with a camera source, and gives -1 while the camera is closed.
    int OpenIndex(ARTrackingManager& m) { return m.Session()->GetCameraSource()->Device().index; }

    engine::HeadlessHarness harness;
    int opens = 0;
};

// For "Dino" the normal path uses "dino", while the debug path keeps the capital and lies under
// the streaming assets.
TEST_F(ArTrackingManagerTest, TheTargetListOfAnEntryLiesInItsLowerCaseFolderOrInDebugInItsOwn) {
    EXPECT_EQ(ARTrackingManager::getTargetPath("Dino", false),
              Constant::RES_LOCAL_ADDRESS + "ar/dino/recdata");
    EXPECT_EQ(ARTrackingManager::getTargetPath("Dino", true),
              engine::Application::StreamingAssetsPath() + "/ImageTargets/Dino/recdata");
}

TEST_F(ArTrackingManagerTest, OneNodePerTargetUnderTargetsAndOnlyTheLastListenerHearsEvents) {
    ARTrackingManager& m = Start(1);
    ASSERT_NE(m.Session(), nullptr);
    ASSERT_EQ(m.TargetCount(), 2u);
    engine::ar::ImageTargetNode* card = m.Target("2");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetSceneObject().GetTransform().Parent(), &m.GoTargets()->GetTransform());
    EXPECT_FLOAT_EQ(card->width, 0.2f);
    EXPECT_TRUE(harness.Log().Contains("Total targets count: 2"));
    // The target images are not ready as soon as InitAR returns, so the engine is run until both
    // report loaded.
    EXPECT_TRUE(
        harness.RunUntilDone([&] { return m.IsTargetLoaded("1") && m.IsTargetLoaded("2"); }));

    std::vector<std::string> first, second;
    m.AddARListener(
        [&](const std::string& n, engine::ar::ImageTargetNode&) { first.push_back("found " + n); },
        [&](const std::string& n) { first.push_back("lost " + n); });
    // The second call replaces the first pair of callbacks instead of adding to it, which is why
    // first stays empty below.
    m.AddARListener(
        [&](const std::string& n, engine::ar::ImageTargetNode&) { second.push_back("found " + n); },
        [&](const std::string& n) { second.push_back("lost " + n); });
    card->onFound(*card);
    card->onLost(*card);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"found 2", "lost 2"}));

    // Released: the listeners go, the session and nodes go, "Targets" stays for the next start.
    auto staleFound = card->onFound;
    m.ReleaseAR();
    EXPECT_FALSE(m.HasListener());
    EXPECT_EQ(m.Session(), nullptr);
    EXPECT_EQ(m.TargetCount(), 0u);
    EXPECT_NE(m.GoTargets(), nullptr);
    staleFound(*card);  // an event of the ended session reaches nobody
    EXPECT_EQ(second.size(), 2u);
    // The nodes leave "Targets" only when the engine steps, so the children are counted after a
    // step.
    harness.Step(1);
    EXPECT_EQ(m.GoTargets()->GetTransform().ChildCount(), 0u);
}

TEST_F(ArTrackingManagerTest, NextCameraAlternatesOverTwoCamerasAndReopensTheOnlyOne) {
    struct Case {
        int cameras;
        std::vector<int> indices;
    };
    for (const Case& c : {Case{2, {1, 0, 1}}, Case{1, {0, 0}}}) {
        ARTrackingManager& m = Start(c.cameras);
        ASSERT_EQ(OpenIndex(m), 0);
        std::vector<int> seen;
        // Start has already opened device 0, and opens runs on across both cases, so only the
        // difference counts. With two cameras the index goes 0, then 1, 0, 1; with one it stays 0,
        // yet each call opens it again.
        const int before = opens;
        for (std::size_t i = 0; i < c.indices.size(); ++i) {
            m.NextCamera();
            seen.push_back(OpenIndex(m));
        }
        EXPECT_EQ(seen, c.indices) << c.cameras;
        EXPECT_EQ(opens - before, static_cast<int>(c.indices.size())) << "reopened each time";
        m.DestroyAR();
        harness.Step(1);
    }
}

TEST_F(ArTrackingManagerTest, WithoutACameraNextCameraSaysSoAndClosesIt) {
    ARTrackingManager& m = Start(0);
    m.NextCamera();
    EXPECT_TRUE(harness.Log().Contains("Camera unavailable"));
    EXPECT_FALSE(m.Session()->IsCameraOpen());
}

TEST_F(ArTrackingManagerTest, SwitchCenterModeCyclesAndDestroyARTakesTheTargetsRootToo) {
    using engine::ar::CenterMode;
    ARTrackingManager& m = Start(1);
    // The mode is set by hand so that the cycle starts at a known place. The fourth step repeats
    // the first and so proves the wrap.
    m.Session()->centerMode = CenterMode::SpecificTarget;
    std::vector<CenterMode> modes;
    for (int i = 0; i < 4; ++i) {
        m.SwitchCenterMode();
        modes.push_back(m.Session()->centerMode);
    }
    EXPECT_EQ(modes,
              (std::vector<CenterMode>{CenterMode::FirstTarget, CenterMode::Camera,
                                       CenterMode::SpecificTarget, CenterMode::FirstTarget}));
    // Unlike ReleaseAR, this removes "Targets" as well. TearDown may call DestroyAR a second time,
    // so it has to bear being called with no session.
    m.DestroyAR();
    EXPECT_EQ(m.GoTargets(), nullptr);
    EXPECT_EQ(m.Session(), nullptr);
}

}  // namespace
}  // namespace orvella
