// ARModelPanel: the full-screen AR screen of one AR entry (a set of printed cards). It shows the
// camera picture with a scan hint; when a card is recognised the card's model stands on it, its
// name shows and its name and introduction are read. A tap on the model plays its next
// animation. When the card leaves the picture the model stays in a fixed view that touch turns,
// zooms (the model's size, within half and twice its table size) and moves (never off screen).
// Entries of type 1 have a column of model buttons that show any model without a card. The
// camera button takes a photo of the screen and shows it in a frame.
//
// Made by the application controller (GameManager::GoARModelPanel) from "prefabs/ARModelPanel"
// on the low layer. Template children: "touchBt" (DragTouch), "CenterPanel/Text" (name),
// "CenterPanel/scan" (hint), "CenterPanel/SharePanel" ("ShareBg/RawImage", "ShareBg/share",
// "ShareBg/back"), "LeftPanel/intro_bt", "LeftPanel/camera_bt", "RightPanel/Scroll View" with
// "Viewport/buttons/item", "back".
//
// Timers: "canLost" owned by "ARModelPanel" — a model placed on its card is reloaded into the
// fixed view only when its card is lost 0.2 s or more later; the timer goes with the screen.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Application.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "src/app/GameManagerScreens.h"
#include "src/ar/CameraCapture.h"
#include "src/model/DragTouchScreen.h"

namespace engine {
class Animator;
class AssetBundle;
class CanvasScaler;
class Image;
class RawImage;
class SceneObject;
class Text;
class Texture;
namespace ar {
class ImageTargetNode;
}
}  // namespace engine

namespace orvella {

struct ARModelInfo;
class CameraController;
class DragTouch;
class MagicPainting;

// Shares a saved photo through the platform's sharing service (the picture stays in the data
// folder's "Screenshot" either way).
void SharePhoto(const std::string& path);

class ARModelPanel : public ARModelPanelBase, public DragTouchScreen {
    ORVELLA_COMPONENT(ARModelPanel)

public:
    static constexpr const char* TIMER_OWNER = "ARModelPanel";
    static constexpr const char* CAN_LOST_TIMER = "canLost";
    static constexpr float CAN_LOST_DELAY = 0.2f;
    static constexpr float COLUMN_WIDTH = 106.0f;
    static constexpr const char* LIGHT_NAME = "Directional Light";
    // Frames the photo waits for its picture to be drawn and read back.
    static constexpr int PHOTO_FRAMES = 10;
    static constexpr int PAINTING_TYPE = 2;

    ARModelPanel() = default;
    ARModelPanel(const ARModelPanel& other);

    void Init(const std::string& arId) override;

    // A card named `id` was recognised (`target` its node), or without a target the model was
    // chosen in the column. `lost`: the card left the picture.
    void found(const std::string& id, engine::ar::ImageTargetNode* target);
    void lost(const std::string& id);

    // DragTouchScreen: taps, pinch and two-finger drag in the fixed view.
    void PlayAnim() override;
    bool IsARScreen() const override { return true; }
    void ChangeModelSize(float offsetView) override;
    void StartChangeModelPos(glm::vec2 touchPos) override;
    void ChangeModelPos(glm::vec2 touchPos) override;

    bool IsAnimIdle() const;
    void PlayIntro(bool mandatory);
    void PlayModelOtherAudio();
    void modelStatic();
    void ShowUI(bool show);
    void releaseCurModelRes();
    engine::SceneObject* GetCurModel() const { return _goModel.Get(); }

    void takePhoto();
    // Hands the last photo to sharing (SharePhoto).
    void share();
    void Back();

    // ---- Queries ----
    const std::string& CurrentModelId() const { return _curRecModelId; }
    MagicPainting* Painting() const { return _painting.Get(); }
    bool IsFound() const { return _bIsFound; }
    bool CanLost() const { return _bCanLost; }
    bool IsPlayingIntro() const { return _isPlayIntro; }
    int NextAnimIndex() const { return _curAnimIndex; }
    // The photo shown in the share frame (none before the first).
    std::shared_ptr<engine::Texture> Photo() const { return _photo; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    engine::SceneObject* find(const char* path) const;
    void switchOnLight();
    void buildModelColumn();
    void onModelLoaded(std::shared_ptr<engine::AssetBundle> bundle, const std::string& id,
                       engine::Ref<engine::ar::ImageTargetNode> target);
    void placeOnCard(engine::ar::ImageTargetNode& target);
    void loadNarration(const std::string& id);
    void setIntroImage(bool playing);
    void applyOrientation(engine::ScreenOrientation orientation);
    void recordUserSource();
    void sizeShareFrame();
    engine::Coroutine finishPhoto();
    static std::string savePhoto(const engine::Texture& photo);

    std::string _strArId;
    std::shared_ptr<const ARModelInfo> _curModelInfo;
    std::string _curRecModelId;
    std::string _loadingModelId;
    engine::Ref<engine::SceneObject> _goModel;
    engine::Ref<engine::Animator> _anim;
    int _curAnimIndex = 1;
    bool _bIsFound = false;
    bool _bCanLost = false;
    bool _isPlayIntro = false;
    bool _bShownAny = false;
    engine::AudioClipPtr _acName, _acIntro, _acOther;
    std::string _strAbModelPath, _strAbNamePath, _strAbIntroPath, _strAbOtherSound;
    std::string _strAbSelectAtlas, _strAbBgSoundsPath;
    std::shared_ptr<engine::AssetBundle> _bgSoundsAb;
    engine::Ref<CameraController> _cameraController;
    engine::Ref<DragTouch> _dragTouch;
    engine::Ref<engine::Text> _teName;
    engine::Ref<engine::Image> _imgIntroBt;
    engine::Ref<engine::SceneObject> _trRightPanel, _trLeftPanel, _trCenterPanel;
    engine::Ref<engine::SceneObject> _trButtons;
    engine::Ref<engine::SceneObject> _sharePanel;
    engine::Ref<engine::RawImage> _shareImag;
    std::shared_ptr<engine::Texture> _photo;
    std::string _photoPath;
    CameraCapture _capture;
    bool _bTakingPhoto = false;
    glm::vec3 _targetScreenVec{0.0f};
    glm::vec3 _offset{0.0f};
    engine::ScreenOrientation _curSO = engine::ScreenOrientation::LandscapeLeft;
    bool _bClosing = false;
    // Colouring pages (entries of type 2): the painting behaviour runs the tracking.
    engine::Ref<MagicPainting> _painting;
};

}  // namespace orvella
