#pragma once
// Material assets of bundles (kind "material", docs/content.md "Material assets"): a JSON object
//
//   { "shader": "Standard", "renderQueue": 2000,
//     "properties": { "_Color":   {"color": [1, 0.5, 0.5, 1]},
//                     "_Metallic": {"float": 0.2},
//                     "_Uvpoint1": {"vector": [0, 0, 1, 1]},
//                     "_MainTex": {"texture": "skin", "scale": [1, 1], "offset": [0, 0]} } }
//
// "texture" names a texture or sprite asset of the same bundle. Content is outside input: a
// document that is not of this shape gives none with the reason; a texture the bundle lacks is
// logged and the property left out, so the material still draws.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"
#include "engine/scene3d/Material.h"

namespace orvella {

// Finds a texture by asset name (in the material's bundle); none when absent.
using MaterialTextureLookup = std::function<engine::TexturePtr(std::string_view name)>;

std::shared_ptr<engine::Material> ParseMaterialJson(std::string_view json, std::string name,
                                                    const MaterialTextureLookup& textures,
                                                    std::string* error);

}  // namespace orvella
