// orvella-demo-content: writes the generated demo content set.
//
//   orvella-demo-content --out DIR [--jobs N]
//   orvella-demo-content --builtins DIR [--jobs N]
//
// --out: DIR receives content/ (the authored tree for orvella-pack), resources/ (generated
// built-in resources), print/ (printable card sheets) and contact-sheet.png.
// --builtins: only the built-in resources (sounds, interface pictures), straight into DIR; the
// build runs this into the generated resources folder that the engine's Resources read.
// Exit status: 0 done, 1 some files could not be made (each is printed), 2 usage.
#include "tools/demo-content/Generator.h"
#include "tools/demo-content/Narrator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    orvella::GeneratorOptions options;
    bool builtinsOnly = false;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--out") && hasValue) {
            options.out = argv[++i];
        } else if (!std::strcmp(argv[i], "--builtins") && hasValue) {
            options.out = argv[++i];
            builtinsOnly = true;
        } else if (!std::strcmp(argv[i], "--jobs") && hasValue) {
            options.jobs = std::atoi(argv[++i]);
        } else {
            usage = true;
        }
    }
    if (usage || options.out.empty()) {
        std::fprintf(stderr,
                     "usage: orvella-demo-content --out DIR [--jobs N]\n"
                     "       orvella-demo-content --builtins DIR [--jobs N]\n");
        return 2;
    }
    if (!orvella::SpeechAvailable()) {
        std::fprintf(stderr,
                     "orvella-demo-content: espeak-ng with the voice cmn is needed for the "
                     "narration\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<orvella::Job> jobs;
    if (builtinsOnly) {
        options.pictures = false;
        jobs = orvella::PlanBuiltinJobs(options);
    } else {
        jobs = orvella::PlanJobs(options);
    }
    std::vector<std::string> errors;
    const bool ok = orvella::RunJobs(jobs, options, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu files in %.1f s under %s\n", jobs.size(), secs, options.out.c_str());
    return ok ? 0 : 1;
}
