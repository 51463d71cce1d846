/*
 * Implements the renderer on OpenGL, with one code path for GL ES 3.0 and desktop GL 3.3. Create
 * loads the GL functions and checks the version; textures, buffers and render targets are then
 * known to callers by handles that are looked up in maps on use. A frame runs from BeginFrame,
 * which forgets all cached GL state, through SetRenderTarget, Clear and Draw to EndFrame, which
 * collects driver errors. Draw validates the whole call first, then sends only the render state
 * that differs from the last one applied. Code that changes such state directly has to clear
 * _stateKnown, as Clear does. The GL context must be current for all of it, the destructor
 * included.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

GLenum CompareToGl(CompareFunc f) {
    switch (f) {
        case CompareFunc::Never:
            return GL_NEVER;
        case CompareFunc::Less:
            return GL_LESS;
        case CompareFunc::LessEqual:
            return GL_LEQUAL;
        case CompareFunc::Equal:
            return GL_EQUAL;
        case CompareFunc::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunc::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunc::Greater:
            return GL_GREATER;
        case CompareFunc::Always:
            return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

GLenum StencilOpToGl(StencilOp op) {
    switch (op) {
        case StencilOp::Keep:
            return GL_KEEP;
        case StencilOp::Zero:
            return GL_ZERO;
        case StencilOp::Replace:
            return GL_REPLACE;
        case StencilOp::Increment:
            return GL_INCR;
        case StencilOp::Decrement:
            return GL_DECR;
        case StencilOp::Invert:
            return GL_INVERT;
    }
    return GL_KEEP;
}

GLenum PrimitiveToGl(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Triangles:
            return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveType::Lines:
            return GL_LINES;
    }
    return GL_TRIANGLES;
}

// Reads the major and minor number from the GL_VERSION text and tells ES from desktop by its
// prefix. "OpenGL ES 3.2 build" gives ES, 3 and 2; "4.6.0 Core" has no prefix and gives desktop, 4
// and 6. Null text, which GL returns without a current context, and text without two numbers give
// false.
bool ParseVersion(const char* text, bool& desktop, int& major, int& minor) {
    if (text == nullptr) {
        return false;
    }
    const char* es = std::strstr(text, "OpenGL ES ");
    desktop = es == nullptr;
    const char* numbers = desktop ? text : es + std::strlen("OpenGL ES ");
    return std::sscanf(numbers, "%d.%d", &major, &minor) == 2;
}

// The overlap of two rectangles. {10, 10, 100, 50} with {0, 0, 64, 64} gives x from 10 to 64 and y
// from 10 to 60, so {10, 10, 54, 50}. Rectangles that only touch, or lie apart, give zero width
// and height, never negative ones.
IntRect Intersect(IntRect a, IntRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) {
        return {x0, y0, 0, 0};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Gives a fully initialised renderer or null; the destructor cleans up after an Init that failed.
std::unique_ptr<GlRenderer> GlRenderer::Create(GetProcAddress getProcAddress) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    if (!renderer->Init(getProcAddress)) {
        return nullptr;
    }
    return renderer;
}

bool GlRenderer::Init(GetProcAddress getProcAddress) {
    if (getProcAddress == nullptr) {
        Log::Error("RENDER: no GL loader given");
        return false;
    }
    // Load answers with the name of a function it could not find, so null means success. It has to
    // come before any other use of _gl.
    if (const char* missing = _gl.Load(getProcAddress)) {
        Log::Error("RENDER: the GL context lacks {}", missing);
        return false;
    }
    const char* version = reinterpret_cast<const char*>(_gl.GetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(_gl.GetString(GL_RENDERER));
    int major = 0, minor = 0;
    if (!ParseVersion(version, _desktop, major, minor)) {
        Log::Error("RENDER: cannot read the GL version (is a context current?)");
        return false;
    }
    // Desktop 3.2 is refused and 3.3 or 4.1 accepted; for ES any 3.x will do. These are the
    // versions whose shader languages PrepareSource writes into the sources.
    const bool enough = _desktop ? (major > 3 || (major == 3 && minor >= 3)) : major >= 3;
    if (!enough) {
        Log::Error("RENDER: GL '{}' is too old; GL ES 3.0 or GL 3.3 is needed", version);
        return false;
    }
    _version = version;
    _rendererName = renderer ? renderer : "";
    // A desktop core profile draws nothing without a vertex array object. This single one stays
    // bound, and the attribute setup and the element buffer binding live in it.
    _gl.GenVertexArrays(1, &_vao);
    _gl.BindVertexArray(_vao);
    _gl.GenBuffers(1, &_streamVertices);
    _gl.GenBuffers(1, &_streamIndices);
    // GL's default of 4 expects rows padded to four bytes. An Alpha8 picture 5 texels wide has
    // 5-byte rows, and GL would step 8 bytes for each and skew it; callers hand over tightly
    // packed rows.
    _gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    Log::Info("RENDER: {} on {}", _version, _rendererName);
    return true;
}

GlRenderer::~GlRenderer() {
    if (_gl.DeleteProgram == nullptr) {
        return;
    }
    for (auto& [name, program] : _programs) {
        _gl.DeleteProgram(program.id);
    }
    // A target's colour texture is an ordinary entry in _textures and is deleted by the next loop.
    // GL ignores the name 0, so a target without a depth or stencil buffer needs no special case.
    for (auto& [id, target] : _targets) {
        _gl.DeleteFramebuffers(1, &target.framebuffer);
        _gl.DeleteRenderbuffers(1, &target.depthStencil);
    }
    for (auto& [id, texture] : _textures) {
        _gl.DeleteTextures(1, &texture.id);
    }
    for (auto& [id, buffer] : _buffers) {
        _gl.DeleteBuffers(1, &buffer.id);
    }
    _gl.DeleteBuffers(1, &_streamVertices);
    _gl.DeleteBuffers(1, &_streamIndices);
    _gl.DeleteVertexArrays(1, &_vao);
}

std::string GlRenderer::Description() const {
    return "gl " + _version + " (" + _rendererName + ")";
}

// ---- Shaders ----

std::string GlRenderer::PrepareSource(std::string_view source) const {
    // Skip leading blank lines and find the version line; sources without one get ours.
    size_t start = source.find_first_not_of(" \t\r\n");
    std::string_view body = source;
    if (start != std::string_view::npos && source.substr(start).starts_with("#version")) {
        const size_t eol = source.find('\n', start);
        // A source that is nothing but a version line without a newline leaves an empty body.
        body = eol == std::string_view::npos ? std::string_view{} : source.substr(eol + 1);
    }
    // The version must be the first line of a shader, which is why an existing one is cut off
    // rather than followed by ours. The same source can so be compiled for either kind of context.
    std::string out = _desktop ? "#version 330 core\n" : "#version 300 es\n";
    out += "#line 2\n";
    out += body;
    return out;
}

GLuint GlRenderer::CompileStage(GLenum stage, std::string_view source, std::string_view name) {
    const std::string text = PrepareSource(source);
    const GLchar* pointer = text.c_str();
    GLuint shader = _gl.CreateShader(stage);
    // The null length array tells GL the text ends at its terminator, which is why a std::string
    // is built even from a string_view. GL copies the text during this call.
    _gl.ShaderSource(shader, 1, &pointer, nullptr);
    _gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    _gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        _gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the terminator and can be 0; at least one byte keeps the
        // buffer usable. Logging through c_str() stops at the terminator, so no padding is
        // printed.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        _gl.GetShaderInfoLog(shader, length, nullptr, log.data());
        Log::Error("RENDER: {} shader of '{}' does not compile: {}",
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", name, log.c_str());
        _gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds the new program completely before touching the map, so a source that fails to compile or
// link leaves an earlier shader of the same name working.
bool GlRenderer::LoadShader(std::string_view name, std::string_view vertexSource,
                            std::string_view fragmentSource) {
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, name);
    const GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fragmentSource, name) : 0;
    if (vs == 0 || fs == 0) {
        if (vs) {
            _gl.DeleteShader(vs);
        }
        return false;
    }
    const GLuint program = _gl.CreateProgram();
    _gl.AttachShader(program, vs);
    _gl.AttachShader(program, fs);
    _gl.LinkProgram(program);
    // GL only marks attached shaders for deletion and frees them together with the program, so
    // they can be given up before the link result is known.
    _gl.DeleteShader(vs);
    _gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    _gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        _gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        _gl.GetProgramInfoLog(program, length, nullptr, log.data());
        Log::Error("RENDER: shader '{}' does not link: {}", name, log.c_str());
        _gl.DeleteProgram(program);
        return false;
    }
    auto it = _programs.find(name);
    if (it != _programs.end()) {
        // GL may hand the deleted program's number to a later one. With the old number still
        // cached, Draw would take that new program for bound and skip UseProgram.
        if (_boundProgram == it->second.id) {
            _boundProgram = 0;
        }
        _gl.DeleteProgram(it->second.id);
        // The location cache starts empty, because uniform locations belong to one linked program
        // and can differ after a reload.
        it->second = Program{program, {}};
    } else {
        _programs.emplace(std::string(name), Program{program, {}});
    }
    return true;
}

bool GlRenderer::HasShader(std::string_view name) const {
    return _programs.find(name) != _programs.end();
}

// Asks GL once per program and name. The answer -1 for a name the program does not use is cached
// as well, so callers must check for it, but it costs no further driver call.
GLint GlRenderer::UniformLocation(Program& program, std::string_view name) {
    auto it = program.locations.find(name);
    if (it != program.locations.end()) {
        return it->second;
    }
    const std::string key(name);
    const GLint location = _gl.GetUniformLocation(program.id, key.c_str());
    program.locations.emplace(key, location);
    return location;
}

// ---- Textures ----

TextureId GlRenderer::CreateTexture(const TextureDesc& desc, const void* pixels) {
    if (desc.width <= 0 || desc.height <= 0) {
        Log::Error("RENDER: texture size {}x{} is not valid", desc.width, desc.height);
        return {};
    }
    // Asking the limit first gives a clear log line and an empty handle instead of a GL error that
    // would only show up in EndFrame.
    GLint maxSize = 0;
    _gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (desc.width > maxSize || desc.height > maxSize) {
        Log::Error("RENDER: texture {}x{} exceeds the GL limit {}", desc.width, desc.height,
                   maxSize);
        return {};
    }
    GLuint id = 0;
    _gl.GenTextures(1, &id);
    _gl.ActiveTexture(GL_TEXTURE0);
    _gl.BindTexture(GL_TEXTURE_2D, id);
    // Alpha8 is stored in the red channel, and the swizzle below makes a shader read white with
    // the stored byte as alpha: a byte of 128 is sampled as (1, 1, 1, 0.502).
    const bool alpha = desc.format == TextureFormat::Alpha8;
    _gl.TexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, desc.width, desc.height, 0,
                   alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (alpha) {
        _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    const bool linear = desc.filter == TextureFilter::Linear;
    // Only minification can use mipmaps, so magnification takes the plain filter. A mipmap filter
    // on a texture without its smaller levels makes it incomplete, and it samples as black.
    const GLint minFilter = desc.mipmaps
                                ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                                : (linear ? GL_LINEAR : GL_NEAREST);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = desc.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Storage created without pixels has nothing to reduce yet; UpdateTexture builds the levels
    // after each write.
    if (desc.mipmaps && pixels != nullptr) {
        _gl.GenerateMipmap(GL_TEXTURE_2D);
    }
    // One counter serves textures, buffers and render targets, so a handle of one kind does not
    // match an entry of another.
    const uint32_t handle = _nextId++;
    _textures[handle] = Texture{id, desc};
    ++_stats.textureUploads;
    return TextureId{handle};
}

const GlRenderer::Texture* GlRenderer::FindTexture(TextureId texture) const {
    auto it = _textures.find(texture.value);
    return it == _textures.end() ? nullptr : &it->second;
}

// The pixels are the rectangle alone, with no gaps between rows: a 3 × 2 area takes 6 bytes in
// Alpha8 and 24 in RGBA. A rectangle that leaves the texture is refused whole, not clipped.
void GlRenderer::UpdateTexture(TextureId texture, IntRect rect, const void* pixels) {
    const Texture* t = FindTexture(texture);
    if (t == nullptr) {
        Log::Error("RENDER: update of unknown texture {}", texture.value);
        return;
    }
    if (pixels == nullptr || rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.x + rect.width > t->desc.width || rect.y + rect.height > t->desc.height) {
        Log::Error("RENDER: texture update outside texture {}", texture.value);
        return;
    }
    const bool alpha = t->desc.format == TextureFormat::Alpha8;
    _gl.ActiveTexture(GL_TEXTURE0);
    _gl.BindTexture(GL_TEXTURE_2D, t->id);
    _gl.TexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height,
                      alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The smaller levels are rebuilt for the full texture even after a one-texel change, so
    // frequent small updates of a mipmapped texture are expensive.
    if (t->desc.mipmaps) {
        _gl.GenerateMipmap(GL_TEXTURE_2D);
    }
    ++_stats.textureUploads;
}

// Unknown handles are ignored, so destroying twice does no harm. A draw that still names the
// handle afterwards is refused as using a dead texture.
void GlRenderer::DestroyTexture(TextureId texture) {
    auto it = _textures.find(texture.value);
    if (it == _textures.end()) {
        return;
    }
    _gl.DeleteTextures(1, &it->second.id);
    _textures.erase(it);
}

// An unknown handle gives a default-constructed description, not an error.
TextureDesc GlRenderer::GetTextureDesc(TextureId texture) const {
    const Texture* t = FindTexture(texture);
    return t ? t->desc : TextureDesc{};
}

// ---- Buffers ----

BufferId GlRenderer::CreateBuffer(BufferKind kind, std::span<const std::byte> data, bool dynamic) {
    GLuint id = 0;
    _gl.GenBuffers(1, &id);
    const GLenum target = kind == BufferKind::Vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    _gl.BindBuffer(target, id);
    _gl.BufferData(target, static_cast<GLsizeiptr>(data.size()), data.data(),
                   dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (target == GL_ARRAY_BUFFER) {
        _boundArrayBuffer = id;
    }
    const uint32_t handle = _nextId++;
    _buffers[handle] = Buffer{id, kind, data.size()};
    return BufferId{handle};
}

// Changes bytes inside the existing storage and never grows it. In a buffer of 64 bytes, 16 bytes
// at offset 48 fit exactly, while 17 bytes there are logged and ignored.
void GlRenderer::UpdateBuffer(BufferId buffer, size_t offset, std::span<const std::byte> data) {
    auto it = _buffers.find(buffer.value);
    if (it == _buffers.end() || offset + data.size() > it->second.size) {
        Log::Error("RENDER: buffer update outside buffer {}", buffer.value);
        return;
    }
    const GLenum target =
        it->second.kind == BufferKind::Vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    _gl.BindBuffer(target, it->second.id);
    if (target == GL_ARRAY_BUFFER) {
        _boundArrayBuffer = it->second.id;
    }
    _gl.BufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(data.size()),
                      data.data());
}

void GlRenderer::DestroyBuffer(BufferId buffer) {
    auto it = _buffers.find(buffer.value);
    if (it == _buffers.end()) {
        return;
    }
    // GL unbinds a deleted buffer and may reuse its number, so the cached binding and the
    // attribute setup that refers to it are both forgotten.
    if (_boundArrayBuffer == it->second.id) {
        _boundArrayBuffer = 0;
        _layoutKnown = false;
    }
    _gl.DeleteBuffers(1, &it->second.id);
    _buffers.erase(it);
}

// ---- Render targets ----

RenderTargetId GlRenderer::CreateRenderTarget(const RenderTargetDesc& desc) {
    TextureDesc colourDesc;
    colourDesc.width = desc.width;
    colourDesc.height = desc.height;
    // Going through CreateTexture gives the target the same size checks as a texture, and null
    // pixels only reserve storage. The contents are undefined until something is drawn or cleared.
    const TextureId colour = CreateTexture(colourDesc, nullptr);
    if (!colour) {
        return {};
    }
    Target target;
    target.desc = desc;
    target.colour = colour;
    _gl.GenFramebuffers(1, &target.framebuffer);
    _gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    _gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                             FindTexture(colour)->id, 0);
    if (desc.depthStencil) {
        _gl.GenRenderbuffers(1, &target.depthStencil);
        _gl.BindRenderbuffer(GL_RENDERBUFFER, target.depthStencil);
        bool attached = false;
        // Tries a buffer of stencil alone first, which needs less memory. Some drivers do not
        // accept it, so completeness is tested at once, with the colour texture already attached.
        if (desc.stencilOnly) {
            _gl.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, desc.width, desc.height);
            _gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                        target.depthStencil);
            attached = _gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (!attached) {
                _gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                            0);
            }
        }
        // Reached for an ordinary depth and stencil request and also as the fallback for stencil
        // only; in that case the same renderbuffer gets new storage in the packed format.
        if (!attached) {
            _gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, desc.width, desc.height);
            _gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                        GL_RENDERBUFFER, target.depthStencil);
        }
    }
    // Read before the old framebuffer is bound again, since GL answers for the one bound at that
    // moment.
    const GLenum status = _gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Back to whatever was bound before.
    const auto current = _targets.find(_target.value);
    _gl.BindFramebuffer(GL_FRAMEBUFFER,
                        current == _targets.end() ? 0 : current->second.framebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("RENDER: render target {}x{} is incomplete (0x{:x})", desc.width, desc.height,
                   status);
        // Nothing has been entered in _targets yet, so all the pieces made above are released
        // here, including the colour texture that already has a handle.
        _gl.DeleteFramebuffers(1, &target.framebuffer);
        _gl.DeleteRenderbuffers(1, &target.depthStencil);
        DestroyTexture(colour);
        return {};
    }
    const uint32_t handle = _nextId++;
    _targets[handle] = target;
    return RenderTargetId{handle};
}

// The target keeps ownership: the texture disappears with DestroyRenderTarget, and its handle is
// dead from then on.
TextureId GlRenderer::RenderTargetTexture(RenderTargetId target) const {
    auto it = _targets.find(target.value);
    return it == _targets.end() ? TextureId{} : it->second.colour;
}

void GlRenderer::DestroyRenderTarget(RenderTargetId target) {
    auto it = _targets.find(target.value);
    if (it == _targets.end()) {
        return;
    }
    // Returning to the screen first keeps _target from naming a dead entry and resets the viewport
    // to the screen's size.
    if (_target == target) {
        SetRenderTarget({});
    }
    _gl.DeleteFramebuffers(1, &it->second.framebuffer);
    _gl.DeleteRenderbuffers(1, &it->second.depthStencil);
    DestroyTexture(it->second.colour);
    _targets.erase(it);
}

// ---- Frame ----

void GlRenderer::BeginFrame(int width, int height) {
    // GL rejects a viewport with a negative size, so such values count as 0.
    _screenWidth = std::max(width, 0);
    _screenHeight = std::max(height, 0);
    // Counting starts here, so uploads made between two frames are added to the frame before.
    _stats = {};
    // Another user of the context (a test, an overlay) may have changed anything.
    _stateKnown = false;
    _layoutKnown = false;
    _boundProgram = 0;
    _boundArrayBuffer = 0;
    _gl.BindVertexArray(_vao);
    _gl.UseProgram(0);
    SetRenderTarget({});
}

void GlRenderer::EndFrame() {
    _gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    _boundArrayBuffer = 0;
    _layoutKnown = false;
    // Every call checks its input, so an error here means the driver is in trouble (out of
    // memory, a lost context). Logged when it first appears, not every frame.
    GLenum error = _gl.GetError();
    // An error that repeats frame after frame is logged once. A clean frame stores GL_NO_ERROR in
    // _lastError, so the same error is reported again if it returns later.
    if (error != GL_NO_ERROR && error != _lastError) {
        Log::Error("RENDER: the GL driver reports error 0x{:x}{}", error,
                   error == GL_OUT_OF_MEMORY ? " (out of memory)" : "");
    }
    _lastError = error;
    // GL keeps a flag per error kind; read the rest so the next frame starts clean.
    for (int i = 0; i < 8 && error != GL_NO_ERROR; ++i) {
        // The loop is bounded because a lost context can keep reporting an error on each call.
        error = _gl.GetError();
    }
}

// The full area of the current target, or of the screen when none is set; the viewport and the
// read-back clipping are both based on it.
IntRect GlRenderer::TargetRect() const {
    if (_target) {
        auto it = _targets.find(_target.value);
        if (it != _targets.end()) {
            return {0, 0, it->second.desc.width, it->second.desc.height};
        }
    }
    return {0, 0, _screenWidth, _screenHeight};
}

// An empty handle selects the screen, framebuffer 0. An unknown one is logged and leaves the
// current target in place. The viewport is reset to the full target, so a smaller one has to be
// set after this call.
void GlRenderer::SetRenderTarget(RenderTargetId target) {
    GLuint framebuffer = 0;
    if (target) {
        auto it = _targets.find(target.value);
        if (it == _targets.end()) {
            Log::Error("RENDER: unknown render target {}", target.value);
            return;
        }
        framebuffer = it->second.framebuffer;
    }
    // Has to be stored before SetViewport, because TargetRect works out the size from it.
    _target = target;
    _gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    SetViewport(TargetRect());
}

void GlRenderer::SetViewport(IntRect viewport) {
    _viewport = viewport;
    _gl.Viewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void GlRenderer::Clear(const ClearDesc& clear) {
    GLbitfield mask = 0;
    // Clears obey the scissor test and the write masks; lift them for the whole target.
    _gl.Disable(GL_SCISSOR_TEST);
    if (clear.colour) {
        _gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        _gl.ClearColor(clear.colour->r, clear.colour->g, clear.colour->b, clear.colour->a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clear.depth) {
        _gl.DepthMask(GL_TRUE);
        // GL ES has only the float version; desktop contexts older than 4.1 have only the double
        // one.
        if (_gl.ClearDepthf) {
            _gl.ClearDepthf(*clear.depth);
        } else {
            _gl.ClearDepth(*clear.depth);
        }
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear.stencil) {
        // A draw may have left a narrower stencil write mask, which would keep the clear from
        // reaching some bits.
        _gl.StencilMask(0xFF);
        _gl.ClearStencil(*clear.stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask != 0) {
        _gl.Clear(mask);
    }
    // The scissor test and write masks were changed without updating _state, so the next draw has
    // to send its whole state again.
    _stateKnown = false;
}

// Sends the groups of state that differ from the last call, or all of them when the GL side is
// unknown. Both the comparison and the cache depend on _state being replaced only at the end.
void GlRenderer::ApplyState(const RenderState& s) {
    const bool all = !_stateKnown;
    const RenderState& c = _state;
    if (all || s.blend != c.blend) {
        if (s.blend == BlendMode::Opaque) {
            _gl.Disable(GL_BLEND);
        } else {
            _gl.Enable(GL_BLEND);
            switch (s.blend) {
                // With source alpha 0.5 over an opaque pixel the stored alpha is 0.5 + 1 × 0.5 =
                // 1. Weighting the source alpha by itself, as the colours are, would give 0.25 +
                // 0.5 = 0.75.
                case BlendMode::Alpha:
                    // Destination alpha accumulates coverage so read-back stays opaque.
                    _gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                          GL_ONE_MINUS_SRC_ALPHA);
                    break;
                // The colour already contains its alpha, so it is added at full weight and only
                // the destination is scaled down.
                case BlendMode::PremultipliedAlpha:
                    _gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                          GL_ONE_MINUS_SRC_ALPHA);
                    break;
                // Adds the colour scaled by its alpha and leaves the destination alpha alone: 0.6
                // at alpha 0.5 over 0.2 gives 0.5.
                case BlendMode::Additive:
                    _gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                    break;
                case BlendMode::Opaque:
                    break;
            }
        }
    }
    // GL writes no depth while the test is off, so depthWrite has an effect only together with
    // depthTest.
    if (all || s.depthTest != c.depthTest) {
        s.depthTest ? _gl.Enable(GL_DEPTH_TEST) : _gl.Disable(GL_DEPTH_TEST);
    }
    if (all || s.depthWrite != c.depthWrite) {
        _gl.DepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (all || s.depthFunc != c.depthFunc) {
        _gl.DepthFunc(CompareToGl(s.depthFunc));
    }
    if (all || s.cull != c.cull) {
        if (s.cull == CullMode::None) {
            _gl.Disable(GL_CULL_FACE);
        } else {
            _gl.Enable(GL_CULL_FACE);
            _gl.CullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    if (all || s.colorWrite != c.colorWrite) {
        const GLboolean on = s.colorWrite ? GL_TRUE : GL_FALSE;
        _gl.ColorMask(on, on, on, on);
    }
    // Compared and sent as one block. While the test is off the other values are not sent; turning
    // it on changes the block and so sends them all.
    if (all || s.stencil != c.stencil) {
        const StencilState& st = s.stencil;
        if (!st.enabled) {
            _gl.Disable(GL_STENCIL_TEST);
        } else {
            _gl.Enable(GL_STENCIL_TEST);
            _gl.StencilFunc(CompareToGl(st.func), st.ref, st.readMask);
            _gl.StencilOp(StencilOpToGl(st.fail), StencilOpToGl(st.depthFail),
                          StencilOpToGl(st.pass));
            _gl.StencilMask(st.writeMask);
        }
    }
    // No rectangle means no clipping. Its origin is the lower left corner, as GL counts, and
    // negative sizes become 0 because GL rejects them; a zero size lets nothing through.
    if (all || s.scissor != c.scissor) {
        if (!s.scissor) {
            _gl.Disable(GL_SCISSOR_TEST);
        } else {
            _gl.Enable(GL_SCISSOR_TEST);
            _gl.Scissor(s.scissor->x, s.scissor->y, std::max(s.scissor->width, 0),
                        std::max(s.scissor->height, 0));
        }
    }
    _state = s;
    _stateKnown = true;
}

// Describes the buffer bound to GL_ARRAY_BUFFER to the vertex array object, so that buffer must be
// bound before the call.
void GlRenderer::ApplyLayout(const VertexLayout& layout) {
    if (_layoutKnown && layout == _boundLayout) {
        return;
    }
    bool used[MAX_VERTEX_ATTRIBUTES] = {};
    for (const VertexAttribute& a : layout.attributes) {
        // No components marks an attribute the layout does not carry; its array is switched off
        // below.
        if (a.components == 0) {
            continue;
        }
        // The semantic's number is used directly as the attribute location, so shaders have to
        // declare their inputs at the same locations, and the number has to stay below
        // MAX_VERTEX_ATTRIBUTES.
        const GLuint location = static_cast<GLuint>(a.semantic);
        used[location] = true;
        _gl.EnableVertexAttribArray(location);
        // With a buffer bound, GL takes this pointer argument as a byte offset into it.
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset));
        switch (a.type) {
            case VertexAttribType::Float:
                _gl.VertexAttribPointer(location, a.components, GL_FLOAT, GL_FALSE, layout.stride,
                                        offset);
                break;
            // Bytes reach the shader as floats from 0 to 1: 255 becomes 1.0 and 128 about 0.502.
            case VertexAttribType::UByteNormalized:
                _gl.VertexAttribPointer(location, a.components, GL_UNSIGNED_BYTE, GL_TRUE,
                                        layout.stride, offset);
                break;
            // The integer variant passes the numbers unconverted, and the shader's input must be
            // an unsigned integer type for it.
            case VertexAttribType::UShort:
                _gl.VertexAttribIPointer(location, a.components, GL_UNSIGNED_SHORT, layout.stride,
                                         offset);
                break;
        }
    }
    for (GLuint i = 0; i < MAX_VERTEX_ATTRIBUTES; ++i) {
        // An array left on from an earlier layout would still be fetched from its old pointer, so
        // all unused ones are switched off.
        if (!used[i]) {
            _gl.DisableVertexAttribArray(i);
        }
    }
    _boundLayout = layout;
    _layoutKnown = true;
}

// Draws from one of two sources: vertices carried in the call, copied into the shared stream
// buffers, or buffers made with CreateBuffer. Vertices in the call win when both are given. A call
// with a missing shader, buffer or texture is logged and dropped whole.
void GlRenderer::Draw(const DrawCall& call) {
    auto programIt = _programs.find(call.shader);
    if (programIt == _programs.end()) {
        Log::Error("RENDER: draw with unknown shader '{}'", call.shader);
        return;
    }
    Program& program = programIt->second;
    // The stride is a divisor below, so 0 has to be turned away here.
    if (call.layout.stride == 0) {
        Log::Error("RENDER: draw with '{}' has no vertex layout", call.shader);
        return;
    }

    // Geometry first: a bad handle rejects the call before any state changes.
    GLuint vertexBuffer = _streamVertices;
    GLuint indexBuffer = 0;
    GLsizei count = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    const void* indexOffset = nullptr;
    const bool inline_ = !call.vertices.empty();
    if (inline_) {
        // Division drops an incomplete last vertex: 100 bytes at a stride of 24 make 4 vertices.
        // If the call carries indices, their number replaces this count; 16-bit ones are preferred
        // over 32-bit ones.
        count = static_cast<GLsizei>(call.vertices.size() / call.layout.stride);
        if (!call.indices.empty()) {
            indexBuffer = _streamIndices;
            count = static_cast<GLsizei>(call.indices.size());
        } else if (!call.indices32.empty()) {
            indexBuffer = _streamIndices;
            indexType = GL_UNSIGNED_INT;
            count = static_cast<GLsizei>(call.indices32.size());
        }
    } else {
        auto vb = _buffers.find(call.vertexBuffer.value);
        if (vb == _buffers.end() || vb->second.kind != BufferKind::Vertex) {
            Log::Error("RENDER: draw with '{}' has no vertex data", call.shader);
            return;
        }
        vertexBuffer = vb->second.id;
        count = static_cast<GLsizei>(vb->second.size / call.layout.stride);
        if (call.indexBuffer) {
            auto ib = _buffers.find(call.indexBuffer.value);
            if (ib == _buffers.end() || ib->second.kind != BufferKind::Index) {
                Log::Error("RENDER: draw with '{}' has a dead index buffer", call.shader);
                return;
            }
            indexBuffer = ib->second.id;
            indexType = call.indexBuffer32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
            const size_t indexSize = call.indexBuffer32 ? 4 : 2;
            // The range is cut to what the buffer holds. 120 bytes of 16-bit indices are 60;
            // firstIndex 54 with indexCount 12 draws min(12, 6) = 6, starting at byte 54 × 2 =
            // 108. An indexCount of 0 means everything from firstIndex on.
            const size_t total = ib->second.size / indexSize;
            if (call.firstIndex > total) {
                return;
            }
            count = static_cast<GLsizei>(
                call.indexCount ? std::min<size_t>(call.indexCount, total - call.firstIndex)
                                : total - call.firstIndex);
            indexOffset =
                reinterpret_cast<const void*>(static_cast<uintptr_t>(call.firstIndex * indexSize));
        } else if (call.indexCount) {
            // Without an index buffer, indexCount limits the number of vertices instead.
            count = std::min<GLsizei>(count, static_cast<GLsizei>(call.indexCount));
        }
    }
    // An empty draw is normal and is dropped without a log line.
    if (count <= 0) {
        return;
    }
    // All textures are resolved before ApplyState, so a dead one in the last slot still rejects
    // the call before GL is touched.
    std::vector<GLuint> textureIds(call.textures.size());
    for (size_t i = 0; i < call.textures.size(); ++i) {
        const Texture* t = FindTexture(call.textures[i].texture);
        if (t == nullptr) {
            Log::Error("RENDER: draw with '{}' uses dead texture {}", call.shader,
                       call.textures[i].texture.value);
            return;
        }
        textureIds[i] = t->id;
    }

    ApplyState(call.state);
    if (_boundProgram != program.id) {
        _gl.UseProgram(program.id);
        _boundProgram = program.id;
        ++_stats.shaderSwitches;
    }
    for (size_t i = 0; i < call.textures.size(); ++i) {
        // Texture i goes to unit i on each draw. No binding is cached, which is why CreateTexture
        // and UpdateTexture may bind to unit 0 freely.
        _gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        _gl.BindTexture(GL_TEXTURE_2D, textureIds[i]);
        const GLint location = UniformLocation(program, call.textures[i].sampler);
        if (location >= 0) {
            _gl.Uniform1i(location, static_cast<GLint>(i));
        }
    }
    for (const UniformValue& u : call.uniforms) {
        const GLint location = UniformLocation(program, u.name);
        // A uniform the shader lacks, or that its compiler removed as unused, is skipped silently,
        // so one set of values can serve different shaders.
        if (location < 0) {
            continue;
        }
        switch (u.kind) {
            case UniformValue::Kind::Float:
                _gl.Uniform1fv(location, 1, u.data);
                break;
            case UniformValue::Kind::Vec2:
                _gl.Uniform2fv(location, 1, u.data);
                break;
            case UniformValue::Kind::Vec3:
                _gl.Uniform3fv(location, 1, u.data);
                break;
            case UniformValue::Kind::Vec4:
                _gl.Uniform4fv(location, 1, u.data);
                break;
            case UniformValue::Kind::Mat4:
                // GL_FALSE means the 16 floats are already in column-major order.
                _gl.UniformMatrix4fv(location, 1, GL_FALSE, u.data);
                break;
            case UniformValue::Kind::Int:
                // Integers travel in the float data, which holds whole numbers exactly up to
                // 16,777,216.
                _gl.Uniform1i(location, static_cast<GLint>(u.data[0]));
                break;
            case UniformValue::Kind::Vec4Array:
                // The values stay in the caller's array, which must live until Draw returns and
                // hold count elements of four adjacent floats.
                if (u.array != nullptr && u.count > 0) {
                    _gl.Uniform4fv(location, static_cast<GLsizei>(u.count), &u.array[0].x);
                }
                break;
        }
    }

    // Attribute pointers remember the buffer that was bound when they were set. Switching buffers
    // here therefore forces ApplyLayout to set them again, even for an equal layout.
    if (_boundArrayBuffer != vertexBuffer) {
        _gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        _boundArrayBuffer = vertexBuffer;
        _layoutKnown = false;
    }
    if (inline_) {
        // Orphan and refill: the driver hands out fresh storage while the GPU reads the old.
        _gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(call.vertices.size()),
                       call.vertices.data(), GL_STREAM_DRAW);
    }
    // Refilling the stream buffer above keeps its name, so consecutive draws from the call's own
    // vertices with the same layout skip the attribute setup.
    ApplyLayout(call.layout);
    if (indexBuffer != 0) {
        // The element buffer binding is part of the VAO; bind it every draw.
        _gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        if (inline_) {
            const size_t bytes = indexType == GL_UNSIGNED_INT ? call.indices32.size_bytes()
                                                              : call.indices.size_bytes();
            const void* data = indexType == GL_UNSIGNED_INT
                                   ? static_cast<const void*>(call.indices32.data())
                                   : static_cast<const void*>(call.indices.data());
            _gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data,
                           GL_STREAM_DRAW);
        }
        _gl.DrawElements(PrimitiveToGl(call.primitive), count, indexType, indexOffset);
        _stats.indices += static_cast<uint32_t>(count);
    } else {
        _gl.DrawArrays(PrimitiveToGl(call.primitive), 0, count);
    }
    ++_stats.drawCalls;
    _stats.vertices += static_cast<uint32_t>(inline_ ? call.vertices.size() / call.layout.stride
                                                     : static_cast<size_t>(count));
}

// ---- Read-back ----

TexturePtr GlRenderer::ReadPixels(IntRect rect) {
    // The area is clipped to the current target, so the result can be smaller than asked for. Its
    // y counts from the bottom, as in GL.
    const IntRect r = Intersect(rect, TargetRect());
    if (r.width <= 0 || r.height <= 0) {
        // Nothing to read gives an empty texture, not null.
        return std::make_shared<engine::Texture>();
    }
    // GL hands rows bottom first; textures keep them top first.
    std::vector<uint8_t> rows(static_cast<size_t>(r.width) * r.height * 4);
    _gl.ReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(r.width) * 4;
    std::vector<uint8_t> pixels(rows.size());
    for (int y = 0; y < r.height; ++y) {
        // For a height of 3, output row 0 is copied from row 2, row 1 from row 1 and row 2 from
        // row 0.
        std::memcpy(&pixels[y * stride], &rows[(r.height - 1 - y) * stride], stride);
    }
    return std::make_shared<engine::Texture>(r.width, r.height, PixelFormat::Rgba8,
                                             std::move(pixels));
}

// Copies within GL, without passing the pixels through the CPU. The clipped area lands at the
// texture's origin in GL's row order, unlike ReadPixels, which flips it; a larger texture keeps
// its other texels. The texture must not be the current target's own colour texture, as GL leaves
// that result undefined.
bool GlRenderer::CopyToTexture(IntRect rect, TextureId texture) {
    const Texture* t = FindTexture(texture);
    const IntRect r = Intersect(rect, TargetRect());
    if (t == nullptr || t->desc.format != TextureFormat::Rgba8 || r.width <= 0 || r.height <= 0 ||
        r.width > t->desc.width || r.height > t->desc.height) {
        Log::Error("RENDER: cannot copy {}x{} pixels into texture {}", rect.width, rect.height,
                   texture.value);
        return false;
    }
    _gl.ActiveTexture(GL_TEXTURE0);
    _gl.BindTexture(GL_TEXTURE_2D, t->id);
    _gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.x, r.y, r.width, r.height);
    return true;
}

}  // namespace engine
