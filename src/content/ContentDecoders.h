#pragma once
// Registers the typed decoders of bundle assets that the engine modules offer: textures and
// sprites (engine/assets, PNG and JPEG), sound clips (engine/audio, Ogg Vorbis and WAVE),
// templates (engine/assets) and materials (engine/scene3d, MaterialJson.h). Decoding runs on the
// bundle loader's workers except for templates and materials, which are made when first taken
// (a material takes its textures from its bundle). Models join when the glTF importer lands.
//
//   bundle->LoadAsset<engine::Texture>("skin");
//   bundle->LoadAsset<engine::Sprite>("card");          // assets of kind "sprite"
//   bundle->LoadAsset<const engine::AudioClip>("name_1");
//   bundle->LoadAsset<engine::Template>("bgscenes");
//   bundle->LoadAsset<engine::Material>("skybox_solaysystem");

#include "engine/bundle/AssetDecoders.h"

namespace orvella {

void RegisterContentDecoders(
    engine::AssetDecoderRegistry& registry = engine::DefaultAssetDecoders());

}  // namespace orvella
