// orvella-demo-content: writes the generated demo content set.
//
//   orvella-demo-content --out DIR [--jobs N]
//
// DIR receives content/ (the authored tree for orvella-pack), resources/ (generated built-in
// resources), print/ (printable card sheets) and contact-sheet.png. Exit status: 0 done,
// 1 some files could not be made (each is printed), 2 usage.
#include "tools/demo-content/Generator.h"
#include "tools/demo-content/Narrator.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    orvella::GeneratorOptions options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) options.out = argv[++i];
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc) options.jobs = std::atoi(argv[++i]);
        else options.out.clear(), i = argc;
    }
    if (options.out.empty()) {
        std::fprintf(stderr, "usage: orvella-demo-content --out DIR [--jobs N]\n");
        return 2;
    }
    if (!orvella::SpeechAvailable()) {
        std::fprintf(stderr, "orvella-demo-content: espeak-ng with the voice cmn is needed for the narration\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto jobs = orvella::PlanJobs(options);
    std::vector<std::string> errors;
    const bool ok = orvella::RunJobs(jobs, options, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu files in %.1f s under %s\n", jobs.size(), secs, options.out.c_str());
    return ok ? 0 : 1;
}
