#include "src/planet/PlanetCamManager.h"

#include <algorithm>

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/RenderSettings.h"
#include "src/app/GameManager.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouch.h"
#include "src/model/ModelPanel.h"
#include "src/planet/PlanetScreen.h"

namespace orvella {

namespace {

// The sun light's place in the idle view: high above, shining on the body's camera side.
const glm::vec3 IDLE_SUN_POSITION(5.8f, 50.0f, -1.2f);
const glm::vec3 IDLE_SUN_EULER(5.613f, 8.463f, 4.443f);

bool moved(const engine::Touch& t) { return t.phase == engine::TouchPhase::Moved; }
bool ended(const engine::Touch& t) {
    return t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
}

}  // namespace

PlanetCamManager::PlanetCamManager() { registerMethods(); }

// A copy is a manager not yet set up: it loads its own sky when it wakes.
PlanetCamManager::PlanetCamManager(const PlanetCamManager& other)
    : Component(other),
      f_TargetViewOffset(other.f_TargetViewOffset),
      b_CanTargetView(other.b_CanTargetView) {
    registerMethods();
}

void PlanetCamManager::registerMethods() {
    RegisterMethod("Init", [this](std::string_view size) {
        Init(planet::ParseTableFloat(size, m_DefaultSize));
    });
    RegisterMethod("SetCanTargetView",
                   [this](std::string_view on) { b_CanTargetView = on == "true"; });
}

ModelPanel* PlanetCamManager::screen() const { return planet::OwningModelScreen(GetSceneObject()); }

void PlanetCamManager::Awake() {
    _bAwake = true;
    ModelPanel* s = screen();
    if (s != nullptr) {
        if (DragTouch* touch = s->GetDragTouchMgr()) {
            engine::Ref<PlanetCamManager> self(this);
            touch->actionOnDrag = [self](glm::vec2 delta) {
                if (PlanetCamManager* m = self.Get()) m->onDrag(delta);
            };
        }
        s->NoOperaTimer = -1.0f;
    }
    if (engine::Camera* cam = engine::Camera::Main()) {
        _clearFlagsBefore = cam->clearFlags;
        cam->bOrthographic = true;
        cam->clearFlags = engine::CameraClearFlags::Skybox;
    }
    loadSkyBox();
}

void PlanetCamManager::loadSkyBox() {
    _strSkyBoxAb = GameManager::Instance().GetCurCoursePath() + SKY_BOX_BUNDLE;
    if (_matSkyBox) {
        engine::RenderSettings::SetSkybox(_matSkyBox);
        return;
    }
    engine::Ref<PlanetCamManager> self(this);
    const std::string bundleName = _strSkyBoxAb;
    ResourceManager::Instance().Load(
        bundleName, [self, bundleName](std::shared_ptr<engine::AssetBundle> bundle) {
            PlanetCamManager* m = self.Get();
            // Released (the screen closed) before it arrived.
            if (m == nullptr || m->_strSkyBoxAb != bundleName) return;
            if (bundle) {
                if (auto mat = bundle->LoadAsset<engine::Material>(SKY_BOX_MATERIAL)) {
                    m->_matSkyBox = mat.Lock();
                }
            }
            if (!m->_matSkyBox) {
                engine::Log::Error("PLANET: the sky box {} is missing from {}", SKY_BOX_MATERIAL,
                                   bundleName);
                return;
            }
            engine::RenderSettings::SetSkybox(m->_matSkyBox);
        });
}

void PlanetCamManager::Init(float fSize) {
    ModelPanel* s = screen();
    if (s != nullptr) s->NoOperaTimer = -1.0f;
    engine::Camera* cam = engine::Camera::Main();
    if (cam != nullptr && cam->bOrthographic && fSize > 0.0f) {
        cam->orthographicSize = fSize;
        m_DefaultSize = fSize;
    }
    // The first Init comes with the screen's set-up, before its background scene arrived: the
    // sun takes its place as soon as the scene is there.
    _bSunPending = !placeSun();
}

bool PlanetCamManager::placeSun() {
    ModelPanel* s = screen();
    if (s == nullptr || s->GetScenes() == nullptr) return false;
    if (!_goSunLight) _goSunLight = planet::SunLight(*s);
    if (engine::SceneObject* sun = _goSunLight.Get()) {
        sun->GetTransform().SetPosition(IDLE_SUN_POSITION);
        sun->GetTransform().SetEulerAngles(IDLE_SUN_EULER);
    }
    return true;
}

float PlanetCamManager::ZoomedSize(float current, float offset, float defaultSize) {
    if (defaultSize <= 0.0f) return current;
    return std::clamp(current + offset, MIN_ZOOM * defaultSize, MAX_ZOOM * defaultSize);
}

void PlanetCamManager::TargetView(float offsetView) {
    if (engine::Camera* cam = engine::Camera::Main(); cam != nullptr && cam->bOrthographic) {
        cam->orthographicSize = ZoomedSize(cam->orthographicSize, offsetView, m_DefaultSize);
    }
}

void PlanetCamManager::onDrag(glm::vec2) {
    if (ModelPanel* s = screen()) s->NoOperaTimer = -1.0f;
}

void PlanetCamManager::Update() {
    if (_bSunPending) _bSunPending = !placeSun();
    if (!b_CanTargetView) {
        _bTouchScale = false;
        return;
    }
    // A wheel at rest changes nothing.
    const float wheel = engine::Input::GetAxis(engine::AXIS_MOUSE_SCROLL_WHEEL);
    if (wheel != 0.0f) TargetView(wheel * WHEEL_SCALE);
    pinch();
}

void PlanetCamManager::pinch() {
    if (engine::Input::TouchCount() != 2) {
        // A finger lifted between frames ends the pinch as its end phase would.
        _bTouchScale = false;
        return;
    }
    const engine::Touch t0 = engine::Input::GetTouch(0);
    const engine::Touch t1 = engine::Input::GetTouch(1);
    if (moved(t0) || moved(t1)) {
        const float d = glm::distance(t0.position, t1.position);
        // The first moving frame only measures: the fingers' distance before it is unknown.
        if (_bTouchScale) TargetView((_oldDis - d) * f_TargetViewOffset);
        _bTouchScale = true;
        _oldDis = d;
    }
    if (ended(t0) || ended(t1)) _bTouchScale = false;
}

void PlanetCamManager::OnDestroy() {
    if (!_bAwake) return;
    if (ModelPanel* s = screen()) {
        if (DragTouch* touch = s->GetDragTouchMgr()) touch->actionOnDrag = nullptr;
        if (CameraController* cc = s->GetCurCamController()) cc->StopFollow();
        s->NoOperaTimer = 0.0f;
    }
    if (engine::Camera* cam = engine::Camera::Main()) {
        cam->bOrthographic = false;
        cam->fieldOfView = CLOSED_FIELD_OF_VIEW;
        // Other courses' scenes may bring a sky of their own: the camera clears as it did.
        cam->clearFlags = _clearFlagsBefore;
    }
    // Another screen may have set its own sky since: only ours is removed.
    if (_matSkyBox && engine::RenderSettings::Skybox() == _matSkyBox) {
        engine::RenderSettings::SetSkybox(nullptr);
    }
    _matSkyBox.reset();
    if (!_strSkyBoxAb.empty()) {
        ResourceManager::Instance().Unload(_strSkyBoxAb);
        _strSkyBoxAb.clear();
    }
}

}  // namespace orvella
