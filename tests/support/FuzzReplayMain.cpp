// Replays a fuzz target's seed corpus as an ordinary test (cmake/Testing.cmake,
// orvella_add_fuzzer): every file below the folders given on the command line goes once through
// the target's LLVMFuzzerTestOneInput, in name order. A crash, an assertion or a sanitizer report
// fails the test as it would fail the fuzzer, so the seeds keep passing in every build, not only
// where clang's libFuzzer is. An empty or missing corpus fails too: a moved folder is noticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> corpusFiles(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(argv[i], error), end;
             !error && it != end; it.increment(error)) {
            if (it->is_regular_file()) {
                files.push_back(it->path());
            }
        }
        if (error) {
            std::fprintf(stderr, "corpus %s: %s\n", argv[i], error.message().c_str());
            return {};
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::filesystem::path> files = corpusFiles(argc, argv);
    if (files.empty()) {
        std::fprintf(stderr, "no seed files in the corpus folders given\n");
        return 1;
    }
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
            return 1;
        }
        std::printf("seed %s (%zu bytes)\n", file.c_str(), bytes.size());
        std::fflush(stdout);
        // libFuzzer's contract: 0, or -1 for an input the target refuses to keep in its corpus.
        const int result = LLVMFuzzerTestOneInput(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (result != 0 && result != -1) {
            std::fprintf(stderr, "%s: the target returned %d\n", file.c_str(), result);
            return 1;
        }
    }
    std::printf("%zu seeds replayed\n", files.size());
    return 0;
}
