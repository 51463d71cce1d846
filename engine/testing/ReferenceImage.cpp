/*
 * Checks a rendered picture against a stored PNG and answers a gtest result with the figures. The
 * picture is reduced first, then either saved as the new reference or compared with the loaded
 * one, depending on an environment variable. Failed comparisons leave their pictures in the
 * artifacts folder, and the message names it.
 */
#include "engine/testing/ReferenceImage.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/ImageDecode.h"
#include "engine/render/ImageEncoding.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The value 0 counts as off, just like an unset variable; 1 or other text turns updating on.
bool updating() {
    const char* v = std::getenv("ORVELLA_UPDATE_REFERENCES");
    return v != nullptr && std::string_view(v) != "" && std::string_view(v) != "0";
}

fs::path failureFolder() { return fs::path(ORVELLA_TEST_ARTIFACTS) / "reference-failures"; }

// Writes what a person needs to see the mismatch; answers the folder for the message.
std::string saveFailure(const std::string& name, const Texture& actual, const Texture* expected,
                        const Texture* diff) {
    // The expected and difference pictures are optional, because a missing reference has neither
    // and a size mismatch has no difference picture. Files are named after the reference, so a
    // later failure under the same name writes to the same paths.
    const fs::path dir = failureFolder();
    SaveImage(actual, (dir / (name + ".actual.png")).string());
    if (expected != nullptr) SaveImage(*expected, (dir / (name + ".expected.png")).string());
    if (diff != nullptr) SaveImage(*diff, (dir / (name + ".diff.png")).string());
    return dir.string();
}

}  // namespace

::testing::AssertionResult MatchesReference(const Texture& picture, const std::string& name,
                                            const ImageTolerance& tolerance) {
    if (picture.Empty()) {
        return ::testing::AssertionFailure() << "no picture to compare with " << name;
    }
    // References are stored already reduced, so changing REFERENCE_REDUCTION changes the size of
    // the picture made here and calls for new reference files.
    const TexturePtr actual = ReduceImage(picture, REFERENCE_REDUCTION);
    const fs::path reference = fs::path(ORVELLA_REFERENCE_IMAGES) / (name + ".png");
    // Update mode returns before any comparison, so a test run with it passes whenever the file
    // can be written and says nothing about a match.
    if (updating()) {
        if (!SaveImage(*actual, reference.string())) {
            return ::testing::AssertionFailure() << "cannot write " << reference.string();
        }
        return ::testing::AssertionSuccess() << "updated " << reference.string();
    }
    // With the error_code overload a path that cannot be examined reads as no regular file instead
    // of throwing, and ends in the missing-reference failure below.
    std::error_code ec;
    const TexturePtr expected =
        fs::is_regular_file(reference, ec) ? LoadImageFile(reference.string()) : nullptr;
    if (expected == nullptr) {
        const std::string dir = saveFailure(name, *actual, nullptr, nullptr);
        return ::testing::AssertionFailure()
               << "no reference picture " << reference.string()
               << " (make it with scripts/refresh-reference-images); the picture is in " << dir;
    }
    // The tolerance gives rectangles in full-size pixels, while the comparison works on the
    // reduced pictures. Rounding outwards leaves out a block that is only partly covered, so
    // changing content cannot leak in through its average.
    std::vector<PixelRect> ignored;
    for (const PixelRect& r : tolerance.ignored) {
        ignored.push_back(ReduceRect(r, REFERENCE_REDUCTION));
    }
    const ImageDifference d = CompareImages(*actual, *expected, tolerance.pixel, ignored);
    // Handled apart because the comparison stops early here: its counts are still zero and its
    // picture is null.
    if (!d.sameSize) {
        const std::string dir = saveFailure(name, *actual, expected.get(), nullptr);
        return ::testing::AssertionFailure()
               << name << ": the picture reduces to " << actual->Width() << "x" << actual->Height()
               << ", the reference is " << expected->Width() << "x" << expected->Height()
               << " (pictures in " << dir << ")";
    }
    // Built before the verdict so that passing and failing results both carry the figures. The
    // shares are multiplied by 100 for display: the default limit of 0.002 appears as 0.200 %.
    const std::string figures = fmt::format(
        "{} pixels of {} ({:.3f} %) differ by more than {} (at most {:.3f} % may), the largest "
        "difference is {}, the mean {:.3f} (at most {:.3f})",
        d.differing, d.compared, 100.0 * d.DifferingShare(), tolerance.pixel,
        100.0 * tolerance.differingShare, d.largest, d.mean, tolerance.mean);
    if (d.Within(tolerance)) {
        return ::testing::AssertionSuccess() << name << ": " << figures;
    }
    // Only this path has all three pictures, since the sizes matched and the comparison ran to its
    // end.
    const std::string dir = saveFailure(name, *actual, expected.get(), d.picture.get());
    return ::testing::AssertionFailure() << name << " differs from its reference: " << figures
                                         << "; actual, expected and difference pictures in " << dir;
}

}  // namespace engine
