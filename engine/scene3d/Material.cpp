/*
 * Keeps a shader name and a map of typed, named properties. Property setters go through slot(),
 * which finds or creates the entry, gives it the right type and bumps the version before the value
 * is written. Typed getters go through FindProperty() and check the stored type, so a mismatch
 * reads like a missing property.
 */
#include "engine/scene3d/Material.h"

namespace engine {

Material::Material(std::string shader) : _shader(std::move(shader)) {}

void Material::SetShader(std::string shader) {
    _shader = std::move(shader);
    ++_version;
}

// A queue of 0 or more set by hand wins; a negative one hands the choice back to the shader. The
// prefixes include the slash, so "Transparent/Foo" blends but "TransparentFoo" does not. A missing
// "_Mode" reads as 0, hence opaque.
int Material::RenderQueue() const {
    if (_renderQueue >= 0) {
        return _renderQueue;
    }
    // "Standard" in its fade (2) or transparent (3) mode blends too.
    const bool bBlended = _shader == SHADER_TRANSPARENT || _shader == SHADER_PARTICLE ||
                          _shader.starts_with("Transparent/") ||
                          _shader.starts_with("Particles/") ||
                          (_shader == SHADER_STANDARD && GetFloat("_Mode") >= 2.0f);
    return bBlended ? RENDER_QUEUE_TRANSPARENT : RENDER_QUEUE_OPAQUE;
}

void Material::SetRenderQueue(int queue) {
    _renderQueue = queue;
    ++_version;
}

bool Material::HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }

// The pointer leads into the map: it survives the adding of other properties, but its contents
// change with later setters.
const MaterialProperty* Material::FindProperty(std::string_view name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? nullptr : &it->second;
}

// An entry that already has the right type keeps its other fields, so a texture's scale can be set
// before or after the texture. The version rises even when the new value equals the old one.
MaterialProperty& Material::slot(std::string_view name, MaterialPropertyType type) {
    auto it = _properties.find(name);
    if (it == _properties.end()) {
        it = _properties.emplace(std::string(name), MaterialProperty{}).first;
    }
    // A change of type wipes the whole entry, so setting a float under a texture's name also drops
    // its scale and offset.
    if (it->second.type != type) {
        it->second = MaterialProperty{};
        it->second.type = type;
    }
    ++_version;
    return it->second;
}

void Material::SetFloat(std::string_view name, float value) {
    slot(name, MaterialPropertyType::Float).floatValue = value;
}

float Material::GetFloat(std::string_view name, float fallback) const {
    const MaterialProperty* p = FindProperty(name);
    return p != nullptr && p->type == MaterialPropertyType::Float ? p->floatValue : fallback;
}

void Material::SetVector(std::string_view name, const glm::vec4& value) {
    slot(name, MaterialPropertyType::Vector).vectorValue = value;
}

// Vector and Color share a field but count as different types: a value stored with SetColor()
// reads here as the fallback.
glm::vec4 Material::GetVector(std::string_view name, const glm::vec4& fallback) const {
    const MaterialProperty* p = FindProperty(name);
    return p != nullptr && p->type == MaterialPropertyType::Vector ? p->vectorValue : fallback;
}

void Material::SetColor(std::string_view name, const glm::vec4& value) {
    slot(name, MaterialPropertyType::Color).vectorValue = value;
}

glm::vec4 Material::GetColor(std::string_view name, const glm::vec4& fallback) const {
    const MaterialProperty* p = FindProperty(name);
    return p != nullptr && p->type == MaterialPropertyType::Color ? p->vectorValue : fallback;
}

// Each SetTexture() overload clears the other's pointer, so a property holds a picture or a render
// texture, not both. Scale and offset stay.
void Material::SetTexture(std::string_view name, TexturePtr texture) {
    MaterialProperty& p = slot(name, MaterialPropertyType::Texture);
    p.texture = std::move(texture);
    p.renderTexture.reset();
}

void Material::SetTexture(std::string_view name, std::shared_ptr<RenderTexture> texture) {
    MaterialProperty& p = slot(name, MaterialPropertyType::Texture);
    p.renderTexture = std::move(texture);
    p.texture.reset();
}

TexturePtr Material::GetTexture(std::string_view name) const {
    const MaterialProperty* p = FindProperty(name);
    return p != nullptr && p->type == MaterialPropertyType::Texture ? p->texture : nullptr;
}

std::shared_ptr<RenderTexture> Material::GetRenderTexture(std::string_view name) const {
    const MaterialProperty* p = FindProperty(name);
    return p != nullptr && p->type == MaterialPropertyType::Texture ? p->renderTexture : nullptr;
}

// On a missing name this creates a texture property without a picture: HasProperty() then answers
// true while GetTexture() answers null.
void Material::SetTextureScale(std::string_view name, const glm::vec2& scale) {
    slot(name, MaterialPropertyType::Texture).textureScale = scale;
}

void Material::SetTextureOffset(std::string_view name, const glm::vec2& offset) {
    slot(name, MaterialPropertyType::Texture).textureOffset = offset;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    // The copy counts from 1 again, so a version means something only together with the material
    // it came from.
    copy->_version = 1;
    return copy;
}

}  // namespace engine
