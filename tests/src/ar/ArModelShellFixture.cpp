/*
 * Builds on disk a small AR course that the app loads like any other content, and drives its
 * screen with a simulated camera. SetUp writes tables, models, sounds and card pictures, then
 * gives the tracking manager a factory for CardCamera. The same CardPicture pixels go into the
 * target files and into the filmed frames, which is what lets the tracker recognise a card. Tests
 * steer the camera through the atomic cardInView, which Grab reads for each frame, while ShowCard
 * and HideCard step the harness until the tracker agrees. Open has to succeed before a card can be
 * shown, since the targets are looked up by name.
 */
#include "ArModelShellFixture.h"

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/CameraSource.h"
#include "engine/ar/ImageTargetNode.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "src/app/GameManager.h"
#include "src/ar/ARTrackingManager.h"
#include "src/ar/ArComponents.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ContentRecords.h"
#include "src/model/ModelComponents.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Mesh.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "1,Animal,动物,i,,4,1,1.0.0\n";
// The entry type lands in the Type column, so 2 gives the row "2,AnimalCards,动物卡片,2,1,1.0.0"; the
// leading 2 is the entry's ID, which Open asks for, and stays the same for both types.
std::string ArTable(int entryType) {
    return "ID,Name,Chinese,Type,Enable,SupportVersion\n2,AnimalCards,动物卡片," +
           std::to_string(entryType) + ",1,1.0.0\n";
}
// Id, Chinese, English, Intro, AnimCount, StartPos, StartRo, CameraPos, CameraRo, Pos, Ro, Scale,
// AudioEffect, CameraFollow.
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,StartPos,StartRo,CamPos,CamRo,Pos,Ro,Scale,Effect,Follow\n"
    "1,熊猫,panda,i,3,0|0.1|0,0|90|0,0|0|-10,0|0|0,0|0|0,0|180|0,2,0,0\n"
    "2,恐龙,dinosaur,i,3,0|0|0,0|0|0,0|0|-10,0|0|0,0|0|0,0|180|0,1,0,1\n"
    "3,大象,elephant,i,3,0|0|0,0|0|0,0|0|-10,0|0|0,0|0|0,0|180|0,1,0,0\n";
// Bounds the pictures, the target list and the camera's index check. The model rows and the loops
// over "1", "2", "3" in this file spell the ids out, so a further card has to be added there too.
const int CARD_COUNT = 3;

std::vector<std::uint8_t> BallGlb(const std::string& id) {
    Model m(id);
    const int body = m.AddNode(m.Root(), "body");
    m.AddMesh(body, Sphere(1.0f), m.AddMaterial("skin", glm::vec4(0.9f, 0.6f, 0.3f, 1.0f)));
    // Both keys hold scale 1, so the idle loop leaves the ball's size unchanged, whereas a1 to a3
    // swell it to 1.2 within half a second.
    m.animations.push_back({"daiji", {ScaleKeys(body, {0, 1}, {glm::vec3(1), glm::vec3(1)})}, {}});
    for (int i = 1; i <= 3; ++i) {
        m.animations.push_back({"a" + std::to_string(i),
                                {ScaleKeys(body, {0, 0.5f}, {glm::vec3(1), glm::vec3(1.2f)})},
                                {}});
    }
    return WriteGlb(m);
}

// Card `index`: coarse seeded confetti (blocks of 6 pixels, so that the corners the tracker looks
// for survive the camera's scaling), 360 × 240 pixels, RGB.
cv::Mat CardPicture(int index) {
    cv::Mat coarse(40, 60, CV_8UC3);
    // Reseeding per index makes the picture repeatable: SetUp and each CardCamera generate it
    // separately, and without the seed the filmed card would differ from its target file.
    cv::setRNGSeed(17 + index);
    cv::randu(coarse, 0, 255);
    cv::Mat card;
    // Nearest-neighbour scaling keeps the block edges hard; a smoothing filter would blur the
    // corners.
    cv::resize(coarse, card, cv::Size(360, 240), 0, 0, cv::INTER_NEAREST);
    return card;
}

// A camera that films the card the fixture names, flat in the middle of a grey table, or the
// empty table.
class CardCamera final : public engine::ar::CameraSource {
public:
    // Holds a reference to the fixture's atomic, so the camera must be gone before the fixture is.
    explicit CardCamera(std::atomic<int>& card) : _card(card) {
        for (int i = 0; i < CARD_COUNT; ++i) _cards.push_back(CardPicture(i));
    }
    std::string Kind() const override { return "test cards"; }
    int DeviceCount() const override { return 1; }
    bool Open(int index) override {
        _bOpen = index == 0;
        return _bOpen;
    }
    void Close() override { _bOpen = false; }
    bool IsOpen() const override { return _bOpen; }
    engine::ar::CameraDeviceInfo Device() const override { return {0, "table", {}}; }
    engine::ar::CameraFrame Grab() override {
        engine::ar::CameraFrame frame;
        // A fresh buffer for each frame: cv::Mat copies share pixels, so drawing into a reused one
        // would alter frames already handed out.
        frame.rgb = cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128));
        // Read once, so that the range check and the lookup see the same value even if the test
        // switches cards in between.
        const int card = _card.load();
        if (card >= 0 && card < CARD_COUNT) {
            // Centred: (640 − 360) / 2 = 140 and (480 − 240) / 2 = 120.
            _cards[static_cast<std::size_t>(card)].copyTo(frame.rgb(cv::Rect(140, 120, 360, 240)));
        }
        frame.index = _next++;
        // Time is counted from frames, not taken from a clock: frame 45 is stamped 1.5 s however
        // fast the test runs.
        frame.timestamp = static_cast<double>(frame.index) / 30.0;
        frame.intrinsics = engine::ar::CameraIntrinsics::FromVerticalFov(640, 480, 45.0);
        return frame;
    }
    bool Ended() const override { return false; }

private:
    std::atomic<int>& _card;
    std::vector<cv::Mat> _cards;
    bool _bOpen = false;
    std::uint64_t _next = 0;
};

}  // namespace

void ArModelShellFixture::SetUp() {
    RegisterArComponents(engine::ComponentRegistry::Default());
    RegisterModelComponents(engine::ComponentRegistry::Default());
    RegisterContentDecoders();
    ContentShellFixture::SetUp();
    SetCurrentAppVersion("2.3.0");
    WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
    WriteTextBundle("config/ardata.assetbundle", "ARData", ArTable(entryType));
    WriteTextBundle("ar/animalcards/config.assetbundle", "ARModelData", MODELS);
    const std::vector<std::uint8_t> clip = WavBytes(0.3);
    for (const char* id : {"1", "2", "3"}) {
        const std::string n(id);
        WriteAssetBundle("ar/animalcards/models/" + n + ".assetbundle", {n},
                         engine::AssetKind::Model, BallGlb(n), ".glb");
        WriteAssetBundle("ar/animalcards/sounds/name/name_" + n + ".assetbundle", {"name_" + n},
                         engine::AssetKind::Audio, clip, ".wav");
        WriteAssetBundle("ar/animalcards/sounds/intro/intro_" + n + ".assetbundle", {"intro_" + n},
                         engine::AssetKind::Audio, clip, ".wav");
    }
    const fs::path cards = fs::path(root) / "ar" / "animalcards" / "recdata";
    // Neither imwrite nor ofstream creates missing folders.
    fs::create_directories(cards);
    std::string list = R"({"images": [)";
    for (int i = 0; i < CARD_COUNT; ++i) {
        const std::string name = std::to_string(i + 1);
        cv::Mat bgr;
        // imwrite expects BGR, while the camera delivers the same picture as RGB; without the
        // swap, red and blue would be exchanged in the target file.
        cv::cvtColor(CardPicture(i), bgr, cv::COLOR_RGB2BGR);
        cv::imwrite((cards / (name + ".png")).string(), bgr);
        // Names count from 1 and picture indices from 0, so target "1" is picture 0. The size
        // keeps the picture's 3:2 shape, 0.3 by 0.2 for 360 by 240 pixels.
        list += (i > 0 ? "," : "") + std::string(R"({"name": ")") + name + R"(", "image": ")" +
                name + R"(.png", "size": [0.3, 0.2]})";
    }
    std::ofstream(cards / "targets.json") << list << "]}";
    LoadCourseTables();
    ARTrackingManager::Instance().SetCameraMaker(
        [this](const std::vector<engine::ar::ImageTargetNode*>&) {
            return std::make_unique<CardCamera>(cardInView);
        });
}

void ArModelShellFixture::TearDown() {
    if (ARTrackingManager::HasInstance()) {
        // The factory captures this fixture, so it is taken out of the shared manager before the
        // fixture goes away.
        ARTrackingManager::Instance().SetCameraMaker({});
        ARTrackingManager::Instance().DestroyAR();
    }
    GameManager::Instance().CurARInfo.reset();
    harness.Step(2);
    ContentShellFixture::TearDown();
}

ARModelPanel* ArModelShellFixture::Open() {
    bool ready = false;
    GameManager::Instance().GoARModelPanel("2", [&] { ready = true; });
    if (!harness.RunUntilDone([&] { return ready; })) {
        ADD_FAILURE() << "the AR screen did not open\n" << harness.Log().Text();
        return nullptr;
    }
    panel = dynamic_cast<ARModelPanel*>(GameManager::Instance().GetARModelPanel());
    ARTrackingManager& tracking = ARTrackingManager::Instance();
    // Waits for all three targets, because ShowCard fails at once when its target does not exist.
    const bool loaded = harness.RunUntilDone([&] {
        return tracking.IsTargetLoaded("1") && tracking.IsTargetLoaded("2") &&
               tracking.IsTargetLoaded("3");
    });
    if (panel == nullptr || !loaded) {
        ADD_FAILURE() << "no AR screen with its cards\n" << harness.Log().Text();
        return nullptr;
    }
    return panel;
}

bool ArModelShellFixture::ShowCard(const std::string& name) {
    // Card "3" becomes index 2. The name must be numeric, as stoi throws otherwise; a number
    // beyond the cards makes the camera film the empty table.
    cardInView = std::stoi(name) - 1;
    engine::ar::ImageTargetNode* node = ARTrackingManager::Instance().Target(name);
    return node != nullptr && harness.RunUntilDone([&] { return node->IsFound(); });
}

bool ArModelShellFixture::HideCard() {
    cardInView = -1;
    return harness.RunUntilDone([&] {
        for (const char* name : {"1", "2", "3"}) {
            const auto* node = ARTrackingManager::Instance().Target(name);
            // All targets are checked, not just the last one shown, and one that does not exist
            // counts as lost.
            if (node != nullptr && node->IsFound()) return false;
        }
        return true;
    });
}

}  // namespace orvella::testing
