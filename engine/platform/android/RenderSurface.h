// RenderSurface: the GL context and the drawable surface on the activity's window. On a device
// it is EglSurface; tests drive the platform with a fake.
//
// The context outlives the surfaces: Android takes the window away whenever the app goes to the
// background, and the textures, meshes and programs the engine uploaded must survive that, so
// Detach releases only the surface and keeps the context (current without a surface).
//
// Engine thread only.
#pragma once

namespace engine::android {

enum class PresentResult {
    Presented,
    // The surface no longer works (the window was replaced under it): make it again.
    SurfaceLost,
    // The GL context is gone (the driver reset the GPU): every GL object is lost with it.
    ContextLost,
};

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    // Makes the surface on `window` (an ANativeWindow* on a device) and the context current on
    // it; the context is made on the first call. False (logged) when either cannot be made.
    virtual bool Attach(void* window) = 0;
    // Releases the surface, keeping the context. Nothing when none is attached.
    virtual void Detach() = 0;
    virtual bool Attached() const = 0;
    // The surface's size in pixels (0 when none is attached).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual PresentResult Present() = 0;
};

}  // namespace engine::android
