// Camera sources: recorded pictures in name order, the webcam failing cleanly without a device,
// and the `--camera` choices.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "engine/ar/CameraFactory.h"
#include "engine/ar/RecordedCameraSource.h"
#include "engine/ar/WebcamSource.h"

namespace engine::ar {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        _path = fs::temp_directory_path() /
                ("orvella-ar-" + std::to_string(::getpid()) + "-" + std::to_string(++_count));
        fs::create_directories(_path);
    }
    ~TempFolder() { fs::remove_all(_path); }
    std::string File(const std::string& name) const { return (_path / name).string(); }
    std::string Path() const { return _path.string(); }

private:
    fs::path _path;
    static inline int _count = 0;
};

TEST(RecordedCameraSourceTest, FolderPicturesComeInNameOrderAndBrokenOnesAreSkipped) {
    TempFolder folder;
    // Written out of order; the grey level tells which one a frame is.
    for (int grey : {30, 10, 20}) {
        cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(grey, grey, grey));
        cv::imwrite(folder.File("frame" + std::to_string(grey) + ".png"), picture);
    }
    std::ofstream(folder.File("frame15.png")) << "not a picture";
    std::ofstream(folder.File("notes.txt")) << "ignored";

    RecordedCameraSource source(folder.Path());
    int opened = 0;
    source.SetOpenedHandler([&](const CameraDeviceInfo& device) {
        ++opened;
        EXPECT_EQ(device.index, 0);
    });
    ASSERT_TRUE(source.Open(0));
    EXPECT_EQ(opened, 1);
    std::vector<int> greys;
    std::vector<double> times;
    for (CameraFrame f = source.Grab(); !f.Empty(); f = source.Grab()) {
        greys.push_back(f.rgb.at<cv::Vec3b>(0, 0)[0]);
        times.push_back(f.timestamp);
        EXPECT_TRUE(f.intrinsics.IsValid());
    }
    EXPECT_EQ(greys, (std::vector<int>{10, 20, 30}));
    EXPECT_LT(times[0], times[1]);
    EXPECT_TRUE(source.Ended());
}

TEST(RecordedCameraSourceTest, MirrorRequestFlipsFramesAndPrincipalPoint) {
    TempFolder folder;
    cv::Mat picture(10, 20, CV_8UC3, cv::Scalar(0, 0, 0));
    picture.at<cv::Vec3b>(0, 0) = {255, 255, 255};
    cv::imwrite(folder.File("a.png"), picture);
    RecordedCameraSource source(folder.Path());
    source.RequestMirror(true);
    ASSERT_TRUE(source.Open(0));
    CameraFrame frame = source.Grab();
    ASSERT_FALSE(frame.Empty());
    EXPECT_TRUE(frame.bMirrored);
    EXPECT_EQ(frame.rgb.at<cv::Vec3b>(0, 19)[0], 255);
    EXPECT_EQ(frame.rgb.at<cv::Vec3b>(0, 0)[0], 0);
}

TEST(RecordedCameraSourceTest, MissingOrEmptySourcesDoNotOpen) {
    TempFolder folder;
    EXPECT_FALSE(RecordedCameraSource(folder.Path()).Open(0));
    RecordedCameraSource video(folder.File("missing.mp4"));
    EXPECT_FALSE(video.Open(0));
    EXPECT_TRUE(video.Grab().Empty());
    std::ofstream(folder.File("fake.mp4")) << "no video here";
    EXPECT_FALSE(RecordedCameraSource(folder.File("fake.mp4")).Open(0));
}

TEST(RecordedCameraSourceTest, AVideoFileGivesItsFramesWithItsRate) {
    TempFolder folder;
    const std::string path = folder.File("clip.avi");
    cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10.0,
                           cv::Size(64, 48));
    ASSERT_TRUE(writer.isOpened()) << "OpenCV's FFmpeg backend writes no MJPEG";
    for (int grey : {40, 120, 200}) writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar(grey, grey, grey)));
    writer.release();
    RecordedCameraSource source(path);
    ASSERT_TRUE(source.Open(0));
    EXPECT_EQ(source.Kind(), "video");
    std::vector<int> greys;
    std::vector<double> times;
    for (CameraFrame f = source.Grab(); !f.Empty(); f = source.Grab()) {
        greys.push_back(f.rgb.at<cv::Vec3b>(10, 10)[0]);
        times.push_back(f.timestamp);
    }
    ASSERT_EQ(greys.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(greys[i], 40 + 80 * i, 6);
    EXPECT_NEAR(times[1] - times[0], 0.1, 1e-6);
    EXPECT_TRUE(source.Ended());
}

TEST(WebcamSourceTest, AMissingDeviceFailsCleanly) {
    WebcamSource webcam;
    EXPECT_FALSE(webcam.Open(63));
    EXPECT_FALSE(webcam.IsOpen());
    EXPECT_TRUE(webcam.Grab().Empty());
    EXPECT_FALSE(webcam.Open(-1));
}

TEST(CameraFactoryTest, ChoicesParse) {
    struct Case {
        std::string text;
        bool ok;
        CameraChoice::Kind kind;
        int device;
    };
    const Case cases[] = {
        {"", true, CameraChoice::Kind::Auto, 0},
        {"auto", true, CameraChoice::Kind::Auto, 0},
        {"virtual", true, CameraChoice::Kind::Virtual, 0},
        {"webcam", true, CameraChoice::Kind::Webcam, 0},
        {"webcam:2", true, CameraChoice::Kind::Webcam, 2},
        {"webcam:x", false, CameraChoice::Kind::Webcam, 0},
        {"webcam:-1", false, CameraChoice::Kind::Webcam, 0},
        {"shots/", true, CameraChoice::Kind::Recorded, 0},
    };
    for (const Case& c : cases) {
        CameraChoice choice;
        EXPECT_EQ(ParseCameraChoice(c.text, choice), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(choice.kind, c.kind) << c.text;
        EXPECT_EQ(choice.device, c.device) << c.text;
    }
    CameraChoice virtualChoice;
    ParseCameraChoice("virtual", virtualChoice);
    EXPECT_EQ(MakeCameraSource(virtualChoice)->Kind(), "virtual");
}

}  // namespace
}  // namespace engine::ar
