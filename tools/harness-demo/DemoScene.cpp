/*
 * Builds a small scene that shows components, a coroutine, host messages and touch input at work,
 * with log lines as the visible result. BuildDemoScene creates the objects and links them; from
 * then on the frame callbacks do the work. A touch travels from the input list through the touch
 * counter to a flag on the narrator, and that flag lets the narrator's coroutine run to its end. A
 * host message names its receiver object, so the object names here are part of what the caller
 * relies on.
 */
#include "tools/harness-demo/DemoScene.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Input.h"
#include "engine/core/Log.h"

#if ORVELLA_DEMO_WITH_TIMING
#include "src/app/Timing.h"
#endif

namespace orvella::demo {
namespace {

// Circles its parent at a fixed radius; one lap per `period` seconds of game time.
class Orbit : public engine::Component {
    ORVELLA_COMPONENT(Orbit)
public:
    Orbit(float radius, float period) : _radius(radius), _period(period) {}

protected:
    void Update() override {
        // Adds the share of a lap that this frame covers: with 1/60 s frames and a period of 0.8 s
        // that is 1/48 of a turn, so a lap takes about 48 frames. The period is a divisor and must
        // not be zero.
        _angle += glm::two_pi<float>() * GetTime().DeltaTime() / _period;
        if (_angle >= glm::two_pi<float>()) {
            // Subtracts a turn instead of resetting to zero, so the overshoot carries into the
            // next lap and the laps do not drift longer.
            _angle -= glm::two_pi<float>();
            ++_laps;
            engine::Log::Info("DEMO: {} finished lap {} at {} s", GetSceneObject().Name(), _laps,
                              GetTime().TimeText());
        }
        // The position is local, so an orbit rides along with a parent that moves itself, as the
        // Moon does with Earth.
        GetTransform().SetLocalPosition(
            {_radius * std::cos(_angle), 0.0f, _radius * std::sin(_angle)});
    }

private:
    float _radius;
    float _period;
    float _angle = 0.0f;
    int _laps = 0;
};

// Tells a short story on a coroutine: delays, the end of a frame, a wait for a condition.
class Narrator : public engine::Component {
    ORVELLA_COMPONENT(Narrator)
public:
    // Set by TouchCounter and not cleared afterwards, so a tap that comes before the coroutine
    // reaches its wait still counts.
    bool bTapped = false;

protected:
    void Start() override { StartCoroutine(Tell()); }

private:
    engine::Coroutine Tell() {
        engine::Log::Info("DEMO: narrator: hello at frame {}", GetTime().FrameCount());
        co_await engine::Seconds(0.5f);
        engine::Log::Info("DEMO: narrator: half a second later, {} s", GetTime().TimeText());
        co_await engine::EndOfFrame();
        engine::Log::Info("DEMO: narrator: end of frame {}", GetTime().FrameCount());
        co_await engine::WaitUntil([this] { return bTapped; });
        engine::Log::Info("DEMO: narrator: the screen was tapped, {} s", GetTime().TimeText());
        GetSceneObject().SetName("Narrator (done)");
    }
};

// Receives host messages by name, as the app's controller does.
class HostReceiver : public engine::Component {
    ORVELLA_COMPONENT(HostReceiver)
protected:
    void Awake() override {
        RegisterMethod("InitMessage", [this](std::string_view text) {
            engine::Log::Info("DEMO: host message InitMessage(\"{}\") at frame {}", text,
                              GetTime().FrameCount());
        });
    }
};

// Counts touches that began and tells the narrator.
class TouchCounter : public engine::Component {
    ORVELLA_COMPONENT(TouchCounter)
public:
    engine::Ref<Narrator> narrator;

protected:
    void Update() override {
        for (const engine::Touch& t : engine::Input::Touches()) {
            if (t.phase == engine::TouchPhase::Began) {
                ++_count;
                engine::Log::Info("DEMO: touch {} began at ({}, {})", _count, t.position.x,
                                  t.position.y);
                // Without a narrator to tell, the touch is still counted and logged.
                if (Narrator* n = narrator.Get()) {
                    n->bTapped = true;
                }
            }
        }
    }

private:
    int _count = 0;
};

}  // namespace

void BuildDemoScene(engine::HeadlessHarness& h) {
    engine::Scene& scene = h.GetScene();
    engine::SceneObject* sun = scene.CreateObject("Sun");
    sun->SetTag("ModelBody");
    struct Planet {
        const char* name;
        float radius;
        float period;
    };
    const Planet planets[] = {{"Mercury", 2, 0.8f}, {"Venus", 3, 1.5f}, {"Earth", 4, 2.0f}};
    for (const Planet& p : planets) {
        engine::SceneObject* planet = scene.CreateObject(p.name, sun);
        planet->AddComponent<Orbit>(p.radius, p.period);
    }
    // Earth is looked up under the Sun, so the loop above has to run first.
    engine::SceneObject* moon = scene.CreateObject("Moon", sun->Find("Earth"));
    moon->AddComponent<Orbit>(0.5f, 0.5f);

    auto* narrator = scene.CreateObject("Narrator")->AddComponent<Narrator>();
    scene.CreateObject("GameManager")->AddComponent<HostReceiver>();
    scene.CreateObject("Touch")->AddComponent<TouchCounter>()->narrator = narrator;

#if ORVELLA_DEMO_WITH_TIMING
    orvella::Timing::Instance().AddTimingEvent(
        "eyeRest", 2.5f, [] { engine::Log::Info("DEMO: timer 'eyeRest' fired"); }, "GameManager");
    // Registered under a different owner name than eyeRest, so the removal below takes out this
    // event before a frame has run and leaves the other one.
    orvella::Timing::Instance().AddTimingEvent(
        "never", 1.0f, [] { engine::Log::Info("DEMO: timer 'never' fired (it should not)"); },
        "MenuPanel");
    orvella::Timing::Instance().RemoveTimingEventsByBelong("MenuPanel");
#endif
}

}  // namespace orvella::demo
