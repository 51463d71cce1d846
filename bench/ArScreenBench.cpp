// The AR model screen's speed, on the real shell on the headless harness with the demo's animal
// cards on the device (the demo generator's card pictures and models, written as the packages
// would unpack them, 1 s name and intro clips):
//   CardToModelOnCard  a card comes into the camera's view → the tracker finds it, the model's
//                      bundle opens, the model stands on the card and its name and introduction
//                      reading has started (goal under 300 ms). Each round opens a fresh screen
//                      (not timed), so the model's bundles are read from disk every time.
//   ArScreenFrame      one frame of the screen with the model on its card while the camera keeps
//                      filming it: the camera picture, the tracker following the card (the frame
//                      waits for the tracker's answer), the nodes and the model moved, the app's
//                      update (goal under 16 ms). The CPU time is the whole process's, so the
//                      tracker's thread counts (main_thread_ms: the main thread's part);
//                      headless, nothing draws the 3D scene. OpenCV's threads are as the
//                      app runs them (the tracker's worker sets one; orvella-bench-ar-tracker
//                      compares counts): OpenCV's count is one for the process, and changing
//                      it while the worker is inside an OpenCV call crashes.
// The camera delivers frames the virtual camera drew beforehand (not timed, as a device's camera
// hands its pictures over ready) of the first card from 3 units, or of the empty table.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <opencv2/core/utility.hpp>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/ImageTargetNode.h"
#include "engine/ar/desktop/VirtualCamera.h"
#include "engine/assets/ComponentRegistry.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/ar/ARModelPanel.h"
#include "src/ar/ARTrackingManager.h"
#include "src/ar/ArComponents.h"
#include "src/content/ContentRecords.h"
#include "src/model/ModelComponents.h"
#include "tests/src/app/BenchShell.h"
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Pictures.h"

namespace orvella {
namespace {

using testing::BenchShell;
using testing::SilentWav;

namespace fs = std::filesystem;
using engine::ar::testing::DemoCards;

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "1,Animal,动物,i,,4,1,1.0.0\n";
const char* ARS =
    "ID,Name,Chinese,Type,Enable,SupportVersion\n"
    "2,AnimalCards,动物卡片,1,1,1.0.0\n";

// A camera delivering frames drawn beforehand by the virtual camera holding still over the first
// card (a second of them, the sensor noise differing), or of the empty table while `card` is
// false: a device's camera hands its pictures over ready, so drawing them is not timed.
class PreparedCamera final : public engine::ar::CameraSource {
public:
    PreparedCamera(std::atomic<bool>& card, const engine::ar::VirtualCard& first) : _card(card) {
        _onCard = draw(first, first.position);
        _empty = draw(first, first.position + glm::vec2(40.0f, 0.0f));
    }
    std::string Kind() const override { return "prepared"; }
    int DeviceCount() const override { return 1; }
    bool Open(int index) override {
        _bOpen = index == 0;
        return _bOpen;
    }
    void Close() override { _bOpen = false; }
    bool IsOpen() const override { return _bOpen; }
    engine::ar::CameraDeviceInfo Device() const override { return {0, "prepared", {}}; }
    engine::ar::CameraFrame Grab() override {
        const std::vector<engine::ar::CameraFrame>& frames = _card ? _onCard : _empty;
        engine::ar::CameraFrame frame = frames[_next % frames.size()];
        frame.rgb = frame.rgb.clone();  // a new picture every frame, as a camera gives
        frame.index = _next;
        frame.timestamp = static_cast<double>(_next) / 30.0;
        ++_next;
        return frame;
    }
    bool Ended() const override { return false; }

private:
    static std::vector<engine::ar::CameraFrame> draw(engine::ar::VirtualCard card,
                                                     glm::vec2 place) {
        const engine::ar::VirtualShot shot = engine::ar::ShotOfCard(card, 3.0f, 25.0f);
        card.position = place;
        engine::ar::VirtualCamera camera(engine::ar::testing::TableOptions(
            {card}, {shot, engine::ar::VirtualShot{86400.0, shot.position, shot.lookAt}}));
        camera.Open(0);
        std::vector<engine::ar::CameraFrame> frames;
        for (int i = 0; i < 30; ++i) frames.push_back(camera.Grab());
        return frames;
    }
    std::atomic<bool>& _card;
    std::vector<engine::ar::CameraFrame> _onCard;
    std::vector<engine::ar::CameraFrame> _empty;
    bool _bOpen = false;
    std::uint64_t _next = 0;
};

// The shell with the animal cards' entry on the device.
struct Shell : BenchShell {
    std::atomic<bool> cardInView{false};
    std::string firstCard;

    Shell() {
        RegisterModelComponents(engine::ComponentRegistry::Default());
        RegisterArComponents(engine::ComponentRegistry::Default());
        SetCurrentAppVersion("2.3.0");
        Start();
        writeContent();
        LoadTables();
        const engine::ar::VirtualCard first = engine::ar::testing::TableCard(0);
        firstCard = first.name;
        ARTrackingManager::Instance().SetCameraMaker(
            [this, first](const std::vector<engine::ar::ImageTargetNode*>&) {
                return std::make_unique<PreparedCamera>(cardInView, first);
            });
    }
    void writeContent() {
        WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
        WriteTextBundle("config/ardata.assetbundle", "ARData", ARS);
        const CourseEntry* course = nullptr;
        for (const auto& entry : ArEntries())
            if (entry.type == 1) course = FindCourse(entry.course);
        std::string models =
            "Id,Chinese,English,Intro,AnimCount,StartPos,StartRo,CamPos,CamRo,Pos,Ro,Scale,Effect,"
            "Follow\n";
        std::string list = R"({"images": [)";
        const fs::path cards = fs::path(root) / "ar" / "animalcards" / "recdata";
        fs::create_directories(cards);
        const std::vector<uint8_t> clip = SilentWav(1.0);
        for (std::size_t i = 0; course != nullptr && i < course->models.size(); ++i) {
            const ModelEntry& m = course->models[i];
            models +=
                m.id + "," + m.chinese + ",x,i,3,0|0|0,0|0|0,0|3|-8,20|0|0,0|0|0,0|180|0,1,0,0\n";
            WriteAssetBundle("ar/animalcards/models/" + m.id + ".assetbundle", m.id,
                             engine::AssetKind::Model, WriteGlb(BuildEntryModel(*course, m)),
                             ".glb");
            WriteAssetBundle("ar/animalcards/sounds/name/name_" + m.id + ".assetbundle",
                             "name_" + m.id, engine::AssetKind::Audio, clip, ".wav");
            WriteAssetBundle("ar/animalcards/sounds/intro/intro_" + m.id + ".assetbundle",
                             "intro_" + m.id, engine::AssetKind::Audio, clip, ".wav");
            cv::Mat bgr;
            cv::cvtColor(DemoCards().at(i).rgb, bgr, cv::COLOR_RGB2BGR);
            cv::imwrite((cards / (m.id + ".png")).string(), bgr);
            list += (i > 0 ? "," : "") + std::string(R"({"name": ")") + m.id + R"(", "image": ")" +
                    m.id + R"(.png", "size": [2.5, 1.66]})";
        }
        std::ofstream(cards / "targets.json") << list << "]}";
        WriteTextBundle("ar/animalcards/config.assetbundle", "ARModelData", models);
    }

    ARModelPanel* Panel() {
        return dynamic_cast<ARModelPanel*>(GameManager::Instance().GetARModelPanel());
    }
    // A fresh screen with the empty table in view and every card loaded into the tracker.
    bool Open() {
        cardInView = false;
        bool ready = false;
        GameManager::Instance().GoARModelPanel("2", [&] { ready = true; });
        ARTrackingManager& tracking = ARTrackingManager::Instance();
        const bool ok = h.RunUntilDone([&] {
            if (!ready || Panel() == nullptr || tracking.TargetCount() == 0) return false;
            for (const auto& card : DemoCards())
                if (!tracking.IsTargetLoaded(card.name)) return false;
            return true;
        });
        if (!ok)
            std::fprintf(stderr, "bench: the AR screen did not open\n%s", h.Log().Text().c_str());
        return ok;
    }
    // Steps frames until the model stands on the card with its reading started (five seconds
    // at most); answers the frames.
    int WaitForModelOnCard() {
        auto onCard = [this] {
            ARModelPanel* p = Panel();
            return p != nullptr && p->GetCurModel() != nullptr && p->IsFound() &&
                   p->IsPlayingIntro();
        };
        int frames = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!onCard() && std::chrono::steady_clock::now() < end) {
            h.Step();
            ++frames;
        }
        if (!onCard()) {
            engine::ar::ArSession* session = ARTrackingManager::Instance().Session();
            const auto* node = ARTrackingManager::Instance().Target(firstCard);
            ARModelPanel* p = Panel();
            std::fprintf(stderr,
                         "bench: no model on the card (tracked %llu, dropped %llu, card %s, "
                         "model %d, on card %d)\n%s",
                         static_cast<unsigned long long>(session ? session->TrackedFrames() : 0),
                         static_cast<unsigned long long>(session ? session->DroppedFrames() : 0),
                         node != nullptr && node->IsFound() ? "found" : "not found",
                         p != nullptr && p->GetCurModel() != nullptr, p != nullptr && p->IsFound(),
                         h.Log().Text().c_str());
        }
        return frames;
    }
    void Close() {
        if (ARModelPanel* p = Panel()) p->Back();
        WindowManager::Instance().CloseAllWindow();
        h.Step(2);
    }
};

// One shell for the program: the engine's singletons (the tracking manager among them) outlive
// a harness, so the benchmarks share one rather than start the app twice.
Shell& TheShell() {
    static Shell* shell = new Shell();  // never destroyed: the process ends with it
    return *shell;
}

void BM_CardToModelOnCard(benchmark::State& state) {
    Shell& shell = TheShell();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!shell.Open()) {
            state.SkipWithError("no AR screen");
            break;
        }
        state.ResumeTiming();
        shell.cardInView = true;
        frames = shell.WaitForModelOnCard();
        state.PauseTiming();
        shell.Close();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_CardToModelOnCard)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_ArScreenFrame(benchmark::State& state) {
    Shell& shell = TheShell();
    if (!shell.Open()) {
        state.SkipWithError("no AR screen");
        shell.Close();
        return;
    }
    shell.cardInView = true;
    shell.WaitForModelOnCard();
    engine::ar::ArSession* session = ARTrackingManager::Instance().Session();
    double mainThreadMs = 0.0;
    for (auto _ : state) {
        const std::uint64_t before = session->TrackedFrames();
        const double start = ThreadCpuMs();
        shell.h.Step();
        mainThreadMs += ThreadCpuMs() - start;
        // The frame is done when the tracker has followed the card in its picture (every frame
        // brings one); a second at most, so a tracker that stalls shows as a slow frame. The
        // wait sleeps, so that only the work counts as the process's time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (session->TrackedFrames() == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ARModelPanel* panel = shell.Panel();
    state.counters["on_card"] = panel != nullptr && panel->IsFound() ? 1 : 0;
    state.counters["main_thread_ms"] =
        benchmark::Counter(mainThreadMs, benchmark::Counter::kAvgIterations);
    shell.Close();
}
BENCHMARK(BM_ArScreenFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace orvella

BENCHMARK_MAIN();
