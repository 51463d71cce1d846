/*
 * Plays a parsed tour against the running engine from a hook at the end of each frame.
 * OnEndOfFrame begins a step, runs it, and either goes straight on to the next or leaves it
 * pending for another frame. Steps measure themselves from the app time, wall time and frame count
 * that BeginStep resets, so nothing may run before that call. Input is injected one phase a frame,
 * which gives the app a frame to see each change. Waits for outside work are slowed to wall time,
 * and the first failure ends the run through Fail.
 */
#include "src/main/TourScriptRunner.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <spdlog/sinks/base_sink.h>
#include <glm/geometric.hpp>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "src/settings/ParentsPanel.h"

namespace orvella {
namespace {

// Every object at `rest` ("b/c") below `o`, taking each child of a matching name at each level
// (a carousel holds several cards of one name).
void Below(engine::SceneObject& o, std::string_view rest, std::vector<engine::SceneObject*>& out) {
    // Nothing left to resolve: this object is the match. A trailing slash leaves the same empty
    // rest, so "a/b/" finds what "a/b" does.
    if (rest.empty()) {
        out.push_back(&o);
        return;
    }
    // "b/c" gives the name "b" and the rest "c"; without a slash the whole rest is the last name.
    const auto slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    const std::string_view next =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    for (engine::SceneObject* child : o.Children()) {
        if (child->Name() == name) {
            Below(*child, next, out);
        }
    }
}

// Depth first below `o`: the objects named `first`, each with `rest` resolved below it.
void Collect(engine::SceneObject& o, std::string_view first, std::string_view rest,
             std::vector<engine::SceneObject*>& out) {
    if (o.Name() == first) {
        Below(o, rest, out);
    }
    // Goes on below a match too, so objects of the same name nested in one another are all tried.
    for (engine::SceneObject* child : o.Children()) {
        Collect(*child, first, rest, out);
    }
}

// The centre of the object's rect in screen pixels, or nullopt for an object without one.
std::optional<glm::vec2> RectCentre(const engine::SceneObject& o) {
    const engine::RectTransform* rect = engine::AsRectTransform(o.GetTransform());
    if (rect == nullptr) {
        return std::nullopt;
    }
    return rect->WorldRect().Center();
}

// How well a match suits: active before inactive; for a tap also on the screen before off it
// and nearer the screen's centre (an endless carousel holds several cards of one name).
float Rank(const engine::SceneObject& o, bool forTap) {
    if (!o.ActiveInHierarchy()) {
        // Larger than the off-screen penalty below plus any real screen distance, so an inactive
        // object is picked only when no active one matches.
        return 3e9f;
    }
    const auto centre = forTap ? RectCentre(o) : std::nullopt;
    if (!centre) {
        // Outside a tap all active matches rank alike, and the first one found wins.
        return 0.0f;
    }
    const glm::vec2 screen(static_cast<float>(engine::Screen::Width()),
                           static_cast<float>(engine::Screen::Height()));
    const bool onScreen =
        centre->x >= 0.0f && centre->y >= 0.0f && centre->x < screen.x && centre->y < screen.y;
    // On a 1280 by 720 screen a card centred at (700, 360) ranks 60, while one at (1400, 360)
    // ranks about 1e9, so the visible card is tapped.
    return (onScreen ? 0.0f : 1e9f) + glm::length(*centre - screen * 0.5f);
}

// "a/b/c": an object named a anywhere (roots included), with b/c below it; the best ranked
// of several matches.
engine::SceneObject* FindTourObject(engine::Scene& scene, std::string_view path,
                                    bool forTap = false) {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* root : scene.Roots()) {
        Collect(*root, first, rest, found);
    }
    engine::SceneObject* best = nullptr;
    float bestRank = 0.0f;
    for (engine::SceneObject* o : found) {
        const float rank = Rank(*o, forTap);
        // The strict comparison keeps the earlier match on a tie, so the choice follows the order
        // of the scene tree.
        if (best == nullptr || rank < bestRank) {
            best = o;
            bestRank = rank;
        }
    }
    return best;
}

bool IsActive(engine::SceneObject* o) { return o != nullptr && o->ActiveInHierarchy(); }

// The steps whose end may depend on work that does not follow the simulated clock. BeginStep turns
// pacing on for these alone.
bool WaitsOutside(TourStepKind kind) {
    return kind == TourStepKind::WaitFor || kind == TourStepKind::WaitGone ||
           kind == TourStepKind::ExpectLog || kind == TourStepKind::Screenshot;
}

// In seconds; the tour language has no limit argument for screenshots.
constexpr double SCREENSHOT_LIMIT = 10.0;

}  // namespace

// The log lines since the tour began, without the tour's own (which quote what they wait for).
class TourScriptRunner::LogWatch final : public spdlog::sinks::base_sink<std::mutex> {
public:
    bool Seen(std::string_view text) {
        // The same mutex that base_sink holds around sink_it_, since other threads may log while
        // the tour searches.
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(_lines.begin(), _lines.end(), [text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const std::string_view text(msg.payload.data(), msg.payload.size());
        // BeginStep logs the step's own line, so "expect-log ready" would find itself without this
        // test. Each line the runner logs must therefore start with this prefix.
        if (text.rfind("TOUR:", 0) != 0) {
            // Copied, because the payload belongs to the logging call.
            _lines.emplace_back(text);
        }
    }
    void flush_() override {}

private:
    // Kept for the whole tour, so expect-log also finds a line that was logged before its step
    // began.
    std::vector<std::string> _lines;
};

// Fills in a real clock and a real sleep only where the caller gave none; an empty screenshot hook
// stays empty and fails the step that needs it. The log is watched from here on, before Start, so
// lines logged in between count as well.
TourScriptRunner::TourScriptRunner(engine::Engine& engine, TourScript script, TourHooks hooks)
    : _engine(engine), _script(std::move(script)), _hooks(std::move(hooks)) {
    if (!_hooks.wallClock) {
        _hooks.wallClock = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    if (!_hooks.sleep) {
        _hooks.sleep = [](double seconds) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        };
    }
    _log = std::make_shared<LogWatch>();
    engine::Log::AddSink(_log);
}

TourScriptRunner::~TourScriptRunner() {
    // The hook captures this object, so it must not outlive it.
    if (_hook != 0) {
        _engine.RemovePhaseHook(_hook);
    }
    engine::Log::RemoveSink(_log);
}

void TourScriptRunner::Start() {
    // Zero means not registered; a second call changes nothing.
    if (_hook == 0) {
        _hook = _engine.AddPhaseHook(engine::FramePhase::EndOfFrame, [this] { OnEndOfFrame(); });
    }
}

int TourScriptRunner::CurrentLine() const {
    // After a failure this still gives the failed step's line, because the index is not advanced;
    // it is 0 once the tour is finished.
    return _index < _script.steps.size() && !_finished ? _script.steps[_index].line : 0;
}

double TourScriptRunner::AppSeconds() const { return _engine.GetTime().RealtimeSinceStart(); }

double TourScriptRunner::WallSeconds() const { return _hooks.wallClock(); }

// Steps that are done at once run on within the same frame, so a message and the first check of
// the wait after it share one. The loop leaves when a step is pending, has failed, or none is
// left.
void TourScriptRunner::OnEndOfFrame() {
    while (!_finished && !_failed) {
        if (_index >= _script.steps.size()) {
            _finished = true;
            engine::Log::Info("TOUR: finished");
            _engine.RequestQuit();
            return;
        }
        const TourStep& step = _script.steps[_index];
        if (!_stepBegun) {
            BeginStep();
        }
        const Progress progress = Run(step);
        if (progress == Progress::Failed) {
            return;
        }
        if (progress == Progress::Pending) {
            // Counts the frames a step has been pending; taps, keys and gestures choose their
            // phase by it.
            ++_stepFrame;
            Pace();
            return;
        }
        ++_index;
        _stepBegun = false;
        if (step.kind == TourStepKind::Quit) {
            // Jumps past the remaining steps, so the next pass finishes just as at the end of the
            // script.
            _index = _script.steps.size();
        }
    }
}

void TourScriptRunner::BeginStep() {
    const TourStep& step = _script.steps[_index];
    engine::Log::Info("TOUR: line {}: {}", step.line, step.source);
    _stepBegun = true;
    _stepFrame = 0;
    // Both clocks are read together, since Pace and RunWait compare the time passed on each.
    _stepApp = AppSeconds();
    _stepWall = WallSeconds();
    _pacing = WaitsOutside(step.kind);
    // Dropping the old answer makes a late callback of an earlier screenshot expire without
    // effect.
    _shot.reset();
}

void TourScriptRunner::Pace() {
    if (!_pacing) {
        return;
    }
    // The simulated clock runs as fast as frames render and could use up a 30 s limit before a
    // load on another thread is done. A step at 1.0 s of app time and 0.2 s of wall time sleeps
    // for 0.8 s; when the app is behind, nothing is slept.
    const double ahead = (AppSeconds() - _stepApp) - (WallSeconds() - _stepWall);
    if (ahead > 0.0) {
        _hooks.sleep(ahead);
    }
}

// Sets the state that stops OnEndOfFrame and asks the engine to quit. It does not leave the
// caller's step, so a caller inside Run must still return Progress::Failed.
void TourScriptRunner::Fail(const TourStep& step, const std::string& why) {
    _failed = true;
    _failure = "line " + std::to_string(step.line) + " (" + step.source + "): " + why;
    engine::Log::Error("TOUR: {}", _failure);
    _engine.RequestQuit();
}

void TourScriptRunner::ReportUnfinished(const std::string& why) {
    // A tour already settled keeps its result, and one with no step left has nothing to blame.
    if (_finished || _failed || _index >= _script.steps.size()) {
        return;
    }
    Fail(_script.steps[_index], why);
}

TourScriptRunner::Progress TourScriptRunner::RunWait(const TourStep& step,
                                                     const std::function<bool()>& condition,
                                                     const std::string& what) {
    // Tested before the limits, so a condition met in the very last frame still passes.
    if (condition()) {
        return Progress::Done;
    }
    const double app = AppSeconds() - _stepApp;
    const double wall = WallSeconds() - _stepWall;
    // The small tolerance takes up rounding in the summed frame times. Slow rendering is bounded
    // by twice the limit in wall time: with 30 s the step fails at 30 s of app time or 60 s of
    // wall time, whichever comes first.
    if (app + 1e-9 >= step.seconds || wall >= 2.0 * step.seconds) {
        Fail(step, fmt::format("{} after {:.1f} s ({:.1f} s of wall time)", what, app, wall));
        return Progress::Failed;
    }
    return Progress::Pending;
}

engine::SceneObject* TourScriptRunner::GateDigitButton(int digit) {
    // The button an adult presses for the question's Nth numeral: grid child i stands for the
    // numeral at index i.
    for (ParentsPanel* gate : _engine.GetScene().FindObjectsOfType<ParentsPanel>()) {
        const auto& asked = gate->AskedIndices();
        engine::SceneObject* grid = gate->GetSceneObject().Find("window/input");
        // Passes over a gate that has no input grid or asks fewer numerals, and tries the next
        // one.
        if (grid == nullptr || digit < 1 || digit > static_cast<int>(asked.size())) {
            continue;
        }
        const auto buttons = grid->Children();
        // The digit counts from 1: with asked indices 4, 0, 7, digit 2 reads index 0 and so
        // presses the grid's first child.
        const auto index = static_cast<std::size_t>(asked[static_cast<std::size_t>(digit - 1)]);
        return index < buttons.size() ? buttons[index] : nullptr;
    }
    return nullptr;
}

TourScriptRunner::Progress TourScriptRunner::RunTap(const TourStep& step) {
    // Down in one frame, up in the next; done once the frame that sees the lift has run.
    if (_stepFrame == 0) {
        glm::vec2 at = step.from;
        if (step.kind == TourStepKind::Tap || step.kind == TourStepKind::TapGateDigit) {
            // Looked up only now, in the step's first frame, so an object made by an earlier step
            // is found. The tap ranking prefers a match on the screen.
            engine::SceneObject* o = step.kind == TourStepKind::Tap
                                         ? FindTourObject(_engine.GetScene(), step.target, true)
                                         : GateDigitButton(step.digit);
            if (!IsActive(o)) {
                Fail(step, o == nullptr ? "no such object" : "the object is not active");
                return Progress::Failed;
            }
            const auto centre = RectCentre(*o);
            if (!centre) {
                Fail(step, "the object has no rect to tap");
                return Progress::Failed;
            }
            at = *centre;
        }
        // Remembered so that the finger lifts where it went down, even if the object moves or
        // vanishes in between.
        _tapPoint = at;
        // What the UI will hit there: when a tap does nothing, this says what took it.
        engine::EventSystem* events = engine::EventSystem::Current();
        const auto hits =
            events != nullptr ? events->RaycastAll(at) : std::vector<engine::RaycastResult>();
        engine::SceneObject* hit = hits.empty() ? nullptr : hits.front().object.Get();
        engine::Log::Info("TOUR: line {}: tap at ({}, {}) on {}", step.line, at.x, at.y,
                          hit != nullptr ? hit->Path() : std::string("nothing of the UI"));
        engine::Input::InjectTouch(0, engine::TouchPhase::Began, at);
        return Progress::Pending;
    }
    if (_stepFrame == 1) {
        engine::Input::InjectTouch(0, engine::TouchPhase::Ended, _tapPoint);
        return Progress::Pending;
    }
    return Progress::Done;
}

TourScriptRunner::Progress TourScriptRunner::RunGesture(const TourStep& step) {
    // Drag: finger 0 from `from` to `to`. Pinch: fingers 0 and 1 about `from`, their distance
    // going from to.x to to.y. Moves follow app time; the lift comes a frame after the last move.
    const bool pinch = step.kind == TourStepKind::Pinch;
    const auto place = [&step, pinch](double t, int finger) {
        // A frame seldom ends exactly on the duration; clamping puts the last move on the end
        // point instead of past it.
        const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
        if (!pinch) {
            return step.from + (step.to - step.from) * f;
        }
        // Halfway through a pinch from 100 to 300 pixels the distance is 200, so the fingers lie
        // 100 to the left and right of the centre.
        const float half = (step.to.x + (step.to.y - step.to.x) * f) * 0.5f;
        return step.from + glm::vec2(finger == 0 ? -half : half, 0.0f);
    };
    const int fingers = pinch ? 2 : 1;
    // The parser admits only positive durations for gestures, so this never divides by zero.
    const double t = (AppSeconds() - _stepApp) / step.seconds;
    if (_stepFrame == 0) {
        _gestureStage = GestureStage::Moving;
        for (int f = 0; f < fingers; ++f) {
            engine::Input::InjectTouch(f, engine::TouchPhase::Began, place(0.0, f));
        }
        return Progress::Pending;
    }
    switch (_gestureStage) {
        case GestureStage::Moving:
            for (int f = 0; f < fingers; ++f) {
                engine::Input::InjectTouch(f, engine::TouchPhase::Moved, place(t, f));
            }
            // The move that reaches the end still counts as a move; the lift waits for the next
            // frame, so the app sees the fingers at the end point first.
            _gestureStage = t >= 1.0 ? GestureStage::Arrived : GestureStage::Moving;
            return Progress::Pending;
        case GestureStage::Arrived:
            for (int f = 0; f < fingers; ++f) {
                engine::Input::InjectTouch(f, engine::TouchPhase::Ended, place(1.0, f));
            }
            _gestureStage = GestureStage::Lifted;
            return Progress::Pending;
        case GestureStage::Lifted:
            break;
    }
    // The frame that saw the lift has run: the next step's fingers are new ones.
    return Progress::Done;
}

TourScriptRunner::Progress TourScriptRunner::Run(const TourStep& step) {
    engine::Scene& scene = _engine.GetScene();
    switch (step.kind) {
        case TourStepKind::Wait:
            // Zero seconds are done at once, in the frame that begins the step. The tolerance is
            // there for the same rounding as in RunWait.
            return AppSeconds() - _stepApp + 1e-9 >= step.seconds ? Progress::Done
                                                                  : Progress::Pending;
        case TourStepKind::WaitFor:
            return RunWait(
                step, [&] { return IsActive(FindTourObject(scene, step.target)); },
                "'" + step.target + "' did not appear");
        case TourStepKind::WaitGone:
            // An object that was never there counts as gone, so this passes at once when the path
            // matches nothing.
            return RunWait(
                step, [&] { return !IsActive(FindTourObject(scene, step.target)); },
                "'" + step.target + "' did not go");
        case TourStepKind::ExpectLog:
            return RunWait(
                step, [&] { return _log->Seen(step.target); },
                "no log line with \"" + step.target + "\"");
        case TourStepKind::Tap:
        case TourStepKind::TapAt:
        case TourStepKind::TapGateDigit:
            return RunTap(step);
        case TourStepKind::Drag:
        case TourStepKind::Pinch:
            return RunGesture(step);
        case TourStepKind::Key:
            // Down and up fall in different frames, so the app sees the key held for one.
            if (_stepFrame == 0) {
                engine::Input::InjectKeyDown(step.key);
                return Progress::Pending;
            }
            if (_stepFrame == 1) {
                engine::Input::InjectKeyUp(step.key);
                return Progress::Pending;
            }
            return Progress::Done;
        case TourStepKind::Message:
            // Done once queued: the tour does not wait for delivery, so a later step must check
            // the effect.
            _engine.GetHostMessages().Post({step.target, step.method, step.text});
            return Progress::Done;
        case TourStepKind::Screenshot: {
            if (_stepFrame == 0) {
                if (!_hooks.screenshot) {
                    Fail(step, "this run cannot take screenshots");
                    return Progress::Failed;
                }
                // Holds 0 until the answer comes, then 1 for a written file or -1 for a failure.
                _shot = std::make_shared<int>(0);
                // The callback keeps only a weak reference, so an answer that arrives after the
                // step or the runner is gone is ignored.
                std::weak_ptr<int> answer = _shot;
                _hooks.screenshot(step.target, [answer](bool ok) {
                    if (auto a = answer.lock()) {
                        *a = ok ? 1 : -1;
                    }
                });
            }
            // Also read in the first frame, in case the hook answered before returning.
            if (*_shot != 0) {
                if (*_shot < 0) {
                    Fail(step, "the picture could not be written");
                    return Progress::Failed;
                }
                return Progress::Done;
            }
            // The parser leaves a screenshot's seconds at 0, with which RunWait would fail at
            // once, so a copy carries the limit.
            TourStep limited = step;
            limited.seconds = SCREENSHOT_LIMIT;
            // The answer was tested above, so the condition is constantly false and only the time
            // limit is checked here.
            return RunWait(
                limited, [] { return false; }, "no frame was drawn");
        }
        case TourStepKind::Quit:
            return Progress::Done;
    }
    return Progress::Done;
}

}  // namespace orvella
