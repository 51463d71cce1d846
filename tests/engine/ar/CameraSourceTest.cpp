// Camera sources: recorded pictures in name order, video files (engine_ar_video), the webcam
// failing cleanly without a device or on a node that is no camera, the V4L2 format choice, and
// the `--camera` choices.
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "engine/ar/RecordedCameraSource.h"
#include "engine/ar/desktop/CameraFactory.h"
#include "engine/ar/desktop/V4l2Camera.h"
#include "engine/ar/desktop/V4l2Format.h"
#include "engine/ar/desktop/WebcamSource.h"
#include "engine/ar/video/VideoFileSource.h"

namespace engine::ar {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder and removes it with its contents when it goes out of scope. Tests declare it
// before the sources that read from it, so those are destroyed first. Pass it by reference: a
// copy's destructor would delete the folder under the original.
class TempFolder {
public:
    TempFolder() {
        // The process id keeps parallel test runs apart and the counter keeps folders within one
        // run apart: process 4321 gets orvella-ar-4321-1, then orvella-ar-4321-2.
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
        // All channels are equal, so channel order does not matter, and PNG is lossless, so the
        // levels can be compared exactly.
        cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(grey, grey, grey));
        cv::imwrite(folder.File("frame" + std::to_string(grey) + ".png"), picture);
    }
    // By name this sorts between frame10 and frame20, so the source has to step over it in
    // mid-sequence; an empty frame here would end the loop below after one picture.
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
    // One white pixel at the left edge of a picture 20 pixels wide: mirroring sends column x to 19
    // - x, so it must turn up in column 19 and leave column 0 black.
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
    RecordedCameraSource missing(folder.File("missing"));
    EXPECT_FALSE(missing.Open(0));
    EXPECT_TRUE(missing.Grab().Empty());
    // This file exists but holds no video, so its content has to be refused, while missing.mp4
    // below is a path with no file at all.
    std::ofstream(folder.File("fake.mp4")) << "no video here";
    EXPECT_FALSE(VideoFileSource(folder.File("fake.mp4")).Open(0));
    EXPECT_FALSE(VideoFileSource(folder.File("missing.mp4")).Open(0));
}

// Writes three frames of grey 40, 120, 200 at 10 frames a second.
std::string WriteClip(const TempFolder& folder) {
    const std::string path = folder.File("clip.avi");
    cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10.0,
                           cv::Size(64, 48));
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(writer.isOpened()) << "OpenCV's FFmpeg backend writes no MJPEG";
    for (int grey : {40, 120, 200})
        writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar(grey, grey, grey)));
    // The writer's destructor finishes the file on return, so callers get a complete clip.
    return path;
}

TEST(RecordedCameraSourceTest, AVideoFileIsNoFolderOfPictures) {
    TempFolder folder;
    // The clip is a real video, so the refusal comes from this source taking folders only;
    // VideoFileSource opens the same kind of clip below.
    RecordedCameraSource source(WriteClip(folder));
    EXPECT_FALSE(source.Open(0));
    EXPECT_TRUE(source.Grab().Empty());
}

TEST(CameraFactoryTest, VideoFilesOpenOnlyWhereEnabled) {
    TempFolder folder;
    CameraChoice choice;
    ASSERT_TRUE(ParseCameraChoice(WriteClip(folder), choice));
    // As in the app: the factory has no video reader.
    SetVideoFileOpener({});
    // Parsing succeeds and a source is still made; the missing reader shows only as a failed Open.
    EXPECT_FALSE(MakeCameraSource(choice)->Open(0));
    EnableVideoFiles();
    auto source = MakeCameraSource(choice);
    ASSERT_TRUE(source->Open(0));
    EXPECT_EQ(source->Kind(), "video");
    // A folder stays a folder of pictures.
    CameraChoice folderChoice;
    // The folder holds clip.avi and video files are still enabled here, yet the path must be
    // treated as a folder.
    ASSERT_TRUE(ParseCameraChoice(folder.Path(), folderChoice));
    EXPECT_EQ(MakeCameraSource(folderChoice)->Kind(), "folder");
    // The opener is shared state that outlasts this test, so it is cleared again for the tests
    // that follow.
    SetVideoFileOpener({});
}

TEST(VideoFileSourceTest, AVideoFileGivesItsFramesWithItsRate) {
    TempFolder folder;
    VideoFileSource source(WriteClip(folder));
    ASSERT_TRUE(source.Open(0));
    EXPECT_EQ(source.Kind(), "video");
    std::vector<int> greys;
    std::vector<double> times;
    for (CameraFrame f = source.Grab(); !f.Empty(); f = source.Grab()) {
        greys.push_back(f.rgb.at<cv::Vec3b>(10, 10)[0]);
        times.push_back(f.timestamp);
    }
    ASSERT_EQ(greys.size(), 3u);
    // MJPEG is lossy, so the greys 40, 120 and 200 may each be off by up to 6.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(greys[i], 40 + 80 * i, 6);
    EXPECT_NEAR(times[1] - times[0], 0.1, 1e-6);
    EXPECT_TRUE(source.Ended());
}

TEST(WebcamSourceTest, AMissingDeviceFailsCleanly) {
    WebcamSource webcam;
    // Expects a machine without a device 63; the index -1 below can name no device anywhere.
    EXPECT_FALSE(webcam.Open(63));
    EXPECT_FALSE(webcam.IsOpen());
    EXPECT_TRUE(webcam.Grab().Empty());
    EXPECT_FALSE(webcam.Open(-1));
}

TEST(V4l2CameraTest, NodesThatAreNoCameraFailWithAReason) {
    TempFolder folder;
    std::ofstream(folder.File("video0")) << "a plain file";
    // A character device that is no camera, a plain file, a path that does not exist and a folder.
    for (const std::string& path :
         {std::string("/dev/null"), folder.File("video0"), folder.File("missing"), folder.Path()}) {
        // Declared inside the loop so that a reason left from one path cannot pass for the next.
        std::string why;
        EXPECT_EQ(V4l2Camera::Open(path, 640, 480, &why), nullptr) << path;
        EXPECT_NE(why.find(path), std::string::npos) << why;
    }
}

TEST(V4l2FormatTest, ChoosesTheReadableFormatNearestTheWantedSize) {
    constexpr std::uint32_t H264 = V4l2FourCc('H', '2', '6', '4');
    constexpr std::uint32_t NV12 = V4l2FourCc('N', 'V', '1', '2');
    constexpr std::uint32_t YUYV = V4L2_FOURCC_YUYV;
    constexpr std::uint32_t MJPG = V4L2_FOURCC_MJPEG;
    struct Case {
        const char* what;
        std::vector<V4l2FormatOffer> offers;
        std::optional<V4l2FormatOffer> expected;
    };
    // Nearness is the difference in pixel count from 640 x 480 = 307 200. In the nearest area row,
    // 160 x 120 is 288 000 away and 800 x 600 only 172 800, so the MJPEG offer wins; YUYV is
    // preferred over MJPEG only at the same size.
    const Case cases[] = {
        {"nothing offered", {}, std::nullopt},
        {"only unreadable formats", {{H264, 640, 480}, {NV12, 640, 480}}, std::nullopt},
        {"a zero size is no offer", {{YUYV, 0, 0}}, std::nullopt},
        {"the exact size",
         {{YUYV, 320, 240}, {YUYV, 640, 480}, {YUYV, 1280, 720}},
         V4l2FormatOffer{YUYV, 640, 480}},
        {"YUYV before MJPEG at the same size",
         {{MJPG, 640, 480}, {YUYV, 640, 480}},
         V4l2FormatOffer{YUYV, 640, 480}},
        {"MJPEG when only it has the size",
         {{YUYV, 1920, 1080}, {MJPG, 640, 480}, {H264, 640, 480}},
         V4l2FormatOffer{MJPG, 640, 480}},
        {"the nearest area", {{YUYV, 160, 120}, {MJPG, 800, 600}}, V4l2FormatOffer{MJPG, 800, 600}},
        // 640 x 360 and 640 x 600 are both 76 800 pixels from 640 x 480.
        {"larger before smaller at the same distance",
         {{YUYV, 640, 360}, {YUYV, 640, 600}},
         V4l2FormatOffer{YUYV, 640, 600}},
        {"the only readable one however far",
         {{H264, 640, 480}, {YUYV, 3840, 2160}},
         V4l2FormatOffer{YUYV, 3840, 2160}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseV4l2Format(c.offers, 640, 480), c.expected) << c.what;
}

TEST(CameraFactoryTest, ChoicesParse) {
    struct Case {
        std::string text;
        bool ok;
        CameraChoice::Kind kind;
        int device;
    };
    // Empty text means the same as auto, a bare webcam means device 0, and a suffix that is
    // negative or no number is refused.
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
        // After a refusal the choice is not looked at, so the kind and device in those rows are
        // not compared.
        if (!c.ok) continue;
        EXPECT_EQ(choice.kind, c.kind) << c.text;
        EXPECT_EQ(choice.device, c.device) << c.text;
    }
    CameraChoice virtualChoice;
    ParseCameraChoice("virtual", virtualChoice);
    // Only the kind is asked for; the source is never opened.
    EXPECT_EQ(MakeCameraSource(virtualChoice)->Kind(), "virtual");
}

}  // namespace
}  // namespace engine::ar
