// MagicPainting: colouring pages that come alive. A child colours a printed page and holds it in
// front of the camera; the page's model stands on it, its name and introduction are read, and the
// model wears the child's colours: the camera picture and the page's four corners go to the
// model's painting material ("Sample/TextureSample"), which textures the model from the page.
//
// When the colours are taken (setTex): as soon as the model stands on its page the capture runs
// live, so the colours follow the page; once the page has been held still for HOLD_STILL seconds
// they are fixed, and the model keeps them when the page moves or shakes. "Paint again"
// (Repaint) goes live once more until the page is still again.
//
// The model hangs under the page's node on a layer of its own (MODEL_LAYER), outside the capture
// camera's layers: the capture sees the page, not the model standing on it.
//
// Models come from the AR entry's own package ("ar/<Name>/models/<id>"), which carries the
// paintable models; their tables are the entry's AR model table.
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "src/ar/ARScene.h"
#include "src/ar/CameraCapture.h"

namespace engine {
class AssetBundle;
class SceneObject;
}  // namespace engine

namespace orvella {

struct ARModelInfo;

class MagicPainting : public ARScene {
    ORVELLA_COMPONENT(MagicPainting)

public:
    static constexpr const char* PAINT_SHADER = "Sample/TextureSample";
    static constexpr float HOLD_STILL = 0.6f;
    // How far the page may drift (a share of its size) and turn (degrees) from where it came to
    // rest and still count as held still: a child's hand, and the tracker's jitter.
    static constexpr float STILL_SHARE = 0.1f;
    static constexpr float STILL_DEGREES = 8.0f;
    static constexpr int MODEL_LAYER = 8;

    MagicPainting() = default;
    MagicPainting(const MagicPainting& other);

    // Keep the capture rendering every frame (true) or render once per setTex (false).
    bool BIsRealTime = false;
    // Told when the page's name and introduction begin to be read (true) and when the
    // introduction has ended (false), so that the screen's intro button shows what is playing.
    std::function<void(bool reading)> OnIntro;

    // Runs AR for the entry `arId` (the colouring pages).
    void Begin(const std::string& arId);

    void found(const std::string& name, engine::ar::ImageTargetNode& target) override;
    void lost(const std::string& name) override;

    void setTex(engine::ar::ImageTargetNode* target);
    void getFourPos(engine::ar::ImageTargetNode* target);
    void Renderprepare();
    void PlayIntro();
    // Takes the colours again: live until the page is held still.
    void Repaint();

    // ---- Queries ----
    engine::SceneObject* Model() const { return _goModel.Get(); }
    const std::shared_ptr<const ARModelInfo>& ModelInfo() const { return _curModelInfo; }
    const CameraCapture& Capture() const { return _capture; }
    const std::array<glm::vec3, 4>& Corners() const { return _corners; }
    bool IsLive() const { return _bLive; }
    bool IsPainted() const { return _bPainted; }

protected:
    void Update() override;

private:
    void initModel(engine::ar::ImageTargetNode& target);
    void onModelLoaded(std::shared_ptr<engine::AssetBundle> bundle, const std::string& id,
                       engine::Ref<engine::ar::ImageTargetNode> target);
    void applyToMaterials();
    void releaseModel();

    std::shared_ptr<const ARModelInfo> _curModelInfo;
    std::string _strAbModelPath, _strAbNamePath, _strAbIntroPath;
    engine::Ref<engine::SceneObject> _goModel;
    engine::Ref<engine::ar::ImageTargetNode> _page;
    engine::AudioClipPtr _acName, _acIntro;
    std::array<engine::Ref<engine::SceneObject>, 4> _cube;
    std::array<glm::vec3, 4> _corners{};
    CameraCapture _capture;
    bool _bLive = false;
    bool _bPainted = false;
    float _stillFor = 0.0f;
    glm::vec3 _lastPosition{0.0f};
    glm::vec3 _lastForward{0.0f};
};

}  // namespace orvella
