// PlanetCamManager: the solar-system course's idle view of one body — the main camera
// orthographic against the starry sky box "skybox_solaysystem" (the course's "skybox" bundle),
// the sun light placed for the idle view, and a pinch or wheel zoom limited to 0.9 to 1.1 times
// the body's idle size. The model screen attaches it to its own object when the course offers
// the relation view and calls Init with each body's CamIdleSize; the planet views switch the zoom
// off while they run (b_CanTargetView).
//
// While it lives the screen's idle turn is off (NoOperaTimer −1, also after every drag). When it
// goes with the screen, the camera is perspective again (field of view 45) with the clear mode it
// had before, the sky box is removed and its bundle released.
//
// Driven by method name from the model screen: Init "<size>", SetCanTargetView "true"/"false".
//
// Main thread only.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Material.h"

namespace engine {
class SceneObject;
}

namespace orvella {

class ModelPanel;

class PlanetCamManager : public engine::Component {
    ORVELLA_COMPONENT(PlanetCamManager)

public:
    static constexpr const char* SKY_BOX_BUNDLE = "skybox";
    static constexpr const char* SKY_BOX_MATERIAL = "skybox_solaysystem";
    static constexpr float MIN_ZOOM = 0.9f;
    static constexpr float MAX_ZOOM = 1.1f;
    static constexpr float WHEEL_SCALE = 0.5f;
    static constexpr float CLOSED_FIELD_OF_VIEW = 45.0f;

    PlanetCamManager();
    PlanetCamManager(const PlanetCamManager& other);

    // Orthographic units per pixel of a pinch.
    float f_TargetViewOffset = 0.005f;
    // Zooming is allowed (off while a planet view runs).
    bool b_CanTargetView = true;

    // The idle view of a body: its orthographic size (only while the camera is orthographic) and
    // the sun light's idle place.
    void Init(float fSize);
    // Zooms by changing the orthographic size within the idle window.
    void TargetView(float offsetView);
    // The touch area's drag action: the child is busy, but the idle turn stays off.
    void onDrag(glm::vec2 delta);

    float DefaultSize() const { return m_DefaultSize; }
    const engine::MaterialPtr& SkyBox() const { return _matSkyBox; }

    // The size a zoom step leads to: the window is 0.9 to 1.1 times the idle size; no idle size
    // known yet (0 or less) leaves the size as it is.
    static float ZoomedSize(float current, float offset, float defaultSize);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void registerMethods();
    ModelPanel* screen() const;
    void loadSkyBox();
    void pinch();
    // Puts the sun light at its idle place; false while the background scene is not there.
    bool placeSun();

    std::string _strSkyBoxAb;
    engine::MaterialPtr _matSkyBox;
    engine::Ref<engine::SceneObject> _goSunLight;
    float m_DefaultSize = 0.0f;
    float _oldDis = 0.0f;
    bool _bTouchScale = false;
    bool _bAwake = false;
    bool _bSunPending = false;
    engine::CameraClearFlags _clearFlagsBefore = engine::CameraClearFlags::Skybox;
};

}  // namespace orvella
