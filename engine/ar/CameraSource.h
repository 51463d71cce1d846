// CameraSource: where camera frames come from, behind one interface for every kind of camera —
// a webcam, a recorded video or folder of pictures, the virtual camera that films a card on a
// table. The session and the tools only see this.
//
// Devices: a source offers DeviceCount() devices (cameras of a phone, /dev/video* nodes, one for
// a file). Open(index) opens one; the opened event fires once it delivers frames (at once for
// files, after the first frame for a webcam). Facing() says whether it looks at the user (a
// front camera, whose picture people expect mirrored) or away from them.
//
// Frames are pulled: Grab() answers the newest frame not yet handed out, or an empty frame when
// none is new (a webcam between two frames) — never blocking the caller for long. Ended() says
// that no frame will ever come again (the end of a video, a webcam unplugged).
//
// Threads: one thread drives a source (the session's main thread or a tool's loop); sources that
// capture on a thread of their own hide it.
#pragma once

#include <functional>
#include <string>

#include "engine/ar/CameraFrame.h"

namespace engine {
class Renderer;
}

namespace engine::ar {

enum class CameraFacing { Back, Front, Unknown };

struct CameraDeviceInfo {
    int index = 0;
    std::string name;
    CameraFacing facing = CameraFacing::Unknown;
};

class CameraSource {
public:
    using OpenedHandler = std::function<void(const CameraDeviceInfo& device)>;

    virtual ~CameraSource() = default;

    // What kind of source this is, for logs ("webcam", "virtual", "folder", "video").
    virtual std::string Kind() const = 0;
    virtual int DeviceCount() const = 0;

    // Opens device `index` (0 … DeviceCount() − 1), closing the one open before. False (logged)
    // when it cannot be opened; the source is then closed.
    virtual bool Open(int index) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The open device (index −1 when closed).
    virtual CameraDeviceInfo Device() const = 0;

    virtual CameraFrame Grab() = 0;
    virtual bool Ended() const = 0;

    // Whether the source draws its frames with the app's renderer (the virtual camera): the
    // session then calls RenderWith(renderer) in a pass of the render pipeline, once a frame.
    virtual bool DrawsWithRenderer() const { return false; }
    virtual void RenderWith(Renderer& /*renderer*/) {}

    // Asks for left-right mirrored frames from now on (a front camera shown as a mirror).
    void RequestMirror(bool mirror) { _bMirror = mirror; }
    bool MirrorRequested() const { return _bMirror; }

    // Called on the driving thread once an opened device delivers frames; replaces the last one.
    void SetOpenedHandler(OpenedHandler handler) { _onOpened = std::move(handler); }

protected:
    // For subclasses: fire the opened event (once per Open).
    void NotifyOpened(const CameraDeviceInfo& device) {
        if (_onOpened) _onOpened(device);
    }
    // Applies the mirror request to a frame about to be handed out.
    void ApplyMirror(CameraFrame& frame) const;

private:
    OpenedHandler _onOpened;
    bool _bMirror = false;
};

}  // namespace engine::ar
