#pragma once
// Registers the typed decoders of bundle assets that the engine modules offer: textures and
// sprites (engine/assets, PNG and JPEG), sound clips (engine/audio, Ogg Vorbis and WAVE) and
// templates (engine/assets). Decoding runs on the bundle loader's workers except for templates,
// which are parsed when first taken. Models join when the 3D module offers a glb decoder.
//
//   bundle->LoadAsset<engine::Texture>("skin");
//   bundle->LoadAsset<engine::Sprite>("card");          // assets of kind "sprite"
//   bundle->LoadAsset<const engine::AudioClip>("name_1");
//   bundle->LoadAsset<engine::Template>("bgscenes");

#include "engine/bundle/AssetDecoders.h"

namespace orvella {

void RegisterContentDecoders(
    engine::AssetDecoderRegistry& registry = engine::DefaultAssetDecoders());

}  // namespace orvella
