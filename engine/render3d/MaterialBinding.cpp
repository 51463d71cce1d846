/*
 * Builds the uniform and texture lists of one draw by walking what the surface declares, not what
 * the material holds, so a material property the surface does not name is left out. BindMaterial
 * looks up each declared name and calls ResolvePropertyTexture for samplers, which goes through
 * the texture and render target caches and may therefore create GPU objects. Every sampler gets an
 * entry, with an empty result replaced by the slot's fallback.
 */
#include "engine/render3d/MaterialBinding.h"

#include <string_view>

namespace engine {

namespace {

constexpr std::string_view MAIN_TEXTURE = "_MainTex";
constexpr std::string_view MAIN_TEXTURE_ST = "_MainTex_ST";

}  // namespace

TextureId ResolvePropertyTexture(const MaterialProperty& property, BindContext& context) {
    if (property.type != MaterialPropertyType::Texture) {
        return {};
    }
    // A render texture takes precedence over a picture: when its target is refused or is the one
    // being drawn into, the result is empty even if the property also has a picture.
    if (property.renderTexture) {
        const RenderTargetId target = context.targets.Resolve(*property.renderTexture);
        if (!target || target == context.drawTarget) {
            return {};
        }
        return context.targets.ColourTexture(*property.renderTexture);
    }
    if (property.texture) {
        return context.textures.Resolve(*property.texture);
    }
    return {};
}

void BindMaterial(const Material* material, const SurfaceInfo& surface, BindContext& context,
                  MaterialBinding& out) {
    out.uniforms.clear();
    out.textures.clear();
    out.mainTextureViewProjection.reset();
    for (const UniformValue& fallback : surface.defaults) {
        const MaterialProperty* property =
            material ? material->FindProperty(fallback.name) : nullptr;
        // Tiling is stored on the texture property, not under its own name: scale (2, 2) and
        // offset (0.5, 0) are sent as (2, 2, 0.5, 0). Without a "_MainTex" property the ordinary
        // lookup below applies.
        if (fallback.name == MAIN_TEXTURE_ST && material != nullptr) {
            if (const MaterialProperty* tex = material->FindProperty(MAIN_TEXTURE)) {
                out.uniforms.push_back(UniformValue::Of(
                    fallback.name, glm::vec4(tex->textureScale, tex->textureOffset)));
                continue;
            }
        }
        if (property != nullptr && fallback.kind == UniformValue::Kind::Float &&
            property->type == MaterialPropertyType::Float) {
            out.uniforms.push_back(UniformValue::Of(fallback.name, property->floatValue));
        } else if (property != nullptr && fallback.kind == UniformValue::Kind::Vec4 &&
                   (property->type == MaterialPropertyType::Vector ||
                    property->type == MaterialPropertyType::Color)) {
            out.uniforms.push_back(UniformValue::Of(fallback.name, property->vectorValue));
        } else {
            out.uniforms.push_back(fallback);
        }
    }
    for (const SamplerSlot& slot : surface.samplers) {
        TextureId id;
        if (material != nullptr) {
            if (const MaterialProperty* property = material->FindProperty(slot.name)) {
                id = ResolvePropertyTexture(*property, context);
                // A non-empty id here can only have come from the render texture, so the matrix is
                // not reported for a fallback.
                if (id && slot.name == MAIN_TEXTURE && property->renderTexture) {
                    out.mainTextureViewProjection =
                        context.targets.LastViewProjection(*property->renderTexture);
                }
            }
        }
        out.textures.push_back({slot.name, id ? id : context.fallbacks.Get(slot.fallback)});
    }
}

}  // namespace engine
