// Material: a shader name plus named properties (floats, vectors, colours, textures) that the
// shader reads. Property names are the shader's uniform names ("_MainTex", "_Color",
// "_Metallic", "_Glossiness", "_Uvpoint1", "_LightPos" …).
//
// Shared materials and instances: a renderer holds shared materials (an imported model's
// renderers share theirs). MeshRenderer::GetMaterial() gives the renderer its own copy on first
// use, so that changing it leaves every other renderer alone; GetSharedMaterial() answers the
// shared one and changes through it reach all its users.
//
// Version() bumps on every change so that the GPU side can refresh cached uniforms.
//
// Main thread only once a renderer uses it; an importer may build one on a worker.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/assets/Texture.h"

namespace engine {

class RenderTexture;

// The built-in shader names.
inline constexpr std::string_view SHADER_STANDARD = "Standard";
inline constexpr std::string_view SHADER_UNLIT = "Unlit";
inline constexpr std::string_view SHADER_TRANSPARENT = "Transparent";
inline constexpr std::string_view SHADER_SKYBOX = "Skybox";
inline constexpr std::string_view SHADER_PARTICLE = "Particles";

// Render queues: opaque first, then transparent back to front.
inline constexpr int RENDER_QUEUE_OPAQUE = 2000;
inline constexpr int RENDER_QUEUE_TRANSPARENT = 3000;

enum class MaterialPropertyType : std::uint8_t { Float, Vector, Color, Texture };

struct MaterialProperty {
    MaterialPropertyType type = MaterialPropertyType::Float;
    float floatValue = 0.0f;
    glm::vec4 vectorValue{0.0f};  // vectors and colours (linear RGBA 0..1)
    // Texture properties: a picture, or a render texture a camera draws into (then `texture` is
    // null). Scale and offset apply to the UVs.
    TexturePtr texture;
    std::shared_ptr<RenderTexture> renderTexture;
    glm::vec2 textureScale{1.0f};
    glm::vec2 textureOffset{0.0f};
};

class Material {
public:
    explicit Material(std::string shader = std::string(SHADER_STANDARD));

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    const std::string& Shader() const { return _shader; }
    void SetShader(std::string shader);

    // RENDER_QUEUE_TRANSPARENT for the transparent and particle shaders and for "Standard" with
    // "_Mode" 2 (fade) or 3 (transparent), else opaque, unless set.
    int RenderQueue() const;
    void SetRenderQueue(int queue);

    bool HasProperty(std::string_view name) const;
    // Getters answer `fallback` when the property is missing or of another type.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    void SetVector(std::string_view name, const glm::vec4& value);
    glm::vec4 GetVector(std::string_view name, const glm::vec4& fallback = glm::vec4(0.0f)) const;
    void SetColor(std::string_view name, const glm::vec4& value);
    glm::vec4 GetColor(std::string_view name, const glm::vec4& fallback = glm::vec4(1.0f)) const;
    void SetTexture(std::string_view name, TexturePtr texture);
    void SetTexture(std::string_view name, std::shared_ptr<RenderTexture> texture);
    TexturePtr GetTexture(std::string_view name) const;
    std::shared_ptr<RenderTexture> GetRenderTexture(std::string_view name) const;
    void SetTextureScale(std::string_view name, const glm::vec2& scale);
    void SetTextureOffset(std::string_view name, const glm::vec2& offset);

    // Shortcuts for "_Color" and "_MainTex".
    glm::vec4 Color() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& value) { SetColor("_Color", value); }
    TexturePtr MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr texture) { SetTexture("_MainTex", std::move(texture)); }

    const std::map<std::string, MaterialProperty, std::less<>>& Properties() const {
        return _properties;
    }
    const MaterialProperty* FindProperty(std::string_view name) const;

    // An independent copy (same shader, name and property values; textures stay shared).
    std::shared_ptr<Material> Clone() const;

    std::uint64_t Version() const { return _version; }

private:
    MaterialProperty& slot(std::string_view name, MaterialPropertyType type);

    std::string _name;
    std::string _shader;
    int _renderQueue = -1;  // -1: from the shader
    std::map<std::string, MaterialProperty, std::less<>> _properties;
    std::uint64_t _version = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
