/*
 * Turns the raw bytes of a bundle asset into a typed object by registering one decoder lambda per
 * asset kind. A lambda gets the bytes, asset name and bundle in an AssetDecodeInput, calls the
 * engine's parser for that kind and boxes the result in a DecodedAsset, mostly through Wrap. A
 * null result means failure, with the reason in the error text. Models stop at the parsed
 * GltfModel; InstantiateModel later takes that from the bundle and builds the object hierarchy
 * from it.
 */
#include "src/content/ContentDecoders.h"

#include "engine/assets/ImageDecode.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioDecoding.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/gltf/GltfImport.h"
#include "src/content/MaterialJson.h"

namespace orvella {

namespace {

// Boxes a decoded value under its asset name and kind, or turns a null value into a failure. The
// general message is written only when the error text is still empty, so a more exact reason left
// by the parser survives. The name is copied because AssetDecodeInput only views it.
template <class T>
std::shared_ptr<engine::AssetObject> Wrap(const engine::AssetDecodeInput& in,
                                          std::shared_ptr<T> value, std::string* error,
                                          const char* what) {
    if (!value) {
        if (error && error->empty()) *error = std::string("not a readable ") + what;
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
            // A picture that cannot be decoded leaves the sprite null too, so Wrap reports both
            // cases with the same "picture" message.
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
            // A view over the input bytes, not a copy, so it is valid only while the input is. The
            // parser also gets "bundle/asset" as a name: bundle "a/b" and asset "c" give "a/b/c".
            std::string_view json(reinterpret_cast<const char*>(in.bytes.data()), in.bytes.size());
            return Wrap(in,
                        engine::Template::Parse(
                            json, std::string(in.bundleName) + "/" + std::string(in.assetName)),
                        error, "template");
        },
        /*bWorkerSafe=*/false);
    // Does not use Wrap, since the parse result brings its own error text. The return type is
    // spelled out because nullptr and the shared_ptr below would otherwise give the lambda two
    // different return types.
    registry.Register(
        AssetKind::Model,
        [](const AssetDecodeInput& in, std::string* error) -> std::shared_ptr<engine::AssetObject> {
            engine::GltfParseResult parsed = engine::ParseGlb(
                in.bytes, std::string(in.bundleName) + "/" + std::string(in.assetName));
            if (!parsed) {
                if (error) *error = parsed.error;
                return nullptr;
            }
            return std::make_shared<engine::DecodedAsset<const engine::GltfModel>>(
                std::string(in.assetName), in.kind, std::move(parsed.model));
        },
        /*bWorkerSafe=*/true);
    // Materials refer to textures of their bundle, so they are made on the main thread when
    // first taken, after the textures have been decoded on the workers.
    registry.Register(
        AssetKind::Material,
        [](const AssetDecodeInput& in, std::string* error) {
            engine::AssetBundle* bundle = in.bundle;
            // Looks a name up as a texture first and then as a sprite, whose texture is used, so a
            // material can name a picture stored as either kind. Without a bundle, or when both
            // fail, it answers null.
            auto textures = [bundle](std::string_view name) -> engine::TexturePtr {
                if (!bundle) return nullptr;
                if (auto texture = bundle->LoadAsset<engine::Texture>(name)) return texture.Lock();
                if (auto sprite = bundle->LoadAsset<engine::Sprite>(name)) return sprite->texture;
                return nullptr;
            };
            std::string_view json(reinterpret_cast<const char*>(in.bytes.data()), in.bytes.size());
            return Wrap(in, ParseMaterialJson(json, std::string(in.assetName), textures, error),
                        error, "material");
        },
        /*bWorkerSafe=*/false);
}

std::unique_ptr<engine::SceneObject> InstantiateModel(engine::AssetBundle& bundle,
                                                      std::string_view assetName,
                                                      std::string rootName) {
    engine::AssetRef<const engine::GltfModel> model =
        bundle.LoadAsset<const engine::GltfModel>(assetName);
    if (!model) return nullptr;
    // An empty rootName falls back to the asset name, so asset "1" without a rootName gives a root
    // called "1".
    return engine::BuildGltfHierarchy(
        *model, rootName.empty() ? std::string(assetName) : std::move(rootName));
}

}  // namespace orvella
