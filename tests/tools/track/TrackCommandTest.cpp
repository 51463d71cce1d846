// orvella-track on a folder of pictures: one JSON line per picture in name order, naming the
// cards found in each with their corners; a picture of a bare table names none.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ArTestKit.h"
#include "engine/ar/desktop/VirtualCamera.h"
#include "tools/track/TrackCommand.h"

namespace orvella::track {
namespace {

namespace fs = std::filesystem;
using namespace engine::ar;

// Renders three views of a table with a virtual camera, saves them as pictures and compares the
// reported names and corners with those the camera knows to be true.
TEST(TrackCommandTest, AFolderOfPicturesGivesOneLinePerPictureWithTheCardsInIt) {
    const fs::path folder =
        fs::temp_directory_path() / ("orvella-track-" + std::to_string(::getpid()));
    fs::create_directories(folder / "shots");
    std::ofstream(folder / "targets.json") << R"({"images": [
        {"name": "panda", "image": "a.png", "size": [2.5, 1.66]},
        {"name": "other", "image": "b.png", "size": [2.5, 1.66]}]})";
    for (int i = 0; i < 2; ++i) {
        cv::Mat bgr;
        // The cards are held as RGB while imwrite expects BGR, so without this swap red and blue
        // would change places in the saved file.
        cv::cvtColor(engine::ar::testing::DemoCards()[i].rgb, bgr, cv::COLOR_RGB2BGR);
        cv::imwrite((folder / (i == 0 ? "a.png" : "b.png")).string(), bgr);
    }
    // Shots named so that name order differs from the order they are written in.
    std::vector<std::vector<cv::Point2f>> truth;
    const VirtualCard card = engine::ar::testing::TableCard(0, {0.0f, 0.0f}, 15.0f);
    VirtualShot near = ShotOfCard(card, 2.6f, 40.0f, 0.0, 25.0f);
    VirtualShot bare = near;
    // Moving the camera and the point it looks at by the same amount keeps the viewing angle and
    // slides the card out of the picture.
    bare.position.x += 9.0f;
    bare.lookAt.x += 9.0f;
    const char* names[] = {"2-card.png", "1-card.png", "3-table.png"};
    const VirtualShot shots[] = {ShotOfCard(card, 3.2f, 20.0f), near, bare};
    for (int i = 0; i < 3; ++i) {
        VirtualCamera camera(engine::ar::testing::TableOptions({card}, {shots[i]}));
        ASSERT_TRUE(camera.Open(0));
        const CameraFrame frame = camera.Grab();
        ASSERT_FALSE(frame.Empty());
        cv::Mat bgr;
        cv::cvtColor(frame.rgb, bgr, cv::COLOR_RGB2BGR);
        cv::imwrite((folder / "shots" / names[i]).string(), bgr);
        // Corners are kept in the order the shots are written, which is not the order of the
        // output lines.
        truth.push_back(camera.Truth()[0].corners);
    }

    TrackCommand command;
    std::string error;
    ASSERT_TRUE(ParseTrackCommand(
        {(folder / "targets.json").string(), (folder / "shots").string(), "--fov", "57.82"},
        command, error))
        << error;
    std::ostringstream out, log;
    // Results and messages go to separate streams, so `out` holds nothing but JSON and can be
    // parsed line by line.
    ASSERT_EQ(RunTrack(command, out, log), 0) << log.str();
    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0]["file"], "1-card.png");
    EXPECT_EQ(lines[1]["file"], "2-card.png");
    EXPECT_EQ(lines[2]["file"], "3-table.png");
    const std::vector<int> truthOf = {1, 0};  // 1-card.png was written second
    for (int i = 0; i < 2; ++i) {
        const auto& targets = lines[i]["targets"];
        ASSERT_EQ(targets.size(), 1u) << lines[i].dump();
        EXPECT_EQ(targets[0]["name"], "panda");
        for (int c = 0; c < 4; ++c) {
            const cv::Point2f p(targets[0]["corners"][c][0].get<float>(),
                                targets[0]["corners"][c][1].get<float>());
            // Corners are compared index by index, so the right outline starting from another
            // corner fails too. Each may lie less than 3 pixels from the truth.
            EXPECT_LT(cv::norm(p - truth[truthOf[i]][c]), 3.0)
                << lines[i]["file"] << " corner " << c;
        }
    }
    EXPECT_TRUE(lines[2]["targets"].empty()) << lines[2].dump();
    fs::remove_all(folder);
}

// Covers a missing source argument, a frame count that is not a number and an unknown option, all
// refused while parsing.
TEST(TrackCommandTest, BadArgumentsAndListsAreRefused) {
    TrackCommand command;
    std::string error;
    EXPECT_FALSE(ParseTrackCommand({"targets.json"}, command, error));
    EXPECT_FALSE(ParseTrackCommand({"t.json", "virtual", "--frames", "x"}, command, error));
    EXPECT_FALSE(ParseTrackCommand({"t.json", "virtual", "--bogus"}, command, error));
    // Parsing does not look at the disk, so a list that does not exist passes here and is refused
    // only by RunTrack, with exit code 1 and no result lines.
    ASSERT_TRUE(ParseTrackCommand({"/nonexistent/targets.json", "virtual"}, command, error));
    std::ostringstream out, log;
    EXPECT_EQ(RunTrack(command, out, log), 1);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace orvella::track
