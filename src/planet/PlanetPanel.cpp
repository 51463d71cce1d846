/*
 * Plays a planet's size comparison: other bodies fly in beside the one on screen while a narration
 * runs and the camera zooms. PlayGame clears what an earlier show left, then loads clips and
 * bodies or reuses those of the same body; after a fresh load the last arrival leads to the
 * sequence for the show type. The sequences are chains of tweens and waits linked by step(), which
 * ties a callback to the current value of _show, so raising _show cancels what is pending.
 * finishShow only frees the buttons, while StopGame unloads and restores the idle view.
 */
#include "src/planet/PlanetPanel.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/tween/CameraTweens.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/ModelPanel.h"
#include "src/planet/PlanetCamManager.h"
#include "src/planet/PlanetScreen.h"

namespace orvella {

using namespace planet;

namespace {

// Null both when the bundle failed to load and when it holds no such clip, so callers have one
// result to test.
engine::AudioClipPtr clipOf(const std::shared_ptr<engine::AssetBundle>& bundle,
                            const std::string& name) {
    if (!bundle) return nullptr;
    auto c = bundle->LoadAsset<const engine::AudioClip>(name);
    return c ? c.Lock() : nullptr;
}

// Both arguments come by value: the coroutine outlives the onDelay call that starts it, and a
// reference into that call would dangle after the co_await.
engine::Coroutine waitThen(float seconds, std::function<void()> then) {
    co_await engine::Seconds(seconds);
    then();
}

void setActive(engine::SceneObject* o, bool active) {
    if (o != nullptr) o->SetActive(active);
}

// Hands the same tween back, so that OnComplete can be chained in one expression.
engine::Tween& linear(engine::Tween& t) { return t.SetEase(engine::Ease::Linear); }

}  // namespace

PlanetPanel::PlanetPanel() { registerMethods(); }

// A copy is a panel with no show loaded.
PlanetPanel::PlanetPanel(const PlanetPanel& other) : Component(other) { registerMethods(); }

// The handlers capture this, so a copy cannot use those of its source; both constructors register
// their own.
void PlanetPanel::registerMethods() {
    RegisterMethod("PlayGame", [this](std::string_view id) { PlayGame(std::string(id)); });
    RegisterMethod("StopGame", [this] { StopGame(); });
}

ModelPanel* PlanetPanel::screen() const { return OwningModelScreen(GetSceneObject()); }

engine::SceneObject* PlanetPanel::model() const {
    ModelPanel* s = screen();
    return s != nullptr ? s->GetCurModel() : nullptr;
}

// One entry per name of the show, in table order, with null where a body has not arrived or could
// not be built.
std::vector<engine::SceneObject*> PlanetPanel::ComparisonBodies() const {
    std::vector<engine::SceneObject*> out;
    for (const auto& b : _goAnimList) out.push_back(b.Get());
    return out;
}

// Null for a slot beyond the list as well as for an empty one, so a table entry with a single body
// ends its show when the second is due instead of reading out of range.
engine::SceneObject* PlanetPanel::comparison(std::size_t i) const {
    return i < _goAnimList.size() ? _goAnimList[i].Get() : nullptr;
}

// Reads x alone, which is enough while bodies are scaled evenly, as onBodyArrived and StopGame do
// it. The sequences use the result as the body's size when they work out landing places.
float PlanetPanel::scaleOf(engine::SceneObject* o) const {
    return o != nullptr ? o->GetTransform().LocalScale().x : 1.0f;
}

// Wraps a callback so that it runs only while the panel lives and the show it was made in is
// current. The number is taken when wrapping, not when running: a step made in show 4 is silently
// dropped once PlayGame or StopGame has raised _show to 5. The bodies capture a raw this, so the
// Ref must be tested before they run.
std::function<void()> PlanetPanel::step(std::function<void()> body) {
    engine::Ref<PlanetPanel> self(this);
    const std::uint64_t show = _show;
    return [self, show, body = std::move(body)] {
        PlanetPanel* p = self.Get();
        if (p != nullptr && p->_show == show) body();
    };
}

std::function<void()> PlanetPanel::step(void (PlanetPanel::*member)()) {
    return step([this, member] { (this->*member)(); });
}

// A negative wait counts as 0. A pending wait is cancelled in two ways: StopAllCoroutines ends it,
// and the step inside refuses to run in a later show.
void PlanetPanel::onDelay(std::function<void()> then, float seconds) {
    StartCoroutine(waitThen(std::max(0.0f, seconds), step(std::move(then))));
}

// bClose is the active state to set: false hides the circle and satellites, true shows them. The
// two markers are hidden either way, and on _goPlanet rather than go, so the call for an arriving
// comparison body also hides the shown body's markers, before markerSequence brings them up.
void PlanetPanel::closePlanetNoUseObj(engine::SceneObject* go, bool bClose) {
    if (go != nullptr) {
        setActive(go->Find("circle"), bClose);
        setActive(go->Find("satellites"), bClose);
    }
    if (engine::SceneObject* p = _goPlanet.Get()) {
        setActive(p->Find("zf1"), false);
        setActive(p->Find("zf2"), false);
    }
}

// A press is ignored while bPlayAnim is set. For the body shown last, a press while its size
// narration still plays repeats the movement in silence, and a later one replays clips and
// movement from what is loaded. Another body unloads all that and loads its own. StopGame empties
// _curModelId, so after it even the same body is loaded again.
void PlanetPanel::PlayGame(const std::string& modelId) {
    if (bPlayAnim) return;
    ModelPanel* s = screen();
    if (s == nullptr) return;
    if (model() == nullptr) {
        // Pressed before the body arrived: no show, and the idle view keeps its zoom.
        if (auto* pcm = s->GetSceneObject().GetComponent<PlanetCamManager>()) {
            pcm->b_CanTargetView = true;
        }
        return;
    }
    // The sun's orbit stays off until StopGame; finishShow does not bring it back.
    if (!_goSunLight) _goSunLight = SunLight(*s);
    if (engine::SceneObject* sun = _goSunLight.Get()) {
        if (auto* orbit = sun->GetComponentByTypeName(SUN_ORBIT_BEHAVIOUR))
            orbit->SetEnabled(false);
    }
    // What an earlier show left moving (the last flight of the marker show goes on after it
    // ended) gives way to this one.
    ++_show;
    StopAllCoroutines();
    // Comes before resetGame, or a running tween would move the body and camera off the starting
    // places set there.
    killShowTweens();
    resetGame();
    // PlanetCamManager::Init at the end of this method sets the size only on an orthographic
    // camera, so the switch has to come first.
    if (engine::Camera* cam = engine::Camera::Main()) cam->bOrthographic = true;

    AudioManager& audio = AudioManager::Instance();
    if (NarrationPlays("intro_" + modelId)) audio.StopSound();
    if (NarrationPlays("size_" + modelId) && _curModelId == modelId) {
        // The show of this body was just played: again at once, without its narration.
        audio.StopSound();
        runShow(false);
    } else {
        // Set before the loads go out, so that a second press while they are under way is turned
        // away at the top.
        bPlayAnim = true;
        if (_curModelId == modelId) {
            playLoadedClips();
            runShow(false);
        } else {
            unloadAb();
            _curModelId = modelId;
            loadClipsAndPlay(modelId);
        }
    }
    if (!_curModelId.empty()) {
        // resetGame has filled in _planetCamManager. Init gives the camera this body's idle size,
        // from which the sequence's first zoom then starts.
        if (PlanetCamManager* pcm = _planetCamManager.Get()) {
            pcm->Init(IdleSizeOf(_curModelId, pcm->DefaultSize()));
        }
    }
}

// Plays the opening line with the narration as its follow-up, from clips already in memory.
// Without an opening line the narration starts directly; without either nothing sounds and the
// show still runs.
void PlanetPanel::playLoadedClips() {
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    if (!_ac0) {
        if (_ac) audio.PlaySound(_ac);
        return;
    }
    audio.PlaySound(_ac0, step([this] {
                        if (_ac) AudioManager::Instance().PlaySound(_ac);
                    }));
}

// The narration's bundle is requested only from the callback given to PlaySound with the opening
// line, or directly if that line is missing. Until then _strSizeClipAb is empty and unloadAb skips
// it. Both load callbacks compare _show first, since a late clip must not start playing after a
// stop. Body 3 takes the clip size_3 from the bundle sounds/size/size_3 under the course path.
void PlanetPanel::loadClipsAndPlay(const std::string& modelId) {
    const std::string path = GameManager::Instance().GetCurCoursePath();
    _strBtnClipAb = path + "sounds/other";
    auto playSize = step([this, modelId, path] {
        _strSizeClipAb = path + "sounds/size/size_" + modelId;
        ResourceManager::Instance().Load(
            _strSizeClipAb, [self = engine::Ref<PlanetPanel>(this), show = _show,
                             modelId](std::shared_ptr<engine::AssetBundle> b) {
                PlanetPanel* p = self.Get();
                if (p == nullptr || p->_show != show) return;
                p->_ac = clipOf(b, "size_" + modelId);
                if (!p->_ac) {
                    engine::Log::Error("PLANET: the narration size_{} is missing from {}", modelId,
                                       p->_strSizeClipAb);
                    return;
                }
                AudioManager::Instance().PlaySound(p->_ac);
            });
    });
    ResourceManager::Instance().Load(
        _strBtnClipAb, [self = engine::Ref<PlanetPanel>(this), show = _show,
                        playSize](std::shared_ptr<engine::AssetBundle> b) {
            PlanetPanel* p = self.Get();
            if (p == nullptr || p->_show != show) return;
            p->_ac0 = clipOf(b, OPENING_CLIP);
            AudioManager& audio = AudioManager::Instance();
            audio.RemoveAudioTimeListener();
            if (p->_ac0) {
                audio.PlaySound(p->_ac0, playSize);
            } else {
                engine::Log::Error("PLANET: the opening line {} is missing from {}", OPENING_CLIP,
                                   p->_strBtnClipAb);
                playSize();
            }
            // The movement does not wait for the sound: the comparison bodies start loading here
            // even when a clip is missing.
            p->runShow(true);
        });
}

// Takes the show's data from the planet table and brings the body, which resetGame has hidden,
// back into view at the origin. Without a body or a table entry it clears bPlayAnim, as PlayGame
// would otherwise ignore later presses.
void PlanetPanel::runShow(bool withLoading) {
    engine::SceneObject* p = model();
    auto info = ConfigManager::Instance().GetPlanetInfoById(_curModelId);
    if (p == nullptr || !info) {
        if (!info) engine::Log::Error("PLANET: body {} is not in the planet table", _curModelId);
        bPlayAnim = false;
        return;
    }
    _goPlanet = p;
    p->GetTransform().SetPosition(glm::vec3(0.0f));
    p->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f));
    p->SetActive(true);
    closePlanetNoUseObj(p, false);

    _bodyNames = info->AnimTypeList;
    camPosList = info->camPosList;
    fAnimPlayTimers = info->AnimTimers;
    _type = ShowTypeOf(info->PlanetType);
    // Names, bodies and bundles share one index, so their lists must have equal length. After
    // unloadAb two names give two empty slots; on a replay the lengths already match and the
    // loaded bodies stay.
    if (_goAnimList.size() != _bodyNames.size()) {
        _goAnimList.assign(_bodyNames.size(), nullptr);
        _listPlanetAb.assign(_bodyNames.size(), std::string());
    }
    if (withLoading) {
        loadComparisonBodies();
        return;
    }
    // On a replay the comparison bodies still stand where the last show left them, so they are
    // hidden until their flights begin.
    for (const auto& b : _goAnimList) setActive(b.Get(), false);
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) return;
    linear(engine::DoFieldOfView(*cam, SHOW_FIELD_OF_VIEW, 0.3f)).OnComplete(step([this] {
        // The silent replay arrives here with the flag still false; from now on it holds off
        // further presses too. The sequence starts 0.3 + 1.0 = 1.3 seconds after runShow.
        bPlayAnim = true;
        onDelay([this] { startSequence(); }, 1.0f);
    }));
}

void PlanetPanel::loadComparisonBodies() {
    currentLoadAbIdx = 0;
    const std::string path = GameManager::Instance().GetCurCoursePath();
    // With no names there is no load to wait for. The empty name makes onBodyArrived skip the
    // slot, 0 < 0 is false, and the show goes on to startSequence, which finds no first body and
    // ends it.
    if (_bodyNames.empty()) {
        onBodyArrived(0, {}, _show, nullptr);
        return;
    }
    for (std::size_t i = 0; i < _bodyNames.size(); ++i) {
        _listPlanetAb[i] = path + "models/" + _bodyNames[i];
        // The callback carries its slot, because bundles need not arrive in the order of the
        // requests and the sequences rely on slot 0 being the first body to fly in.
        ResourceManager::Instance().Load(
            _listPlanetAb[i], [self = engine::Ref<PlanetPanel>(this), i, name = _bodyNames[i],
                               show = _show](std::shared_ptr<engine::AssetBundle> b) {
                if (PlanetPanel* p = self.Get()) p->onBodyArrived(i, name, show, std::move(b));
            });
    }
}

void PlanetPanel::onBodyArrived(std::size_t slot, const std::string& name, std::uint64_t show,
                                std::shared_ptr<engine::AssetBundle> bundle) {
    // Released by a stop (or the next body) before it arrived.
    if (show != _show) return;
    ModelPanel* s = screen();
    engine::SceneObject* scene = s != nullptr ? s->GetScenes() : nullptr;
    if (!name.empty()) {
        // A body that fails still counts, otherwise one missing bundle would keep the show waiting
        // for good. With two names the first arrival gives 1 < 2 and returns; the second, found or
        // not, goes on to the camera.
        ++currentLoadAbIdx;
        std::unique_ptr<engine::SceneObject> body =
            bundle && scene != nullptr ? InstantiateModel(*bundle, name) : nullptr;
        if (!body) {
            engine::Log::Error("PLANET: comparison body {} is missing from {}", name,
                               slot < _listPlanetAb.size() ? _listPlanetAb[slot] : "");
        } else {
            // The scene owns the body from here on. _goAnimList only refers to it, so unloadAb has
            // to destroy it explicitly.
            engine::SceneObject& go = scene->AddChild(std::move(body));
            go.SetName(name);
            // The body at its true size relative to the others: the course's model record
            // holds it (the asset itself may come at unit size).
            if (auto record = ConfigManager::Instance().GetModelInfoById(name)) {
                go.GetTransform().SetLocalScale(glm::vec3(record->Scale));
            }
            closePlanetNoUseObj(&go, false);
            go.SetActive(false);
            if (_planetCamManager) ApplyChannelLook(go, name);
            if (slot < _goAnimList.size()) _goAnimList[slot] = &go;
        }
    }
    if (currentLoadAbIdx < _bodyNames.size()) return;
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) return;
    // After the last arrival it takes 0.3 seconds of camera and 0.8 of waiting, 1.1 in all, until
    // the sequence starts.
    linear(engine::DoFieldOfView(*cam, SHOW_FIELD_OF_VIEW, 0.3f)).OnComplete(step([this] {
        onDelay([this] { startSequence(); }, 0.8f);
    }));
}

void PlanetPanel::startSequence() {
    // Tours and tests wait for this line, which the show's timing follows from.
    engine::Log::Info("PLANET: the show of {} compares", _curModelId);
    if (comparison(0) == nullptr) {
        // Nothing to compare with (no table entry, or its bundle was missing): the body stays.
        finishShow();
        return;
    }
    switch (_type) {
        case ShowType::BiggerBodies:
            biggerBodies();
            break;
        case ShowType::SmallerBodies:
            smallerBodies();
            break;
        case ShowType::Markers:
            markerSequence();
            break;
        case ShowType::Unknown:
            // A show that cannot run must not hold the planet buttons until the screen closes.
            engine::Log::Error("PLANET: body {} has an unknown show type", _curModelId);
            finishShow();
            break;
    }
}

// Leaves the bodies where they are and the bundles loaded, ready for a replay. Steps that find an
// object missing end here too, so that the buttons never stay blocked by a broken chain.
void PlanetPanel::finishShow() {
    if (bPlayAnim) engine::Log::Info("PLANET: the show of {} is over", _curModelId);
    bPlayAnim = false;
}

// Comparison with two larger bodies: the shown one moves aside during the first zoom, the first
// comparison body flies in, then both make room for the second. With scales 1 and 2 the shown body
// goes to (-2, -1, -1); taking scales as radii, both then have their lower edge at -2.
void PlanetPanel::biggerBodies() {
    engine::Camera* cam = engine::Camera::Main();
    engine::SceneObject* p = _goPlanet.Get();
    engine::SceneObject* a = comparison(0);
    if (cam == nullptr || p == nullptr || a == nullptr) return finishShow();
    const float ps = scaleOf(p), as = scaleOf(a);
    // Big means more than half the first body's scale: 1.5 against 2 gives 0.75 and true, 1
    // against 2 gives exactly 0.5 and false. A big body moves the landing point from x = 0 to its
    // own scale, here 1.5, and also affects the wait before the second body.
    const bool big = ps / as > 0.5f;
    engine::Transform& camT = cam->GetTransform();
    if (const glm::vec3 e = camT.LocalEulerAngles(); e.z != 0.0f) {
        linear(engine::DoLocalRotate(camT, glm::vec3(e.x, e.y, 0.0f), 0.3f));
    }
    const float t0 = FirstZoomSeconds(fAnimPlayTimers, 1.0f);
    // Move and zoom both take t0, so the completion hangs on the zoom alone.
    linear(engine::DoMove(p->GetTransform(), glm::vec3(-as, -(as - ps), -1.0f), t0));
    linear(engine::DoOrthoSize(*cam, StepSize(camPosList, 0, cam->orthographicSize), t0))
        .OnComplete(step([this, big, ps] {
            // Bodies are fetched anew in each step instead of being captured as pointers, because
            // one may have been destroyed since the step before.
            engine::SceneObject* a = comparison(0);
            if (a == nullptr) return finishShow();
            a->SetActive(true);
            a->GetTransform().SetPosition(ENTRY_POINT);
            const auto path = FirstFlight(glm::vec3(big ? ps : 0.0f, 0.0f, 0.0f));
            linear(engine::DoPath(a->GetTransform(), path, FLIGHT_SECONDS, FLIGHT_RESOLUTION))
                .OnComplete(step([this, big] {
                    onDelay(
                        [this] {
                            engine::SceneObject* a = comparison(0);
                            engine::SceneObject* b = comparison(1);
                            engine::SceneObject* p = _goPlanet.Get();
                            engine::Camera* cam = engine::Camera::Main();
                            if (a == nullptr || b == nullptr || p == nullptr || cam == nullptr) {
                                return finishShow();
                            }
                            const float as = scaleOf(a), bs = scaleOf(b);
                            // The body rides along with the first comparison body as it makes room.
                            p->GetTransform().SetParent(&a->GetTransform(), true);
                            // With scales 2 and 5 the first body goes to (-3, -3, -1), which
                            // leaves the origin to the second and, with scales as radii, brings
                            // both lower edges to -5.
                            linear(engine::DoMove(a->GetTransform(),
                                                  glm::vec3(-(bs - as), -(bs - as), -1.0f), 0.5f))
                                .OnComplete(step([this] { putBodyBackUnderScene(); }));
                            // The zoom, not the move, leads on to the second flight. The move's
                            // completion only returns the shown body to the scene; if the move is
                            // cut short, resetGame or unloadAb does that.
                            linear(engine::DoOrthoSize(
                                       *cam, StepSize(camPosList, 1, cam->orthographicSize), 0.5f))
                                .OnComplete(step([this] {
                                    engine::SceneObject* b = comparison(1);
                                    if (b == nullptr) return finishShow();
                                    b->SetActive(true);
                                    b->GetTransform().SetPosition(SecondEntryPoint());
                                    const auto path = SecondFlight(glm::vec3(0.0f));
                                    linear(engine::DoPath(b->GetTransform(), path, FLIGHT_SECONDS,
                                                          FLIGHT_RESOLUTION))
                                        .OnComplete(step(&PlanetPanel::finishShow));
                                }));
                        },
                        BiggerBodiesWait(fAnimPlayTimers, big));
                }));
        }));
}

// Comparison with two smaller bodies: the shown one stays at the origin and the others land beside
// it, each lowered by its difference in scale. With scales 4 and 2 the first lands at (4, -2, 0).
void PlanetPanel::smallerBodies() {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr || !_goPlanet) return finishShow();
    engine::Transform& camT = cam->GetTransform();
    if (const glm::vec3 e = camT.EulerAngles(); e.z != 0.0f) {
        linear(engine::DoRotate(camT, glm::vec3(e.x, e.y, 0.0f), 0.3f));
    }
    // The half second taken off pays for the move that follows: a first zoom of 3 seconds becomes
    // 2.5 + 0.5. Below half a second the zoom is clamped to 0 and the move alone remains.
    const float zoom = std::max(0.0f, FirstZoomSeconds(fAnimPlayTimers, 1.0f) - 0.5f);
    linear(engine::DoOrthoSize(*cam, StepSize(camPosList, 0, cam->orthographicSize), zoom))
        .OnComplete(step([this] {
            engine::SceneObject* p = _goPlanet.Get();
            if (p == nullptr) return finishShow();
            linear(engine::DoMove(p->GetTransform(), glm::vec3(0.0f), 0.5f))
                .OnComplete(step([this] {
                    engine::SceneObject* p = _goPlanet.Get();
                    engine::SceneObject* a = comparison(0);
                    if (p == nullptr || a == nullptr) return finishShow();
                    const float ps = scaleOf(p), as = scaleOf(a);
                    a->SetActive(true);
                    a->GetTransform().SetPosition(ENTRY_POINT);
                    const auto path = FirstFlight(glm::vec3(ps, as - ps, 0.0f));
                    linear(
                        engine::DoPath(a->GetTransform(), path, FLIGHT_SECONDS, FLIGHT_RESOLUTION))
                        .OnComplete(step([this] {
                            onDelay(
                                [this] {
                                    engine::SceneObject* p = _goPlanet.Get();
                                    engine::SceneObject* a = comparison(0);
                                    engine::SceneObject* b = comparison(1);
                                    if (p == nullptr || a == nullptr || b == nullptr) {
                                        return finishShow();
                                    }
                                    const float ps = scaleOf(p), as = scaleOf(a), bs = scaleOf(b);
                                    b->SetActive(true);
                                    b->GetTransform().SetPosition(SecondEntryPoint());
                                    // With scales 4, 2 and 1 the second body lands at (2 + 1, 1 -
                                    // 4, 0) = (3, -3, 0).
                                    const auto path =
                                        SecondFlight(glm::vec3(bs + as, bs - ps, 0.0f));
                                    linear(engine::DoPath(b->GetTransform(), path, FLIGHT_SECONDS,
                                                          FLIGHT_RESOLUTION))
                                        .OnComplete(step(&PlanetPanel::finishShow));
                                },
                                SmallerBodiesWait(fAnimPlayTimers));
                        }));
                }));
        }));
}

// Shows the two markers on the body before a single comparison body flies in. Close-up, turn, two
// drops, pause and zoom take 3 + 0.3 + 0.4 + 0.4 + 2 + 0.5 = 6.6 seconds before the flight; a
// missing marker saves its 0.4.
void PlanetPanel::markerSequence() {
    engine::Camera* cam = engine::Camera::Main();
    engine::SceneObject* p = _goPlanet.Get();
    if (cam == nullptr || p == nullptr) return finishShow();
    engine::SceneObject* zf1 = p->Find("zf1");
    engine::SceneObject* zf2 = p->Find("zf2");
    setActive(zf1, false);
    setActive(zf2, false);
    // The resting places are read before any drop starts, since the drops move the markers and
    // need these values as their targets.
    const glm::vec3 l1 = zf1 != nullptr ? zf1->GetTransform().LocalPosition() : glm::vec3(0.0f);
    const glm::vec3 l2 = zf2 != nullptr ? zf2->GetTransform().LocalPosition() : glm::vec3(0.0f);
    // Each marker drops onto the body from one unit above its place.
    auto drop = [](engine::SceneObject* marker, const glm::vec3& local) -> engine::Tween* {
        // Null tells the caller that no tween will complete, so it must run the next step itself;
        // otherwise the chain would stop here with bPlayAnim still set.
        if (marker == nullptr) return nullptr;
        marker->GetTransform().SetPosition(local + glm::vec3(0.0f, 1.0f, 0.0f));
        marker->SetActive(true);
        return &linear(engine::DoLocalMove(marker->GetTransform(), local, 0.4f));
    };
    // The chain is built from its end: each step captures the following one by value, so flyIn has
    // to exist before afterMarkers, and so on back to firstMarker.
    auto flyIn = step([this] {
        engine::Camera* cam = engine::Camera::Main();
        if (cam == nullptr) return finishShow();
        linear(engine::DoOrthoSize(*cam, StepSize(camPosList, 0, cam->orthographicSize), 0.5f))
            .OnComplete(step([this] {
                engine::SceneObject* p = _goPlanet.Get();
                engine::SceneObject* a = comparison(0);
                if (p == nullptr || a == nullptr) return finishShow();
                // For a first body of scale 1.5 the shown body moves to x = -3, while the other
                // comes in to the origin.
                linear(
                    engine::DoMove(p->GetTransform(), glm::vec3(-2.0f * scaleOf(a), 0, 0), 0.5f));
                a->SetActive(true);
                a->GetTransform().SetPosition(ENTRY_POINT);
                const auto path = FirstFlight(glm::vec3(0.0f));
                linear(engine::DoPath(a->GetTransform(), path, FLIGHT_SECONDS, FLIGHT_RESOLUTION));
                // The flight goes on; the buttons are free again.
                finishShow();
            }));
    });
    auto afterMarkers = step([this, flyIn] { onDelay(flyIn, 2.0f); });
    // The marker is held by Ref because seconds pass before it drops; one that has gone by then is
    // treated as missing.
    auto secondMarker = step([drop, afterMarkers, zf2 = engine::Ref<engine::SceneObject>(zf2), l2] {
        if (engine::Tween* t = drop(zf2.Get(), l2)) {
            t->OnComplete(afterMarkers);
        } else {
            afterMarkers();
        }
    });
    auto firstMarker = step([drop, secondMarker, zf1 = engine::Ref<engine::SceneObject>(zf1), l1] {
        if (engine::Tween* t = drop(zf1.Get(), l1)) {
            t->OnComplete(secondMarker);
        } else {
            secondMarker();
        }
    });
    linear(engine::DoOrthoSize(*cam, MARKER_CLOSE_UP_SIZE, 3.0f))
        .OnComplete(step([this, firstMarker] {
            engine::SceneObject* p = _goPlanet.Get();
            if (p == nullptr) return finishShow();
            linear(engine::DoRotate(p->GetTransform(), glm::vec3(0.0f, 0.0f, -90.0f), 0.3f))
                .OnComplete(firstMarker);
        }));
}

// Finds the comparison bodies through _goAnimList, so it has to run before unloadAb empties that
// list. PlayGame, StopGame and OnDestroy keep this order.
void PlanetPanel::killShowTweens() {
    if (CameraController* cc = camController.Get()) engine::KillTweens(&cc->GetSceneObject());
    if (engine::Camera* cam = engine::Camera::Main()) engine::KillTweens(&cam->GetSceneObject());
    for (const auto& b : _goAnimList) {
        if (engine::SceneObject* o = b.Get()) engine::KillTweens(&o->GetTransform());
    }
    // The screen's current model can differ from the body the show began with, so both are
    // covered; a null is skipped.
    for (engine::SceneObject* o : {_goPlanet.Get(), model()}) {
        if (o == nullptr) continue;
        engine::KillTweens(&o->GetTransform());
        for (const char* marker : {"zf1", "zf2"}) {
            if (engine::SceneObject* m = o->Find(marker)) engine::KillTweens(&m->GetTransform());
        }
    }
}

// Does nothing when the body is already under the scene, so it can be called at several points. It
// must run before comparison bodies are destroyed, as a body still parented to one would be
// destroyed with it.
void PlanetPanel::putBodyBackUnderScene() {
    engine::SceneObject* p = _goPlanet.Get();
    ModelPanel* s = screen();
    engine::SceneObject* scene = s != nullptr ? s->GetScenes() : nullptr;
    if (p != nullptr && scene != nullptr && p->Parent() != scene) {
        p->GetTransform().SetParent(&scene->GetTransform(), true);
    }
}

// Common starting point for playing and stopping: the body at the origin but hidden, and the
// camera level in front of it. The callers show the body again, runShow for a show and StopGame
// for the idle view.
void PlanetPanel::resetGame() {
    bPlayAnim = false;
    currentLoadAbIdx = 0;
    ModelPanel* s = screen();
    if (s == nullptr) return;
    setActive(SolarSystemGroup(*s), false);
    putBodyBackUnderScene();
    if (engine::SceneObject* p = s->GetCurModel()) {
        _goPlanet = p;
        p->GetTransform().SetPosition(glm::vec3(0.0f));
        p->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f));
        p->SetActive(false);
    }
    // Both components are looked up once and kept as Refs; later calls search again only if a Ref
    // has become empty.
    if (!camController) camController = s->GetCurCamController();
    if (!_planetCamManager)
        _planetCamManager = s->GetSceneObject().GetComponent<PlanetCamManager>();
    if (CameraController* cc = camController.Get()) cc->StopFollow();
    // A wheel or pinch zoom would change the same orthographic size that the show's tweens drive.
    // StopGame allows it again.
    if (PlanetCamManager* pcm = _planetCamManager.Get()) pcm->b_CanTargetView = false;
    if (engine::Camera* cam = engine::Camera::Main()) {
        cam->GetTransform().SetEulerAngles(glm::vec3(0.0f));
        cam->GetTransform().SetPosition(glm::vec3(0.0f, 0.0f, SHOW_CAMERA_Z));
    }
}

// Works from any state, also when no show has run. The order matters: pending steps and tweens end
// first, then the comparison bodies and bundles go, and only then does the shown body get its idle
// place back.
void PlanetPanel::StopGame() {
    AudioManager::Instance().StopSound();
    // No later step of the stopped show runs: its tweens die below, its waits here.
    ++_show;
    StopAllCoroutines();
    killShowTweens();
    if (engine::SceneObject* sun = _goSunLight.Get()) {
        if (auto* orbit = sun->GetComponentByTypeName(SUN_ORBIT_BEHAVIOUR)) orbit->SetEnabled(true);
    }
    // Riding on a comparison body, the body would go with it.
    putBodyBackUnderScene();
    for (const auto& b : _goAnimList) setActive(b.Get(), false);
    unloadAb();
    // Hides the body and switches the zoom off again; both are undone below, so this call cannot
    // move further down.
    resetGame();

    ModelPanel* s = screen();
    engine::SceneObject* p = model();
    if (s != nullptr && p != nullptr) {
        p->SetActive(true);
        closePlanetNoUseObj(p, true);
        // The show has moved and turned the body, so its place, rotation and scale are taken from
        // the model record before the camera controller is set up on its transform.
        if (const ModelInfo* info = s->GetCurModelInfo()) {
            engine::Transform& t = p->GetTransform();
            t.SetLocalPosition(info->Pos);
            t.SetLocalEulerAngles(info->Ro);
            t.SetLocalScale(glm::vec3(info->Scale));
            if (CameraController* cc = camController.Get()) {
                cc->resetCam();
                cc->InitCamera(*info, &t);
            }
        }
    }
    if (PlanetCamManager* pcm = _planetCamManager.Get()) {
        // The show is over whichever way it ended: the idle view zooms again.
        pcm->b_CanTargetView = true;
        if (const ModelInfo* info = s != nullptr ? s->GetCurModelInfo() : nullptr) {
            pcm->Init(IdleSizeOf(info->Id, pcm->DefaultSize()));
        }
    }
    // Clips and bodies are unloaded now. With the old id still set, PlayGame would take the same
    // body for loaded and replay it without them.
    _curModelId.clear();
}

// Each bundle name is cleared once its bundle is given back, so a second call, as when the screen
// closes after StopGame, unloads nothing twice. The clip pointers are dropped before their
// bundles.
void PlanetPanel::unloadAb() {
    ResourceManager& res = ResourceManager::Instance();
    if (!_strSizeClipAb.empty()) {
        _ac.reset();
        res.Unload(_strSizeClipAb);
        _strSizeClipAb.clear();
    }
    if (!_strBtnClipAb.empty()) {
        _ac0.reset();
        res.Unload(_strBtnClipAb);
        _strBtnClipAb.clear();
    }
    putBodyBackUnderScene();
    // The bodies are destroyed before the bundles they were built from are unloaded.
    for (const auto& b : _goAnimList) {
        if (engine::SceneObject* o = b.Get()) o->Destroy();
    }
    for (const std::string& bundle : _listPlanetAb) {
        // A slot whose load was never requested still has an empty name.
        if (!bundle.empty()) res.Unload(bundle);
    }
    _goAnimList.clear();
    _listPlanetAb.clear();
}

void PlanetPanel::OnDestroy() {
    // The screen closes: the camera goes back with the planet camera manager, so only the show's
    // own tweens, waits and bundles end here.
    ++_show;
    killShowTweens();
    unloadAb();
    bPlayAnim = false;
}

}  // namespace orvella
