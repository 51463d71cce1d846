/*
 * Drives an engine frame by frame for tests. Stepping helpers all end up in Step, which runs the
 * engine by the configured delta and counts frames; input helpers inject events and then step so
 * that the engine sees them. Construction and destruction both reset the process-wide application
 * and screen state, so one harness does not inherit it from another.
 */
#include "engine/testing/HeadlessHarness.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

EngineConfig engineConfig(const HarnessConfig& c) {
    EngineConfig e;
    e.fixedStep = c.fixedStep;
    return e;
}

}  // namespace

// The comma expression runs the reset before the engine is constructed, so the engine never starts
// on leftover state. The screen size has to be set after it, in the body, or the reset would
// discard it.
HeadlessHarness::HeadlessHarness(HarnessConfig config)
    : _config(config), _engine((resetProcessState(), engineConfig(config))) {
    Screen::SetSize(config.screenWidth, config.screenHeight);
    if (config.quietConsole) {
        Log::SetConsoleEnabled(false);
    }
}

HeadlessHarness::~HeadlessHarness() {
    // Objects go first so their OnDestroy still sees the harness's state.
    GetScene().Clear();
    resetProcessState();
    Log::SetConsoleEnabled(true);
    if (!_dataDir.empty()) {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
}

// Input and the other engine services start clean with the harness's own engine; what is left
// here are the process's facts (paths, version, screen), which belong to no engine.
void HeadlessHarness::resetProcessState() {
    Application::Reset();
    Screen::Reset();
}

void HeadlessHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        _engine.Frame(_config.frameDelta);
        ++_framesRun;
    }
}

void HeadlessHarness::StepSeconds(double seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!(seconds > 0.0)) {
        return;
    }
    // Rounds up to whole frames: at a delta of 0.02, 0.05 s is 2.5 and gives 3 frames. The small
    // subtraction stops a quotient that rounding left just above a whole number, such as
    // 6.0000000000001, from costing an extra frame.
    const int frames = static_cast<int>(std::ceil(seconds / _config.frameDelta - 1e-9));
    Step(frames);
}

bool HeadlessHarness::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    if (condition()) {
        return true;
    }
    for (int i = 0; i < maxFrames; ++i) {
        Step(1);
        if (condition()) {
            return true;
        }
    }
    return false;
}

bool HeadlessHarness::RunUntilDone(const std::function<bool()>& condition, double wallSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    // The condition is tested before the clock, so one that came true during the last frame still
    // counts even if the time has run out.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        Step(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void HeadlessHarness::TapKey(KeyCode key) {
    KeyDown(key);
    // Down and up each get their own frame, so the key is held for one full frame.
    Step(1);
    KeyUp(key);
    Step(1);
}

void HeadlessHarness::Click(glm::vec2 position) {
    MouseMove(position);
    MouseButton(0, true);
    Step(1);
    MouseButton(0, false);
    Step(1);
}

void HeadlessHarness::Tap(glm::vec2 position) {
    TouchBegin(0, position);
    Step(1);
    TouchEnd(0, position);
    Step(1);
}

void HeadlessHarness::Drag(glm::vec2 from, glm::vec2 to, int frames) {
    // At least one move, which also keeps the division below from dividing by zero.
    frames = frames < 1 ? 1 : frames;
    TouchBegin(0, from);
    Step(1);
    for (int i = 1; i <= frames; ++i) {
        // Runs from 1/frames to exactly 1: with 4 frames the moves land at 0.25, 0.5, 0.75 and 1,
        // so the last one is at the target before the finger lifts.
        const float f = static_cast<float>(i) / static_cast<float>(frames);
        TouchMove(0, from + (to - from) * f);
        Step(1);
    }
    TouchEnd(0, to);
    Step(1);
}

void HeadlessHarness::SendHostMessage(std::string objectName, std::string method,
                                      std::string text) {
    _engine.GetHostMessages().Post(std::move(objectName), std::move(method), std::move(text));
}

const std::filesystem::path& HeadlessHarness::DataDir() {
    // Created on first call only; a harness that never asks leaves the persistent path alone and
    // has nothing to delete.
    if (_dataDir.empty()) {
        static std::atomic<int> counter{0};
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) {
            base = "/tmp";
        }
        // The process id separates test processes running side by side, the counter separates
        // harnesses within one process. A folder left by an earlier process with the same id is
        // cleared next.
        _dataDir = base / fmt::format("orvella-test-{}-{}", ::getpid(), counter.fetch_add(1));
        std::filesystem::remove_all(_dataDir, ec);
        std::filesystem::create_directories(_dataDir, ec);
        Application::SetPersistentDataPath(_dataDir.string());
    }
    return _dataDir;
}

}  // namespace engine
