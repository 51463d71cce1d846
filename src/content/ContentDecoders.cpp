#include "src/content/ContentDecoders.h"

#include "engine/assets/ImageDecode.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioDecoding.h"

namespace orvella {

namespace {

template <class T>
std::shared_ptr<engine::AssetObject> Wrap(const engine::AssetDecodeInput& in,
                                          std::shared_ptr<T> value, std::string* error,
                                          const char* what) {
    if (!value) {
        if (error) *error = std::string("not a readable ") + what;
        return nullptr;
    }
    return std::make_shared<engine::DecodedAsset<T>>(std::string(in.assetName), in.kind,
                                                     std::move(value));
}

}  // namespace

void RegisterContentDecoders(engine::AssetDecoderRegistry& registry) {
    using engine::AssetDecodeInput;
    using engine::AssetKind;
    registry.Register(
        AssetKind::Texture,
        [](const AssetDecodeInput& in, std::string* error) {
            return Wrap(in, engine::DecodeImage(in.bytes, in.assetName), error, "picture");
        },
        /*bWorkerSafe=*/true);
    registry.Register(
        AssetKind::Sprite,
        [](const AssetDecodeInput& in, std::string* error) {
            engine::TexturePtr texture = engine::DecodeImage(in.bytes, in.assetName);
            engine::SpritePtr sprite =
                texture ? engine::Sprite::FromTexture(texture, std::string(in.assetName)) : nullptr;
            return Wrap(in, sprite, error, "picture");
        },
        true);
    registry.Register(
        AssetKind::Audio,
        [](const AssetDecodeInput& in, std::string* error) {
            return Wrap(in, engine::DecodeAudio(in.bytes, std::string(in.assetName)), error,
                        "sound");
        },
        true);
    registry.Register(
        AssetKind::Template,
        [](const AssetDecodeInput& in, std::string* error) {
            std::string_view json(reinterpret_cast<const char*>(in.bytes.data()), in.bytes.size());
            return Wrap(in,
                        engine::Template::Parse(
                            json, std::string(in.bundleName) + "/" + std::string(in.assetName)),
                        error, "template");
        },
        /*bWorkerSafe=*/false);
}

}  // namespace orvella
