// orvella-pack: turns an authored content tree into the package tree the resource server serves.
//
//   orvella-pack <content root> <output folder>     validate, then build
//   orvella-pack --check <content root>             validate only
//
// Exit status: 0 done, 1 the tree has problems (each printed as file:line: problem), 2 usage.
// Warnings (a card picture that tracks weakly) are printed with "(warning)" and do not fail.

#include <cstdio>
#include <string>

#include "tools/pack/ContentTree.h"
#include "tools/pack/ContentValidator.h"
#include "tools/pack/PackBuilder.h"

int main(int argc, char** argv) {
    using namespace orvella::pack;
    bool checkOnly = argc == 3 && std::string(argv[1]) == "--check";
    if (!checkOnly && argc != 3) {
        std::fprintf(stderr,
                     "usage: orvella-pack <content root> <output folder>\n"
                     "       orvella-pack --check <content root>\n");
        return 2;
    }
    std::string root = checkOnly ? argv[2] : argv[1];
    PackProblems problems;
    ContentTree tree = ScanContentTree(root, problems);
    if (problems.Empty()) ValidateContentTree(tree, problems);
    if (problems.Empty() && !checkOnly) {
        PackResult result;
        if (BuildPackages(tree, argv[2], result, problems)) {
            for (const auto& [package, pr] : result.packages) {
                std::printf("%s|%s|%llu%s\n", pr.zipPath.c_str(), pr.version.c_str(),
                            static_cast<unsigned long long>(pr.sizeKB),
                            pr.bChanged ? "  (changed)" : "");
            }
            std::printf("%zu bundles in %zu packages\n", result.bundleCount,
                        result.packages.size());
        }
    }
    for (const PackProblem& w : problems.Warnings())
        std::fprintf(stderr, "%s (warning)\n", w.ToString().c_str());
    for (const PackProblem& p : problems.All()) std::fprintf(stderr, "%s\n", p.ToString().c_str());
    if (!problems.Empty()) {
        std::fprintf(stderr, "orvella-pack: %zu problem(s); nothing written\n",
                     problems.All().size());
        return 1;
    }
    if (checkOnly) std::printf("%zu bundles, no problems\n", tree.bundles.size());
    return 0;
}
