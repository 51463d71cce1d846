// The host's camera as a camera source, on a fake host: startCamera/stopCamera through a test
// host bridge, and frames pushed on threads of the test as the host's camera thread would.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ar/host/HostCameraSource.h"
#include "engine/platform/TestHostBridge.h"

namespace engine::ar {
namespace {

// The tests put a HostCameraSource between two fakes and look at what comes out. On one side
// TestHostBridge holds the permission, answers startCamera and stopCamera and records the calls;
// on the other FakeHostCamera keeps the sink the source installs and pushes grey frames into it. A
// test sets up the bridge, calls Open, pushes frames and pulls them back with Grab. Permission and
// the startCamera result must be set before Open, since Open fails without them.
constexpr const char* HOST_CLASS = "cc.test.Host";
constexpr const char* CAMERA_PERMISSION = "android.permission.CAMERA";
// 33 ms in nanoseconds, so two frames this far apart must come out 0.033 s apart.
constexpr std::int64_t FRAME_NS = 33'000'000;

// The host's side of the frames: holds the sink, and calls it outside its lock (the weaker
// promise: a frame may still reach a sink that is being replaced).
class FakeHostCamera {
public:
    HostLumaSinkSetter Setter() {
        return [this](HostLumaSink sink) {
            std::lock_guard lock(_mutex);
            _sink = std::move(sink);
        };
    }
    bool HasSink() {
        std::lock_guard lock(_mutex);
        return static_cast<bool>(_sink);
    }
    // A grey frame whose pixels are all `value`, except the left column at 0 (to see mirrors).
    void Push(int width, int height, std::int64_t timestampNs, std::uint8_t value) {
        // The cast comes before the product, so the size is computed in size_t and not in int.
        std::vector<std::uint8_t> luma(static_cast<std::size_t>(width) * height, value);
        // With 8 by 6 this clears bytes 0, 8, 16 up to 40. The dark column then shows at x = 0 in
        // a plain frame and at x = 7 in a mirrored one.
        for (int y = 0; y < height; ++y) luma[static_cast<std::size_t>(y) * width] = 0;
        // The sink runs inside this call and the pixels are freed on return, so a sink must copy
        // what it wants to keep.
        PushRaw({width, height, timestampNs, luma.data(), luma.size()});
    }
    // The copy keeps the function object alive while it runs, even if the setter replaces _sink
    // meanwhile. Calling it under the lock would rule out the late frame that the closing test is
    // there to provoke. With no sink installed the frame is dropped.
    void PushRaw(const HostLumaFrame& frame) {
        HostLumaSink sink;
        {
            std::lock_guard lock(_mutex);
            sink = _sink;
        }
        if (sink) sink(frame);
    }

private:
    std::mutex _mutex;
    HostLumaSink _sink;
};

class HostCameraSourceTest : public ::testing::Test {
protected:
    HostCameraSourceTest() {
        bridge.Grant(CAMERA_PERMISSION);
        bridge.SetResult(HOST_CLASS, "startCamera", true);
    }
    HostCameraOptions Options() const {
        HostCameraOptions options;
        options.hostClass = HOST_CLASS;
        return options;
    }
    // Grabs until a frame comes, bounded by the wall clock.
    static CameraFrame GrabWithin(CameraSource& source, std::chrono::seconds limit) {
        // The steady clock does not jump when the system time is set, so the limit holds.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            CameraFrame frame = source.Grab();
            if (!frame.Empty()) return frame;
            std::this_thread::yield();
        }
        // On timeout the empty frame makes the caller's check fail instead of hanging the test.
        return {};
    }

    // Both fakes outlive the sources, which are locals of the test bodies: a source's destructor
    // still calls the bridge and clears the sink.
    TestHostBridge bridge;
    FakeHostCamera host;
};

TEST_F(HostCameraSourceTest, FramesFromTheCameraThreadComeOnceWithTheirTimestamps) {
    HostCameraSource source(bridge, host.Setter(), Options());
    int opened = 0;
    source.SetOpenedHandler([&](const CameraDeviceInfo& device) {
        ++opened;
        EXPECT_EQ(device.facing, CameraFacing::Back);
    });
    ASSERT_TRUE(source.Open(0));
    const auto starts = bridge.CallsTo(HOST_CLASS, "startCamera");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, (std::vector<HostValue>{std::int64_t{640}, std::int64_t{480}}));
    EXPECT_TRUE(source.Grab().Empty());
    EXPECT_EQ(opened, 0) << "the opened event waits for the first frame";

    const std::int64_t start = 5'000'000'000;
    // Joining before Grab means the push is over, so a single Grab must see the frame and no
    // waiting is needed.
    std::thread([&] { host.Push(8, 6, start, 200); }).join();
    CameraFrame first = source.Grab();
    ASSERT_FALSE(first.Empty());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(first.Width(), 8);
    EXPECT_EQ(first.Height(), 6);
    EXPECT_EQ(first.rgb.type(), CV_8UC3);
    // at() takes row, then column: (2, 3) is an ordinary pixel with the grey copied into all three
    // channels, (2, 0) lies in the dark column.
    EXPECT_EQ(first.rgb.at<cv::Vec3b>(2, 3), cv::Vec3b(200, 200, 200));
    EXPECT_EQ(first.rgb.at<cv::Vec3b>(2, 0), cv::Vec3b(0, 0, 0));
    // Time counts from the first frame: the host's 5 s becomes 0.0, and the next frame 33,000,000
    // ns later becomes 0.033.
    EXPECT_DOUBLE_EQ(first.timestamp, 0.0);
    EXPECT_EQ(first.index, 0u);
    EXPECT_TRUE(first.intrinsics.IsValid());
    EXPECT_TRUE(source.Grab().Empty()) << "each frame is handed out once";

    source.RequestMirror(true);
    std::thread([&] { host.Push(8, 6, start + FRAME_NS, 100); }).join();
    CameraFrame second = source.Grab();
    ASSERT_FALSE(second.Empty());
    EXPECT_EQ(opened, 1);
    EXPECT_NEAR(second.timestamp, 0.033, 1e-9);
    EXPECT_EQ(second.index, 1u);
    EXPECT_TRUE(second.bMirrored);
    EXPECT_EQ(second.rgb.at<cv::Vec3b>(2, 7), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(second.rgb.at<cv::Vec3b>(2, 0), cv::Vec3b(100, 100, 100));

    source.Close();
    EXPECT_EQ(bridge.CallsTo(HOST_CLASS, "stopCamera").size(), 1u);
    EXPECT_FALSE(host.HasSink());
    EXPECT_FALSE(source.IsOpen());
    host.Push(8, 6, start + 2 * FRAME_NS, 50);
    EXPECT_TRUE(source.Grab().Empty());
}

TEST_F(HostCameraSourceTest, ABurstKeepsOnlyTheNewestFrame) {
    HostCameraSource source(bridge, host.Setter(), Options());
    ASSERT_TRUE(source.Open(0));
    std::thread([&] {
        // The values run from 10 to 19, so 19 proves that the last push won. The index is still 0
        // because it counts frames handed out, not frames pushed.
        for (int i = 0; i < 10; ++i)
            host.Push(4, 4, (i + 1) * FRAME_NS, static_cast<std::uint8_t>(10 + i));
    }).join();
    CameraFrame frame = source.Grab();
    ASSERT_FALSE(frame.Empty());
    EXPECT_EQ(frame.rgb.at<cv::Vec3b>(1, 1)[0], 19);
    EXPECT_EQ(frame.index, 0u);
    EXPECT_TRUE(source.Grab().Empty());
}

TEST_F(HostCameraSourceTest, FramesThatDoNotAddUpAreRefused) {
    HostCameraSource source(bridge, host.Setter(), Options());
    ASSERT_TRUE(source.Open(0));
    const std::vector<std::uint8_t> luma(64, 7);
    struct Case {
        const char* what;
        HostLumaFrame frame;
    };
    // The buffer has 64 bytes: 8 by 9 needs 72 and is short. The product of -4 and -4 is 16, so a
    // check of the product alone would let it pass, and 2^20 times 2^20 is 2^40, which does not
    // fit in 32 bits. No frame has been accepted yet, so an old timestamp cannot be the reason for
    // a refusal.
    const std::vector<Case> cases = {
        {"no width", {0, 4, FRAME_NS, luma.data(), luma.size()}},
        {"no height", {4, 0, FRAME_NS, luma.data(), luma.size()}},
        {"negative size", {-4, -4, FRAME_NS, luma.data(), luma.size()}},
        {"short luma", {8, 9, FRAME_NS, luma.data(), luma.size()}},
        {"no bytes", {4, 4, FRAME_NS, nullptr, 16}},
        {"absurd size", {1 << 20, 1 << 20, FRAME_NS, luma.data(), luma.size()}},
    };
    for (const Case& c : cases) {
        host.PushRaw(c.frame);
        EXPECT_TRUE(source.Grab().Empty()) << c.what;
    }
    // A buffer longer than the 16 bytes needed is accepted. This frame sets the mark at 66 ms that
    // the next two, at 66 and 33 ms, fail to pass.
    host.PushRaw({4, 4, 2 * FRAME_NS, luma.data(), luma.size()});
    ASSERT_FALSE(source.Grab().Empty());
    host.PushRaw({4, 4, 2 * FRAME_NS, luma.data(), luma.size()});
    EXPECT_TRUE(source.Grab().Empty()) << "a timestamp that does not move on";
    host.PushRaw({4, 4, FRAME_NS, luma.data(), luma.size()});
    EXPECT_TRUE(source.Grab().Empty()) << "a timestamp that goes back";
}

TEST_F(HostCameraSourceTest, OpenFailsCleanlyWhenTheHostCannot) {
    {
        HostCameraSource source(bridge, host.Setter(), Options());
        // Index 1 is refused although startCamera would still answer true; after that the host
        // answers false, then with an empty value.
        EXPECT_FALSE(source.Open(1));
        bridge.SetResult(HOST_CLASS, "startCamera", false);
        EXPECT_FALSE(source.Open(0));
        bridge.SetResult(HOST_CLASS, "startCamera", HostValue{});
        EXPECT_FALSE(source.Open(0));
        EXPECT_FALSE(source.IsOpen());
        EXPECT_EQ(source.Device().index, -1);
        EXPECT_FALSE(host.HasSink());
        host.Push(4, 4, FRAME_NS, 1);
        EXPECT_TRUE(source.Grab().Empty());
    }
    // Checked after the scope has ended, so a stop from the destructor would be counted too.
    EXPECT_TRUE(bridge.CallsTo(HOST_CLASS, "stopCamera").empty()) << "nothing was started";
}

TEST_F(HostCameraSourceTest, WithoutThePermissionOpenAsksForIt) {
    // A bridge of its own, because the fixture's constructor has already granted the permission on
    // the shared one.
    TestHostBridge fresh;
    fresh.bGrantOnRequest = false;
    fresh.SetResult(HOST_CLASS, "startCamera", true);
    HostCameraSource source(fresh, host.Setter(), Options());
    EXPECT_FALSE(source.Open(0));
    EXPECT_EQ(fresh.Requests(), std::vector<std::string>{CAMERA_PERMISSION});
    EXPECT_TRUE(fresh.CallsTo(HOST_CLASS, "startCamera").empty());
    fresh.Grant(CAMERA_PERMISSION);
    EXPECT_TRUE(source.Open(0));
}

// A camera thread pushing without pause while the source opens, takes a frame and closes, again
// and again: nothing arrives after a close, and nothing is touched after it is freed (run under
// ThreadSanitizer and AddressSanitizer).
TEST_F(HostCameraSourceTest, CloseWhileAFrameIsBeingPushedIsSafe) {
    std::atomic<bool> stop{false};
    std::thread camera([&] {
        // The timestamp keeps rising across all rounds, so no source refuses a frame for going
        // back in time.
        std::int64_t timestamp = 0;
        while (!stop) host.Push(16, 12, timestamp += FRAME_NS, 90);
    });
    for (int round = 0; round < 20; ++round) {
        auto source = std::make_unique<HostCameraSource>(bridge, host.Setter(), Options());
        ASSERT_TRUE(source->Open(0));
        EXPECT_FALSE(GrabWithin(*source, std::chrono::seconds(10)).Empty()) << "round " << round;
        if (round % 2 == 0) {
            // Ten rounds close here and again in the destructor, ten only in the destructor. The
            // total of 20 stops below shows that the second close does not stop the camera twice.
            source->Close();
            EXPECT_TRUE(source->Grab().Empty());
        }
        source.reset();  // the other rounds close in the destructor
        EXPECT_FALSE(host.HasSink());
    }
    // The thread uses the fixture's host, so it must end before the fixture is destroyed.
    stop = true;
    camera.join();
    EXPECT_EQ(bridge.CallsTo(HOST_CLASS, "stopCamera").size(), 20u);
}

}  // namespace
}  // namespace engine::ar
