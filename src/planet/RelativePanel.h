// RelativePanel: the relation view of the solar-system course (the relation button). The model
// screen's single body gives way to the whole solar-system group of the background scene in a
// perspective view, the opening line "planetRelative" (course "sounds/other") and the body's
// relation narration "inter_<Id>" play, and the camera orbits the body at its table distance
// (CamRelativePosZ), its goal turned by one-finger drags (0.2 degree per pixel) and reached
// gradually. The Earth ("3") stays in the overview with the marker "arrow" hovering over it.
// A moon is found under its planet's object (IsSatellites names the planet).
//
// Closing shows the single body again in the orthographic idle view with zooming allowed.
// The clips stay loaded between openings for the same body.
//
// On "CenterPanel/PlanetRelativePanel" of the model screen (inactive while the view is closed);
// driven by method name (PlayGame "<Id>", StopGame).
//
// Main thread only.
#pragma once

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace orvella {

class CameraController;
class ModelPanel;

class RelativePanel : public engine::Component {
    ORVELLA_COMPONENT(RelativePanel)

public:
    static constexpr const char* OPENING_CLIP = "planetRelative";
    static constexpr const char* OVERVIEW_BODY = "3";
    static constexpr float DRAG_DEGREES_PER_PIXEL = 0.2f;
    static constexpr float ORBIT_EASE = 5.0f;
    static constexpr float ARROW_HEIGHT = 5.0f;
    static constexpr float VIEW_FIELD_OF_VIEW = 45.0f;
    // The orbit stops short of the poles, where the view would turn over.
    static constexpr float MAX_ORBIT_PITCH = 85.0f;

    RelativePanel();
    RelativePanel(const RelativePanel& other);

    void PlayGame(const std::string& modelId);
    void StopGame();
    // Builds the view once the clips are under way.
    void PlayAnim();
    // The touch area's drag action while the view is open: turns the orbit's goal by 0.2 degree
    // per pixel of each drag step.
    void onDrag(glm::vec2 delta);
    // The orbit step: the camera eases towards the goal angles at a fixed distance from the body.
    void SetPosition(float deltaTime);
    void unloadAb();

    bool IsOrbiting() const { return bStartRound; }
    engine::SceneObject* Body() const { return _goPlanet.Get(); }
    engine::SceneObject* Arrow() const;
    // Goal yaw and pitch of the orbit in degrees.
    float GoalYaw() const { return angleX; }
    float GoalPitch() const { return angleY; }

    // The object of a body in the solar-system group: directly in the group, or for a moon under
    // the group's child its IsSatellites names.
    static engine::SceneObject* FindBody(engine::SceneObject& group, const std::string& bodyId,
                                         const std::string& isSatellites);
    // The goal pitch after a drag step of `dragY` pixels (up turns the view down), in −85..85.
    static float NextGoalPitch(float goalPitch, float dragY);
    // The orbit camera's next rotation: from `current` towards the goal Euler (pitch, yaw, 0) by
    // the ease factor times the frame time (at most all the way).
    static glm::quat OrbitStep(const glm::quat& current, float goalPitch, float goalYaw,
                               float deltaTime);
    // The arrow's turn: the camera's view turned about the vertical axis only.
    static glm::quat ArrowRotation(const glm::vec3& cameraForward, const glm::vec3& cameraUp);

protected:
    void LateUpdate() override;
    void OnDestroy() override;
    int ExecutionOrder() const override { return 1001; }  // after the camera controller's follow

private:
    void registerMethods();
    ModelPanel* screen() const;
    void playInterClip(const std::string& modelId);
    void setModelShader(engine::SceneObject* goModel);

    engine::Ref<engine::SceneObject> tfArrow;
    std::string _strBtnClipAb;
    std::string _strInterClipAb;
    engine::AudioClipPtr _ac0, _ac;
    std::string _curModelId;
    engine::Ref<engine::SceneObject> tfPlanetParnet;
    engine::Ref<engine::SceneObject> _goPlanet;
    engine::Ref<engine::SceneObject> _goSunLight;
    engine::Ref<CameraController> camController;
    glm::quat camRota{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 camPos{0.0f};
    float angleX = 80.0f;
    float angleY = 50.0f;
    float fCameraZDirInScenes = 0.0f;
    bool bStartRound = false;
    bool bFirstChangeShader = false;
    // The view was asked for and not closed since (its clips may still be on their way).
    bool _bOpen = false;
};

}  // namespace orvella
