/*
 * Draws the pictures the AR tests track and wraps them as cards and options for a virtual camera.
 * A course from the demo catalogue gives the models, these are drawn as RGBA images and kept as
 * RGB matrices, and TableCard turns one back into an RGBA texture. The demo cards are drawn on
 * first use and shared by later calls, so an index means the same picture throughout a run.
 */
#include "ArTestKit.h"

#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/Pictures.h"

namespace engine::ar::testing {

const std::vector<DemoCard>& DemoCards() {
    static const std::vector<DemoCard> cards = [] {
        std::vector<DemoCard> out;
        const orvella::CourseEntry* course = nullptr;
        // There is no break, so the last entry of type 1 decides the course.
        for (const auto& entry : orvella::ArEntries())
            if (entry.type == 1) course = orvella::FindCourse(entry.course);
        // The empty list is kept for the rest of the run, and TableCard then throws for any index.
        if (course == nullptr) return out;
        int index = 0;
        for (const auto& model : course->models) {
            const orvella::Image image =
                orvella::ArCard(model, orvella::BuildEntryModel(*course, model), index++);
            // The matrix borrows the image's pixels without a copy; the cast is needed because the
            // constructor takes a non-const pointer. cvtColor only reads them and writes to a
            // buffer of its own, so the card outlives the image.
            cv::Mat rgba(image.height, image.width, CV_8UC4,
                         const_cast<std::uint8_t*>(image.rgba.data()));
            DemoCard card;
            card.name = model.id;
            cv::cvtColor(rgba, card.rgb, cv::COLOR_RGBA2RGB);
            out.push_back(std::move(card));
        }
        return out;
    }();
    return cards;
}

cv::Mat DemoColouringPage() {
    for (const auto& entry : orvella::ArEntries()) {
        if (entry.type == 1) continue;
        const orvella::CourseEntry* course = orvella::FindCourse(entry.course);
        if (course == nullptr || course->models.empty()) continue;
        const auto& model = course->models.front();
        const orvella::Image image =
            orvella::ColouringPage(model, orvella::BuildEntryModel(*course, model));
        cv::Mat rgba(image.height, image.width, CV_8UC4,
                     const_cast<std::uint8_t*>(image.rgba.data()));
        cv::Mat rgb;
        cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
        return rgb;
    }
    // Reached when no entry of another type has a course with models; callers get an empty matrix.
    return {};
}

cv::Mat ConfettiCard(int seed) {
    cv::RNG rng(static_cast<std::uint64_t>(seed) * 7919u + 1u);
    cv::Mat card(680, 1024, CV_8UC3,
                 cv::Scalar(rng.uniform(150, 255), rng.uniform(150, 255), rng.uniform(150, 255)));
    for (int i = 0; i < 700; ++i) {
        const cv::Point p(rng.uniform(0, 1024), rng.uniform(0, 680));
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        const int size = rng.uniform(4, 22);
        // Size 21 gives a circle of radius 10, or a rectangle or line reaching 21 right and 14 or
        // 10 down.
        if (i % 3 == 0)
            cv::circle(card, p, size / 2, colour, cv::FILLED, cv::LINE_AA);
        else if (i % 3 == 1)
            cv::rectangle(card, p, p + cv::Point(size, size * 2 / 3), colour, cv::FILLED);
        else
            cv::line(card, p, p + cv::Point(size, size / 2), colour, 3, cv::LINE_AA);
    }
    return card;
}

VirtualCard TableCard(std::size_t index, glm::vec2 position, float yaw) {
    const DemoCard& demo = DemoCards().at(index);
    VirtualCard card;
    card.name = demo.name;
    cv::Mat rgba;
    cv::cvtColor(demo.rgb, rgba, cv::COLOR_RGB2RGBA);
    // cvtColor allocates the matrix as one block without row padding, so this range is exactly
    // cols * rows * 4 bytes.
    std::vector<std::uint8_t> pixels(rgba.datastart, rgba.dataend);
    card.picture =
        std::make_shared<Texture>(rgba.cols, rgba.rows, PixelFormat::Rgba8, std::move(pixels));
    card.width = demo.width;
    card.height = demo.height;
    card.position = position;
    card.yawDegrees = yaw;
    return card;
}

VirtualCameraOptions TableOptions(std::vector<VirtualCard> cards, std::vector<VirtualShot> path) {
    VirtualCameraOptions options;
    options.cards = std::move(cards);
    options.path = std::move(path);
    options.noiseSigma = 3.0f;
    options.blurSigma = 0.7f;
    options.seed = 7;
    return options;
}

std::string ArtifactPath(const std::string& name) {
    const std::filesystem::path dir(ORVELLA_TEST_ARTIFACTS);
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace engine::ar::testing
