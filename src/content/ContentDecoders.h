#pragma once
// Registers the typed decoders of bundle assets that the engine modules offer: textures and
// sprites (engine/assets, PNG and JPEG), sound clips (engine/audio, Ogg Vorbis and WAVE),
// templates (engine/assets), models (engine/gltf: .glb parsed with its textures) and materials
// (engine/scene3d, MaterialJson.h). Decoding runs on the bundle loader's workers except for
// templates and materials, which are made when first taken (a material takes its textures from
// its bundle). A model's scene objects are built on the main thread by InstantiateModel.
//
//   bundle->LoadAsset<engine::Texture>("skin");
//   bundle->LoadAsset<engine::Sprite>("card");          // assets of kind "sprite"
//   bundle->LoadAsset<const engine::AudioClip>("name_1");
//   bundle->LoadAsset<engine::Template>("bgscenes");
//   bundle->LoadAsset<engine::Material>("skybox_solaysystem");
//   bundle->LoadAsset<const engine::GltfModel>("1");      // parsed; InstantiateModel builds it

#include <memory>
#include <string>
#include <string_view>

#include "engine/bundle/AssetDecoders.h"

namespace engine {
class AssetBundle;
class SceneObject;
}  // namespace engine

namespace orvella {

void RegisterContentDecoders(
    engine::AssetDecoderRegistry& registry = engine::DefaultAssetDecoders());

// The scene objects of a model asset, detached (join them with Scene::AddRoot or AddChild), the
// root named rootName or else the asset's name; none when the bundle has no readable model of
// that name. Main thread. The objects own what they use and outlive the bundle.
std::unique_ptr<engine::SceneObject> InstantiateModel(engine::AssetBundle& bundle,
                                                      std::string_view assetName,
                                                      std::string rootName = {});

}  // namespace orvella
