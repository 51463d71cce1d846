// Plain value types shared by every renderer backend: resource handles, pipeline state and the
// description of one draw call. Nothing here touches GL, so the null backend, the UI renderer
// and a 3D pass can all be written against these alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

// Handles are small ids owned by the renderer that made them; 0 is "none". A handle stays valid
// until it is destroyed; using a destroyed or foreign handle is logged and ignored.
struct TextureId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TextureId&) const = default;
};

struct BufferId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const BufferId&) const = default;
};

struct RenderTargetId {
    uint32_t value = 0;  // 0 is the screen
    explicit operator bool() const { return value != 0; }
    bool operator==(const RenderTargetId&) const = default;
};

// Pixel rectangle with the origin at the bottom-left of the target (GL and Input agree on this).
struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const IntRect&) const = default;
};

enum class TextureFormat {
    Rgba8,
    // One channel; sampled as white with the channel as alpha, which is what a glyph atlas or a
    // mask wants, so the same shader draws text and images.
    Alpha8,
};
enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

struct TextureDesc {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::Rgba8;
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
    bool mipmaps = false;
};

struct RenderTargetDesc {
    int width = 0;
    int height = 0;
    bool depthStencil = true;
    // With depthStencil: a stencil without depth (the UI layer's masks), a quarter of the memory,
    // where the driver takes a stencil-only attachment; elsewhere the depth comes along.
    bool stencilOnly = false;
};

enum class BufferKind { Vertex, Index };

enum class BlendMode { Opaque, Alpha, PremultipliedAlpha, Additive };
enum class CompareFunc { Never, Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater, Always };
enum class StencilOp { Keep, Zero, Replace, Increment, Decrement, Invert };
enum class CullMode { None, Back, Front };
enum class PrimitiveType { Triangles, TriangleStrip, Lines };

struct StencilState {
    bool enabled = false;
    CompareFunc func = CompareFunc::Always;
    uint8_t ref = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    StencilOp fail = StencilOp::Keep;
    StencilOp depthFail = StencilOp::Keep;
    StencilOp pass = StencilOp::Keep;
    bool operator==(const StencilState&) const = default;
};

struct RenderState {
    BlendMode blend = BlendMode::Alpha;
    bool depthTest = false;
    bool depthWrite = false;
    CompareFunc depthFunc = CompareFunc::LessEqual;
    CullMode cull = CullMode::None;
    bool colorWrite = true;
    StencilState stencil;
    // Pixels outside are left untouched; none draws to the whole viewport.
    std::optional<IntRect> scissor;
    bool operator==(const RenderState&) const = default;
};

// Vertex inputs are bound by fixed locations, declared in shaders with layout(location = N).
enum class VertexSemantic : uint8_t {
    Position = 0,
    TexCoord0 = 1,
    Color = 2,
    Normal = 3,
    Tangent = 4,
    Joints = 5,
    Weights = 6,
    TexCoord1 = 7,
};
inline constexpr int MAX_VERTEX_ATTRIBUTES = 8;

enum class VertexAttribType : uint8_t { Float, UByteNormalized, UShort };

struct VertexAttribute {
    VertexSemantic semantic = VertexSemantic::Position;
    VertexAttribType type = VertexAttribType::Float;
    uint8_t components = 0;  // 1..4; 0 marks an unused slot
    uint16_t offset = 0;
};

struct VertexLayout {
    uint16_t stride = 0;
    VertexAttribute attributes[MAX_VERTEX_ATTRIBUTES] = {};
    bool operator==(const VertexLayout& other) const;
};

// A uniform value by name. Names are looked up once per shader and cached by the backend.
struct UniformValue {
    enum class Kind : uint8_t { Float, Vec2, Vec3, Vec4, Mat4, Int, Vec4Array };
    std::string_view name;
    Kind kind = Kind::Float;
    float data[16] = {};
    // Vec4Array only: `count` vectors (a uniform array such as joint matrices or lights), owned
    // by the caller until Draw returns.
    const glm::vec4* array = nullptr;
    uint32_t count = 0;

    static UniformValue Of(std::string_view name, float v);
    static UniformValue Of(std::string_view name, glm::vec2 v);
    static UniformValue Of(std::string_view name, glm::vec3 v);
    static UniformValue Of(std::string_view name, glm::vec4 v);
    static UniformValue Of(std::string_view name, const glm::mat4& v);
    static UniformValue OfInt(std::string_view name, int v);
    static UniformValue OfArray(std::string_view name, std::span<const glm::vec4> values);
};

struct TextureBinding {
    std::string_view sampler;  // the sampler uniform's name
    TextureId texture;
};

// One draw. Geometry comes either from buffers made with CreateBuffer (meshes that stay) or
// inline as spans that the backend streams for this call only (UI batches, debug lines).
// Index type: 16-bit unless indices32 is given.
struct DrawCall {
    std::string_view shader;
    PrimitiveType primitive = PrimitiveType::Triangles;
    VertexLayout layout;

    std::span<const std::byte> vertices;
    std::span<const uint16_t> indices;
    std::span<const uint32_t> indices32;

    BufferId vertexBuffer;
    BufferId indexBuffer;
    bool indexBuffer32 = false;
    uint32_t firstIndex = 0;  // with buffers: the range to draw
    uint32_t indexCount = 0;  // with buffers, 0 draws every index (or vertex without indices)

    std::span<const UniformValue> uniforms;
    std::span<const TextureBinding> textures;
    RenderState state;
};

struct ClearDesc {
    std::optional<glm::vec4> colour;
    std::optional<float> depth;
    std::optional<uint8_t> stencil;
};

// Counters of the frame in progress (reset by BeginFrame); tests and benchmarks read them.
struct RenderStats {
    uint32_t drawCalls = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    uint32_t textureUploads = 0;
    uint32_t shaderSwitches = 0;
};

}  // namespace engine
