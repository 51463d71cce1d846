// The quiz's speed from one question to the next: an answer submitted, its sound, the card
// sliding out, the next question's picture and sound bundles read from the device, the card
// sliding in and its first narration started (goal: under 50 ms of CPU, the workers' included).
// Runs the real shell on the headless harness with bundles written to a data folder; the clips
// are short (0.2 s), so the frames stepped are mostly the slides.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageEncoding.h"
#include "src/app/WindowManager.h"
#include "src/course/CourseComponents.h"
#include "src/course/TestPanel.h"
#include "tests/src/app/BenchShell.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella {
namespace {

using testing::BenchShell;
using testing::SilentWav;

struct Shell : BenchShell {
    TestPanel* quiz = nullptr;

    Shell() {
        RegisterCourseComponents(engine::ComponentRegistry::Default());
        Start();
        writeBundles();
        LoadTables();
    }
    void writeBundles() {
        WriteTextBundle("config/coursedata.assetbundle", "CourseData",
                        "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
                        "1,Animal,动物,i,,4,1,1.0.0\n");
        std::string table = "Id,Title,Type,Options,RightOpt,PicPath\n";
        for (int i = 1; i <= 10; ++i) {
            const std::string id = std::to_string(i);
            table +=
                id + ",问题" + id + ",1,A|甲;B|乙;C|丙,A,1_" + std::to_string(i % 3 + 1) + "\n";
            BundleWriter w("test/Animal/sounds/" + id);
            for (const char* clip : {"question", "A", "B", "C"}) {
                w.AddAsset(clip, engine::AssetKind::Audio, SilentWav(0.2), ".wav", nullptr);
            }
            w.WriteFile(root + "test/animal/sounds/" + id + ".assetbundle", nullptr);
        }
        WriteTextBundle("test/animal/config.assetbundle", "TestData", table);
        BundleWriter pics("course/Animal/atlas/knowpoint/1");
        for (int k = 1; k <= 3; ++k) {
            engine::Texture t(512, 512);  // a knowledge page's size
            pics.AddAsset(std::to_string(k), engine::AssetKind::Texture, engine::EncodePng(t),
                          ".png", nullptr);
        }
        pics.WriteFile(root + "course/animal/atlas/knowpoint/1.assetbundle", nullptr);
    }
    bool asking(int index) {
        return quiz->IsAsking() && quiz->CurrentIndex() == index &&
               quiz->Card()->GetTransform().LocalPosition().x == 0.0f;
    }
    void open() {
        if (quiz != nullptr) {
            WindowManager::Instance().CloseAllWindow();
            h.Step(2);
        }
        quiz = WindowManager::Instance().Show<TestPanel>();
        quiz->InitData("1");
        h.RunUntilDone([&] { return asking(0); });
    }
    // Answers the current question; steps until the next one is asked with its card in place.
    void next() {
        const int index = quiz->CurrentIndex();
        quiz->SelectOption("A");
        quiz->submit("A");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!asking(index + 1) && std::chrono::steady_clock::now() < end) h.Step();
        if (!asking(index + 1)) std::fprintf(stderr, "bench: question %d not asked\n", index + 1);
    }
};

void BM_QuestionToQuestion(benchmark::State& state) {
    Shell shell;
    shell.open();
    for (auto _ : state) {
        if (shell.quiz->CurrentIndex() + 1 >= static_cast<int>(shell.quiz->Questions().size())) {
            state.PauseTiming();
            shell.open();
            state.ResumeTiming();
        }
        shell.next();
    }
}
BENCHMARK(BM_QuestionToQuestion)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(27);

}  // namespace
}  // namespace orvella

BENCHMARK_MAIN();
