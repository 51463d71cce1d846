// PlanetPanel: the size show of the solar-system course (the planet button). The current body
// is compared with the bodies its planet record names (AnimTypeList, each loaded from the
// course's "models/<name>" bundle): by PlanetType "1" bigger bodies fly in on curved paths while
// the camera zooms out, by "0" smaller ones, and by "2" the camera closes in on the body, its two
// markers "zf1" and "zf2" drop onto it, and one comparison body flies in. The narration is the
// opening line "planetSize" (course "sounds/other") and the body's "size_<Id>".
//
// The show is a chain of tween completions and waits; StopGame kills every tween and wait of it
// and puts the body back exactly as its model record places it, with its ring and moons shown
// and its markers hidden, the camera back in the idle view and zooming allowed again. The
// comparison bodies and clips stay loaded between shows of the same body, so a second press
// replays at once.
//
// On the model screen's own object; driven by method name (PlayGame "<Id>", StopGame); the
// screen asks IsShowRunning (PlanetShowState) before its planet buttons act.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/model/PlanetShowState.h"
#include "src/planet/PlanetShowPlan.h"

namespace engine {
class AssetBundle;
class SceneObject;
}  // namespace engine

namespace orvella {

class CameraController;
class ModelPanel;
class PlanetCamManager;

class PlanetPanel : public engine::Component, public PlanetShowState {
    ORVELLA_COMPONENT(PlanetPanel)

public:
    static constexpr const char* OPENING_CLIP = "planetSize";
    static constexpr float SHOW_FIELD_OF_VIEW = 50.0f;
    static constexpr float MARKER_CLOSE_UP_SIZE = 0.1f;
    // The main camera's place during a show: straight in front of the body.
    static constexpr float SHOW_CAMERA_Z = -500.0f;

    PlanetPanel();
    PlanetPanel(const PlanetPanel& other);

    // A show is running; the model screen ignores the planet and relation buttons meanwhile.
    bool bPlayAnim = false;

    void PlayGame(const std::string& modelId);
    void StopGame();
    bool IsShowRunning() const override { return bPlayAnim; }

    const std::string& CurModelId() const { return _curModelId; }
    // The comparison bodies of the loaded show in table order (a slot is none while loading or
    // when its bundle was missing).
    std::vector<engine::SceneObject*> ComparisonBodies() const;

    // Shows or hides a body's ring and moons; the current body's markers are always hidden.
    void closePlanetNoUseObj(engine::SceneObject* go, bool bClose);

protected:
    void OnDestroy() override;

private:
    void registerMethods();
    ModelPanel* screen() const;
    engine::SceneObject* model() const;
    void resetGame();
    void unloadAb();
    void loadClipsAndPlay(const std::string& modelId);
    void playLoadedClips();
    void runShow(bool withLoading);
    void loadComparisonBodies();
    void onBodyArrived(std::size_t slot, const std::string& name, std::uint64_t show,
                       std::shared_ptr<engine::AssetBundle> bundle);
    void startSequence();
    void biggerBodies();
    void smallerBodies();
    void markerSequence();
    void finishShow();
    void putBodyBackUnderScene();
    void killShowTweens();
    engine::SceneObject* comparison(std::size_t i) const;
    float scaleOf(engine::SceneObject* o) const;
    // Runs `step` after `seconds` unless the show was stopped meanwhile.
    void onDelay(std::function<void()> step, float seconds);
    // A step of the running show: dropped when the show it belongs to was stopped.
    std::function<void()> step(void (PlanetPanel::*member)());
    std::function<void()> step(std::function<void()> body);

    std::string _curModelId;
    std::string _strSizeClipAb;
    std::string _strBtnClipAb;
    engine::AudioClipPtr _ac, _ac0;
    std::vector<std::string> _listPlanetAb;
    std::vector<std::string> _bodyNames;
    std::vector<engine::Ref<engine::SceneObject>> _goAnimList;
    engine::Ref<engine::SceneObject> _goPlanet;
    engine::Ref<engine::SceneObject> _goSunLight;
    std::vector<glm::vec3> camPosList;
    std::vector<float> fAnimPlayTimers;
    planet::ShowType _type = planet::ShowType::Unknown;
    engine::Ref<CameraController> camController;
    engine::Ref<PlanetCamManager> _planetCamManager;
    std::size_t currentLoadAbIdx = 0;
    // Counts the shows started and stopped: a step of an earlier one finds a newer number.
    std::uint64_t _show = 0;
};

}  // namespace orvella
