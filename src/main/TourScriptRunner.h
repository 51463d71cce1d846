// TourScriptRunner: plays a TourScript on an engine, one step after the other, from an
// end-of-frame hook. Input it injects there takes effect at the next frame's input phase; a
// wait's condition is read once the frame is done; a screenshot is the next frame as drawn.
//
// Pacing: frames on the simulated clock run as fast as they render, but network replies and
// worker threads take wall time. While a step waits on something outside (wait-for, wait-gone,
// expect-log, screenshot) the runner keeps app time from running ahead of wall time, so such a
// step's limit means at least that many seconds for the network too. A waiting step fails once
// its limit has passed on the app clock, or twice its limit on the wall clock (frames that draw
// slower than real time).
//
// A failing step logs "TOUR: line N (step): why" as an error and quits the app; so does a tour
// that reaches its end or a quit step, without the error. Finished() and Failed() tell which.
//
// Main thread only. The runner must outlive none of the engine: it removes its hook when gone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "src/main/TourScript.h"

namespace orvella {

struct TourHooks {
    // Takes a picture of the next frame drawn into `path`, then calls `done` with whether the
    // file was written. Without it a screenshot step fails.
    std::function<void(const std::string& path, std::function<void(bool)> done)> screenshot;
    // A monotonic wall clock in seconds and a sleep; the steady clock and a thread sleep when
    // empty (tests give a fake pair).
    std::function<double()> wallClock;
    std::function<void(double seconds)> sleep;
};

class TourScriptRunner {
public:
    TourScriptRunner(engine::Engine& engine, TourScript script, TourHooks hooks = {});
    ~TourScriptRunner();
    TourScriptRunner(const TourScriptRunner&) = delete;
    TourScriptRunner& operator=(const TourScriptRunner&) = delete;

    // Adds the end-of-frame hook; the first step begins at the end of the next frame.
    void Start();

    bool Finished() const { return _finished; }
    bool Failed() const { return _failed; }
    // The step being run (its line), or 0 when none is.
    int CurrentLine() const;
    // The failure's text ("line 4 (wait-for X): ..."), empty while none happened.
    const std::string& FailureText() const { return _failure; }

    // When the run ended before the tour did (a time limit, the app quit on its own): records
    // and logs the failure at the current step. Nothing once the tour has finished or failed.
    void ReportUnfinished(const std::string& why);

    // One end-of-frame turn (the hook calls it; public for tests that drive frames by hand).
    void OnEndOfFrame();

private:
    enum class Progress { Pending, Done, Failed };
    class LogWatch;

    Progress Run(const TourStep& step);
    // The open parents' gate's button for its Nth asked digit, or none.
    engine::SceneObject* GateDigitButton(int digit);
    Progress RunWait(const TourStep& step, const std::function<bool()>& condition,
                     const std::string& what);
    Progress RunTap(const TourStep& step);
    Progress RunGesture(const TourStep& step);
    void Fail(const TourStep& step, const std::string& why);
    void BeginStep();
    double AppSeconds() const;
    double WallSeconds() const;
    void Pace();

    engine::Engine& _engine;
    TourScript _script;
    TourHooks _hooks;
    std::shared_ptr<LogWatch> _log;
    engine::Engine::HookId _hook = 0;
    std::size_t _index = 0;
    bool _stepBegun = false;
    int _stepFrame = 0;  // end-of-frame turns since the step began
    double _stepApp = 0.0;
    double _stepWall = 0.0;
    bool _pacing = false;
    glm::vec2 _tapPoint{0.0f};
    // A drag or pinch: moving, at its end point (the lift is next), lifted.
    enum class GestureStage { Moving, Arrived, Lifted };
    GestureStage _gestureStage = GestureStage::Moving;
    bool _finished = false;
    bool _failed = false;
    std::string _failure;
    // A screenshot step's answer: 0 none yet, 1 written, -1 failed.
    std::shared_ptr<int> _shot;
};

}  // namespace orvella
