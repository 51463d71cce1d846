// orvella-harness-demo --out DIR [--seconds S]
//
// Builds the demo scene, runs it headless on the simulated clock (1/60 s frames) with a host
// message and a tap injected on the way, and writes into DIR:
//   harness-demo.log   every log line, "level: text"
//   scene.txt          the hierarchy at the end, with world positions
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/testing/SceneDump.h"
#include "tools/harness-demo/DemoScene.h"

namespace {

// Answers 2 so that a caller can tell wrong arguments from the status 1 of a failed run.
int usage() {
    std::fprintf(stderr, "usage: orvella-harness-demo --out DIR [--seconds S]\n");
    return 2;
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps the line ends as they are in the text, and truncation replaces the output
    // of an earlier run.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path outDir;
    double seconds = 4.0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // The text must be a number to its last character, so "4x" is refused. Writing the
            // test as !(seconds > 0.0) also refuses NaN, and an empty argument converts to 0 and
            // fails here too. 3600 itself is still accepted.
            if (end == nullptr || *end != '\0' || !(seconds > 0.0) || seconds > 3600.0) {
                return usage();
            }
        } else {
            return usage();
        }
    }
    if (outDir.empty()) {
        return usage();
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "harness-demo: cannot create %s: %s\n", outDir.c_str(),
                     ec.message().c_str());
        return 1;
    }

    engine::HeadlessHarness h;
    orvella::demo::BuildDemoScene(h);
    engine::Log::Info("DEMO: scene built, running {} simulated seconds", seconds);

    h.StepSeconds(1.0);
    // Both names must match what BuildDemoScene sets up: the object "GameManager" and the method
    // its receiver registers.
    h.SendHostMessage("GameManager", "InitMessage", "model_1_2");
    h.StepSeconds(0.5);
    h.Tap({640, 360});
    // Runs only what is left of the requested time: with the default 4.0 about 2.5 s remain. The
    // fixed part above takes about 1.5 s even when fewer seconds were asked for, and the test
    // keeps the step from going negative.
    if (seconds > h.GetTime().TimeSinceStartPrecise()) {
        h.StepSeconds(seconds - h.GetTime().TimeSinceStartPrecise());
    }
    engine::Log::Info("DEMO: done after {} frames, {} s of game time", h.GetTime().FrameCount(),
                      h.GetTime().TimeText());

    // Taken after the closing log line, so that line is part of the file.
    const std::string log = h.Log().Text();
    const std::string scene = engine::DumpScene(h.GetScene());
    if (!writeFile(outDir / "harness-demo.log", log) || !writeFile(outDir / "scene.txt", scene)) {
        std::fprintf(stderr, "harness-demo: cannot write into %s\n", outDir.c_str());
        return 1;
    }
    std::fputs(log.c_str(), stdout);
    std::printf("harness-demo: wrote %s and %s\n", (outDir / "harness-demo.log").c_str(),
                (outDir / "scene.txt").c_str());
    return 0;
}
