/*
 * Builds, runs and takes down the relation view on two messages. PlayGame fetches or replays the
 * sound clips and hands over to PlayAnim, which swaps the single body for the group and aims the
 * camera. From then on drags only change the goal angles, while LateUpdate eases the camera
 * towards them. StopGame puts the single-body view back but keeps the clips; unloadAb drops them
 * when another body is asked for or the component ends. Bundles arrive through callbacks, so each
 * callback checks that the component still exists and that the bundle is still the wanted one.
 */
#include "src/planet/RelativePanel.h"

#include <algorithm>
#include <cmath>

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Camera.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouch.h"
#include "src/model/ModelPanel.h"
#include "src/planet/PlanetCamManager.h"
#include "src/planet/PlanetScreen.h"

namespace orvella {

using namespace planet;

namespace {

// The overview of the whole group: from beside the orbits, looking along them.
const glm::vec3 OVERVIEW_CAMERA_POSITION(91.6f, 33.0f, -2.0f);
// Pitch, yaw and roll in degrees. The roll belongs to the overview alone: the orbit's goal is
// built with roll 0.
const glm::vec3 OVERVIEW_CAMERA_EULER(19.6f, -89.4f, -11.7f);
// The sun light's place for the group: behind the Sun's side of the orbits.
const glm::vec3 GROUP_SUN_POSITION(-42.0f, 44.9f, -342.3f);
const glm::vec3 GROUP_SUN_EULER(1.049f, -31.36f, -7.077f);

// A bundle that is null and a clip it lacks both come out as null, so callers need a single test.
engine::AudioClipPtr clipOf(const std::shared_ptr<engine::AssetBundle>& bundle,
                            const std::string& name) {
    if (!bundle) return nullptr;
    auto c = bundle->LoadAsset<const engine::AudioClip>(name);
    return c ? c.Lock() : nullptr;
}

}  // namespace

// The handlers capture this, so each constructor registers its own set; a copy must not drive the
// object it was copied from.
RelativePanel::RelativePanel() { registerMethods(); }

// A copy is a closed view with nothing loaded.
RelativePanel::RelativePanel(const RelativePanel& other) : Component(other) { registerMethods(); }

void RelativePanel::registerMethods() {
    RegisterMethod("PlayGame", [this](std::string_view id) { PlayGame(std::string(id)); });
    RegisterMethod("StopGame", [this] { StopGame(); });
}

ModelPanel* RelativePanel::screen() const { return OwningModelScreen(GetSceneObject()); }

engine::SceneObject* RelativePanel::Arrow() const { return tfArrow.Get(); }

// An empty isSatellites and "0" both mean a body directly in the group. Id "2" with isSatellites
// "1" is looked up as child "1", then "2" below it. A missing planet gives null rather than a
// search in the group itself.
engine::SceneObject* RelativePanel::FindBody(engine::SceneObject& group, const std::string& bodyId,
                                             const std::string& isSatellites) {
    engine::SceneObject* parent = &group;
    if (!isSatellites.empty() && isSatellites != "0") {
        parent = group.Find(isSatellites);
        if (parent == nullptr) return nullptr;
    }
    return parent->Find(bodyId);
}

glm::quat RelativePanel::OrbitStep(const glm::quat& current, float goalPitch, float goalYaw,
                                   float deltaTime) {
    const glm::quat goal = engine::QuatFromEuler(glm::vec3(goalPitch, goalYaw, 0.0f));
    const float t = std::clamp(ORBIT_EASE * deltaTime, 0.0f, 1.0f);
    return glm::normalize(glm::slerp(current, goal, t));
}

glm::quat RelativePanel::ArrowRotation(const glm::vec3& cameraForward, const glm::vec3& cameraUp) {
    // The look rotation of the camera's view, kept to its turn about the vertical.
    glm::quat look = glm::quatLookAtLH(glm::normalize(cameraForward), glm::normalize(cameraUp));
    // With x and z gone, only w and y remain, which is a turn about the vertical once rescaled to
    // length 1. If both are near zero there is no such turn to extract, and dividing would blow
    // up, so the identity is returned.
    look.x = 0.0f;
    look.z = 0.0f;
    const float len = glm::length(look);
    return len > 1e-6f ? look / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Three cases: the body's narration is running and nothing changes; the body is the one already
// loaded and its clips are replayed; or the old clips are released and the opening bundle is
// loaded, with the view built in the callback.
void RelativePanel::PlayGame(const std::string& modelId) {
    AudioManager& audio = AudioManager::Instance();
    if (NarrationPlays("intro_" + modelId)) audio.StopSound();
    // Its narration still runs: the view is open already.
    if (NarrationPlays("inter_" + modelId)) return;
    _bOpen = true;
    // The id is stored when the opening bundle has been delivered and is emptied by unloadAb, so a
    // match means no new load of that bundle is needed. The narration may still be missing, hence
    // the test of _ac when the opening line ends.
    if (_curModelId == modelId) {
        audio.RemoveAudioTimeListener();
        engine::Ref<RelativePanel> self(this);
        if (_ac0) {
            audio.PlaySound(_ac0, [self] {
                RelativePanel* p = self.Get();
                if (p != nullptr && p->_bOpen && p->_ac) AudioManager::Instance().PlaySound(p->_ac);
            });
        } else if (_ac) {
            audio.PlaySound(_ac);
        }
        PlayAnim();
        return;
    }
    // Has to come before the new name is stored, because unloadAb releases the old bundle by the
    // name held in _strBtnClipAb and then clears it.
    unloadAb();
    _strBtnClipAb = GameManager::Instance().GetCurCoursePath() + "sounds/other";
    engine::Ref<RelativePanel> self(this);
    const std::string bundleName = _strBtnClipAb;
    ResourceManager::Instance().Load(
        bundleName, [self, modelId, bundleName](std::shared_ptr<engine::AssetBundle> b) {
            RelativePanel* p = self.Get();
            // Closed, or asked for another body, before the clips came.
            if (p == nullptr || !p->_bOpen || p->_strBtnClipAb != bundleName) return;
            p->_ac0 = clipOf(b, OPENING_CLIP);
            AudioManager& audio = AudioManager::Instance();
            audio.RemoveAudioTimeListener();
            if (p->_ac0) {
                audio.PlaySound(p->_ac0, [self, modelId] {
                    if (RelativePanel* q = self.Get(); q != nullptr && q->_bOpen)
                        q->playInterClip(modelId);
                });
            } else {
                engine::Log::Error("PLANET: the opening line {} is missing from {}", OPENING_CLIP,
                                   bundleName);
                p->playInterClip(modelId);
            }
            // PlayAnim finds the body and its record through _curModelId, so the id is stored
            // first. The view is built even when the opening line is missing.
            p->_curModelId = modelId;
            p->PlayAnim();
        });
}

// A stored bundle name means the narration was already requested for this body: the clip is played
// if it is there, and otherwise the pending callback plays it on arrival.
void RelativePanel::playInterClip(const std::string& modelId) {
    if (!_strInterClipAb.empty()) {
        if (_ac) AudioManager::Instance().PlaySound(_ac);
        return;
    }
    // Stored before Load is called, so the callback's comparison holds even if the bundle is
    // delivered at once.
    _strInterClipAb = GameManager::Instance().GetCurCoursePath() + "sounds/inter/inter_" + modelId;
    engine::Ref<RelativePanel> self(this);
    const std::string bundleName = _strInterClipAb;
    ResourceManager::Instance().Load(
        bundleName, [self, modelId, bundleName](std::shared_ptr<engine::AssetBundle> b) {
            RelativePanel* p = self.Get();
            if (p == nullptr || p->_strInterClipAb != bundleName) return;
            p->_ac = clipOf(b, "inter_" + modelId);
            if (!p->_ac) {
                engine::Log::Error("PLANET: the narration inter_{} is missing from {}", modelId,
                                   bundleName);
                return;
            }
            // After a close the clip is still kept, only not played, so the next opening of the
            // same body has it ready.
            if (p->_bOpen) AudioManager::Instance().PlaySound(p->_ac);
        });
}

// Needs _bOpen and _curModelId set. Every body first gets the overview pose; a body that can be
// orbited then leaves it at the end.
void RelativePanel::PlayAnim() {
    ModelPanel* s = screen();
    engine::Camera* cam = engine::Camera::Main();
    if (s == nullptr || cam == nullptr || !_bOpen) return;
    if (engine::SceneObject* m = s->GetCurModel()) m->SetActive(false);
    tfPlanetParnet = SolarSystemGroup(*s);
    engine::SceneObject* group = tfPlanetParnet.Get();
    if (group == nullptr) {
        engine::Log::Error("PLANET: the background scene has no solar-system group");
        return;
    }
    if (!_goSunLight) _goSunLight = SunLight(*s);
    if (engine::SceneObject* sun = _goSunLight.Get()) {
        sun->GetTransform().SetPosition(GROUP_SUN_POSITION);
        sun->GetTransform().SetEulerAngles(GROUP_SUN_EULER);
    }
    group->SetActive(true);

    auto record = ConfigManager::Instance().GetPlanetInfoById(_curModelId);
    // A body without a record is looked for directly in the group.
    _goPlanet = FindBody(*group, _curModelId, record ? record->IsSatellites : "0");
    if (!_goPlanet) {
        engine::Log::Error("PLANET: body {} is not in the solar-system group", _curModelId);
    }
    if (DragTouch* touch = s->GetDragTouchMgr()) {
        engine::Ref<RelativePanel> self(this);
        // StopGame does not clear this action itself; onDrag ignores drags once bStartRound is
        // false.
        touch->actionOnDrag = [self](glm::vec2 delta) {
            if (RelativePanel* p = self.Get()) p->onDrag(delta);
        };
    }
    fCameraZDirInScenes = -ParseTableFloat(record ? record->CamRelativePosZ : "", 10.0f);
    engine::Log::Debug("fCameraZDirInScenes {}", fCameraZDirInScenes);

    cam->bOrthographic = false;
    cam->GetTransform().SetPosition(OVERVIEW_CAMERA_POSITION);
    cam->GetTransform().SetEulerAngles(OVERVIEW_CAMERA_EULER);
    cam->fieldOfView = VIEW_FIELD_OF_VIEW;
    const glm::vec3 euler = cam->GetTransform().EulerAngles();
    // angleX holds the yaw and angleY the pitch, as a sideways drag turns the yaw. They are read
    // before the camera is zeroed below, so the overview's direction becomes the orbit's first
    // goal.
    angleX = euler.y;
    angleY = euler.x;

    GetSceneObject().SetActive(true);
    if (!tfArrow) tfArrow = group->Find("arrow");
    if (engine::SceneObject* arrow = tfArrow.Get()) arrow->SetActive(true);
    bStartRound = false;

    // The flag limits this to the first opening until OnDestroy. Ids that the group lacks are
    // passed over, since setModelShader accepts null.
    if (GameManager::Instance().Signal == SignalType::vovozazez && !bFirstChangeShader) {
        setModelShader(group->Find("1"));
        setModelShader(group->Find("1/2"));
        for (int i = 3; i <= 15; ++i) setModelShader(group->Find(std::to_string(i)));
        bFirstChangeShader = true;
    }
    // The orbit camera is ours: the screen's camera controller must not turn or follow it
    // meanwhile (a drag would also orbit it around the hidden model).
    if (!camController) camController = s->GetCurCamController();
    if (CameraController* cc = camController.Get()) cc->StopFollow();
    engine::Log::Info("PLANET: the relation view of {} is open", _curModelId);
    // The overview stays, with the arrow shown; a body that was not found leaves nothing to orbit.
    if (_curModelId == OVERVIEW_BODY || !_goPlanet) return;

    if (engine::SceneObject* arrow = tfArrow.Get()) arrow->SetActive(false);
    // OrbitStep starts from the camera's own rotation, so the orbit swings in from zero towards
    // the goal taken above. The position set here is replaced by the first SetPosition.
    cam->GetTransform().SetPosition(glm::vec3(0.0f));
    cam->GetTransform().SetEulerAngles(glm::vec3(0.0f));
    bStartRound = true;
}

void RelativePanel::setModelShader(engine::SceneObject* goMdel) {
    if (goMdel != nullptr) SetStandardMetallic(*goMdel);
}

// Euler angles may be read back as 0 to 360, so the pitch is first folded to between −180 and 180.
// A goal of 350 becomes −10, and a dragY of 50 then gives −10 − 50 × 0.2 = −20; without the fold,
// 350 would be clamped to 85.
float RelativePanel::NextGoalPitch(float goalPitch, float dragY) {
    float pitch = std::fmod(goalPitch, 360.0f);
    if (pitch > 180.0f) pitch -= 360.0f;
    if (pitch <= -180.0f) pitch += 360.0f;
    return std::clamp(pitch - dragY * DRAG_DEGREES_PER_PIXEL, -MAX_ORBIT_PITCH, MAX_ORBIT_PITCH);
}

void RelativePanel::onDrag(glm::vec2 delta) {
    // In the overview and after a close the goal must stay as it is.
    if (!bStartRound) return;
    // Each step of a drag turns the goal further: taken from the camera, which is still on its
    // way, a drag across the screen would turn the view by a few degrees only.
    angleX += delta.x * DRAG_DEGREES_PER_PIXEL;
    angleY = NextGoalPitch(angleY, delta.y);
}

// The position is derived from the rotation just computed, which keeps the body in the middle of
// the view and the distance constant while the camera turns. With fCameraZDirInScenes at −12 the
// camera sits 12 units behind the body along its own line of sight.
void RelativePanel::SetPosition(float deltaTime) {
    engine::Camera* cam = engine::Camera::Main();
    engine::SceneObject* body = _goPlanet.Get();
    if (cam == nullptr || body == nullptr) return;
    engine::Transform& t = cam->GetTransform();
    camRota = OrbitStep(t.Rotation(), angleY, angleX, deltaTime);
    camPos = body->GetTransform().Position() + camRota * glm::vec3(0.0f, 0.0f, fCameraZDirInScenes);
    t.SetRotation(camRota);
    t.SetPosition(camPos);
}

// Bodies moved in Update already have their place for this frame. The camera goes first because
// the arrow is turned to match its new rotation.
void RelativePanel::LateUpdate() {
    if (bStartRound) SetPosition(static_cast<float>(GetTime().DeltaTime()));
    engine::SceneObject* arrow = tfArrow.Get();
    engine::SceneObject* body = _goPlanet.Get();
    engine::Camera* cam = engine::Camera::Main();
    if (arrow == nullptr || body == nullptr || cam == nullptr) return;
    arrow->GetTransform().SetPosition(body->GetTransform().Position() +
                                      glm::vec3(0.0f, ARROW_HEIGHT, 0.0f));
    arrow->GetTransform().SetRotation(
        ArrowRotation(cam->GetTransform().Forward(), cam->GetTransform().Up()));
}

void RelativePanel::StopGame() {
    AudioManager::Instance().StopSound();
    // Bundles and sound endings still to come test this flag, so they neither build the view nor
    // play anything after the close.
    _bOpen = false;
    bStartRound = false;
    if (engine::Camera* cam = engine::Camera::Main()) cam->bOrthographic = true;
    ModelPanel* s = screen();
    if (!camController && s != nullptr) camController = s->GetCurCamController();
    if (CameraController* cc = camController.Get()) cc->resetCam();
    GetSceneObject().SetActive(false);
    if (s != nullptr) {
        if (engine::SceneObject* m = s->GetCurModel()) {
            m->SetActive(true);
            // The view took the camera controller off the body: drags orbit it again, however
            // the view was closed (its button, a key, the knowledge button).
            CameraController* cc = camController.Get();
            if (cc != nullptr && s->GetCurModelInfo() != nullptr) {
                cc->InitCamera(*s->GetCurModelInfo(), &m->GetTransform());
            }
        }
    }
    if (engine::SceneObject* group = tfPlanetParnet.Get()) group->SetActive(false);
    if (engine::SceneObject* arrow = tfArrow.Get()) arrow->SetActive(false);
    // The group and the arrow are hidden through their own references above, even without a
    // screen; the rest needs one.
    if (s == nullptr) return;
    if (auto* pcm = s->GetSceneObject().GetComponent<PlanetCamManager>()) {
        // Back in the idle view: it zooms again (the planet show's stop does the same).
        pcm->b_CanTargetView = true;
        if (const ModelInfo* info = s->GetCurModelInfo()) {
            pcm->Init(IdleSizeOf(info->Id, pcm->DefaultSize()));
        }
    }
}

// Each clip pointer is let go before its bundle is unloaded. The emptied narration name makes a
// narration still loading fail its comparison, and the emptied id makes the next PlayGame load
// afresh. Empty names are skipped, so a second call does nothing.
void RelativePanel::unloadAb() {
    ResourceManager& res = ResourceManager::Instance();
    if (!_strInterClipAb.empty()) {
        _ac.reset();
        res.Unload(_strInterClipAb);
    }
    if (!_strBtnClipAb.empty()) {
        _ac0.reset();
        res.Unload(_strBtnClipAb);
    }
    _strInterClipAb.clear();
    _strBtnClipAb.clear();
    _curModelId.clear();
}

void RelativePanel::OnDestroy() {
    // The screen closes with it: the planet camera manager puts the camera back, so only the
    // view's own state and bundles end here.
    _bOpen = false;
    bStartRound = false;
    unloadAb();
    bFirstChangeShader = false;
}

}  // namespace orvella
