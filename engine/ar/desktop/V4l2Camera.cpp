/*
 * Captures pictures through the kernel's V4L2 interface and converts them to RGB. Open runs the
 * set-up in a fixed order: check the device's capabilities, agree on a format (Configure), then
 * map and queue the buffers and start the stream (StartStreaming). WaitForFrame takes one filled
 * buffer from the driver, converts it through ToRgb and queues it again. The destructor undoes
 * whatever part of the set-up was reached, so a failed step only has to return.
 */
#include "engine/ar/desktop/V4l2Camera.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <opencv2/imgproc.hpp>

#include "engine/ar/PictureFile.h"
#include "engine/core/Log.h"

namespace engine::ar {

namespace {

// Enough to keep the driver filling one while the tracker's frame is converted.
constexpr unsigned BUFFER_COUNT = 4;
// A camera offering more is a driver bug; the lists are read in full otherwise.
constexpr unsigned MAX_ENUMERATED = 256;

// The format header builds the codes by hand, without the kernel's header; this ties them to the
// kernel's values.
static_assert(V4L2_FOURCC_YUYV == V4L2_PIX_FMT_YUYV && V4L2_FOURCC_MJPEG == V4L2_PIX_FMT_MJPEG);

// ioctl, retried when a signal interrupts it.
int Control(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

std::string ErrnoText() { return std::strerror(errno); }

// Errors that mean the device is lost; WaitForFrame treats other ioctl errors as a passing
// timeout.
bool IsGoneErrno(int error) { return error == ENODEV || error == ENXIO || error == EIO; }

// What the device offers in the formats we read: discrete sizes as they are, a range as the
// wanted size clamped into it.
std::vector<V4l2FormatOffer> ListOffers(int fd, int wantedWidth, int wantedHeight) {
    std::vector<V4l2FormatOffer> offers;
    for (unsigned i = 0; i < MAX_ENUMERATED; ++i) {
        v4l2_fmtdesc description{};
        description.index = i;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver refuses the first index past the end of its list, which ends the loop.
        if (Control(fd, VIDIOC_ENUM_FMT, &description) == -1) break;
        if (!IsReadableV4l2Format(description.pixelformat)) continue;
        for (unsigned j = 0; j < MAX_ENUMERATED; ++j) {
            v4l2_frmsizeenum size{};
            size.index = j;
            size.pixel_format = description.pixelformat;
            if (Control(fd, VIDIOC_ENUM_FRAMESIZES, &size) == -1) break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                offers.push_back({description.pixelformat, static_cast<int>(size.discrete.width),
                                  static_cast<int>(size.discrete.height)});
                continue;
            }
            // A wanted 1280 in a range of 160 to 1024 gives 1024. The range's step is not applied
            // here; the driver adjusts the size in VIDIOC_S_FMT, and Configure takes over its
            // answer.
            const auto clamp = [](int wanted, std::uint32_t low, std::uint32_t high) {
                return static_cast<int>(
                    std::min<std::uint32_t>(std::max<std::uint32_t>(wanted, low), high));
            };
            offers.push_back(
                {description.pixelformat,
                 clamp(wantedWidth, size.stepwise.min_width, size.stepwise.max_width),
                 clamp(wantedHeight, size.stepwise.min_height, size.stepwise.max_height)});
            break;  // a range is described by its first entry
        }
    }
    return offers;
}

}  // namespace

// error must not be null: each failing step writes its reason there.
std::unique_ptr<V4l2Camera> V4l2Camera::Open(const std::string& devicePath, int wantedWidth,
                                             int wantedHeight, std::string* error) {
    // Owned from the start, so each early return below runs the destructor, which closes the
    // descriptor and unmaps the buffers.
    std::unique_ptr<V4l2Camera> camera(new V4l2Camera());
    camera->_path = devicePath;
    // Non-blocking: frames are waited for with poll and a timeout, never in a read.
    camera->_fd = ::open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (camera->_fd == -1) {
        *error = "cannot open " + devicePath + ": " + ErrnoText();
        return nullptr;
    }
    v4l2_capability capability{};
    if (Control(camera->_fd, VIDIOC_QUERYCAP, &capability) == -1) {
        *error = devicePath + " is no V4L2 device";
        return nullptr;
    }
    // capabilities describes the whole physical device, device_caps the node that was opened; a
    // camera's second node may carry only metadata.
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                   ? capability.device_caps
                                   : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        *error = devicePath + " is no streaming capture device";
        return nullptr;
    }
    // Reads no further than the field, even if the name fills it without a terminator.
    camera->_cardName.assign(
        reinterpret_cast<const char*>(capability.card),
        strnlen(reinterpret_cast<const char*>(capability.card), sizeof capability.card));
    if (!camera->Configure(wantedWidth, wantedHeight, error)) return nullptr;
    if (!camera->StartStreaming(error)) return nullptr;
    return camera;
}

bool V4l2Camera::Configure(int wantedWidth, int wantedHeight, std::string* error) {
    const std::vector<V4l2FormatOffer> offers = ListOffers(_fd, wantedWidth, wantedHeight);
    const std::optional<V4l2FormatOffer> choice =
        ChooseV4l2Format(offers, wantedWidth, wantedHeight);
    if (!choice) {
        *error = _path + " offers neither YUYV nor MJPEG";
        return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<std::uint32_t>(choice->width);
    format.fmt.pix.height = static_cast<std::uint32_t>(choice->height);
    format.fmt.pix.pixelformat = choice->fourcc;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (Control(_fd, VIDIOC_S_FMT, &format) == -1) {
        *error = "setting the format of " + _path + " failed: " + ErrnoText();
        return false;
    }
    // The driver may adjust what was asked for; what it answers is what comes.
    _format = {format.fmt.pix.pixelformat, static_cast<int>(format.fmt.pix.width),
               static_cast<int>(format.fmt.pix.height)};
    // The answer is checked again because the driver may settle on another pixel format or size
    // than the one chosen.
    if (!IsReadableV4l2Format(_format.fourcc) || _format.width <= 0 || _format.height <= 0 ||
        _format.width > MAX_PICTURE_SIDE || _format.height > MAX_PICTURE_SIDE) {
        *error = _path + " answered a format that cannot be read";
        return false;
    }
    // Rows may be padded, so the driver's stride counts. Two bytes a pixel is the least a YUYV row
    // can take and serves as the floor when the driver reports less: a row 640 wide has at least
    // 1280 bytes.
    _bytesPerLine = std::max<std::size_t>(format.fmt.pix.bytesperline,
                                          static_cast<std::size_t>(_format.width) * 2);
    return true;
}

bool V4l2Camera::StartStreaming(std::string* error) {
    v4l2_requestbuffers request{};
    request.count = BUFFER_COUNT;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Control(_fd, VIDIOC_REQBUFS, &request) == -1 || request.count == 0) {
        *error = _path + " cannot stream into memory-mapped buffers";
        return false;
    }
    // The driver may grant another number of buffers than asked for, so the loop goes by its
    // count.
    for (unsigned i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Control(_fd, VIDIOC_QUERYBUF, &buffer) == -1) {
            *error = "querying a buffer of " + _path + " failed: " + ErrnoText();
            return false;
        }
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, _fd,
                             buffer.m.offset);
        if (start == MAP_FAILED) {
            *error = "mapping a buffer of " + _path + " failed: " + ErrnoText();
            return false;
        }
        // Recorded before it is queued, so the destructor unmaps it even when queueing fails.
        _buffers.push_back({start, buffer.length});
        if (Control(_fd, VIDIOC_QBUF, &buffer) == -1) {
            *error = "queueing a buffer of " + _path + " failed: " + ErrnoText();
            return false;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Control(_fd, VIDIOC_STREAMON, &type) == -1) {
        *error = "starting " + _path + " failed: " + ErrnoText();
        return false;
    }
    _bStreaming = true;
    return true;
}

V4l2Camera::~V4l2Camera() {
    // The stream stops before the buffers are unmapped, as the driver fills them while it runs.
    if (_bStreaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Control(_fd, VIDIOC_STREAMOFF, &type);
    }
    for (const Buffer& buffer : _buffers) ::munmap(buffer.start, buffer.length);
    if (_fd != -1) ::close(_fd);
}

V4l2Camera::Wait V4l2Camera::WaitForFrame(int timeoutMs, cv::Mat& rgb) {
    pollfd watched{_fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, timeoutMs);
    // A signal is reported as a timeout, leaving it to the caller to wait again.
    if (ready == -1) return errno == EINTR ? Wait::Timeout : Wait::Gone;
    if (ready == 0) return Wait::Timeout;
    // An unplugged camera wakes poll with an error instead of a frame.
    if (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) return Wait::Gone;

    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Control(_fd, VIDIOC_DQBUF, &buffer) == -1) {
        // The descriptor is non-blocking, so EAGAIN only means that no filled buffer is ready.
        if (errno == EAGAIN) return Wait::Timeout;
        return IsGoneErrno(errno) ? Wait::Gone : Wait::Timeout;
    }
    Wait answer = Wait::Timeout;
    // A frame flagged as damaged is not converted, but its buffer still goes on to be queued
    // again.
    if (buffer.index < _buffers.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        const Buffer& mapped = _buffers[buffer.index];
        const std::size_t used = std::min<std::size_t>(buffer.bytesused, mapped.length);
        // Converted before the buffer is queued again: from then on the driver may overwrite it.
        rgb = ToRgb(static_cast<const std::uint8_t*>(mapped.start), used);
        if (!rgb.empty()) answer = Wait::Frame;
    }
    // The buffer goes back to the driver whatever its frame was worth.
    if (Control(_fd, VIDIOC_QBUF, &buffer) == -1 && IsGoneErrno(errno)) return Wait::Gone;
    return answer;
}

cv::Mat V4l2Camera::ToRgb(const std::uint8_t* bytes, std::size_t size) const {
    if (_format.fourcc == V4L2_FOURCC_MJPEG) {
        cv::Mat rgb = DecodePicture(std::span<const std::uint8_t>(bytes, size), _path);
        // A camera may send a frame of another size than agreed; the tracker takes any.
        return rgb;
    }
    // YUYV: two bytes a pixel; a short frame (a driver hiccup) is dropped.
    if (size < _bytesPerLine * static_cast<std::size_t>(_format.height)) return {};
    // Wraps the driver's memory without copying it; cvtColor only reads it and writes into memory
    // that rgb owns.
    const cv::Mat yuyv(_format.height, _format.width, CV_8UC2, const_cast<std::uint8_t*>(bytes),
                       _bytesPerLine);
    cv::Mat rgb;
    cv::cvtColor(yuyv, rgb, cv::COLOR_YUV2RGB_YUYV);
    return rgb;
}

}  // namespace engine::ar
