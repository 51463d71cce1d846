// HeadlessHarness: the engine on a simulated clock for tests. It owns an Engine (whose scene is
// the active one), resets the process-wide input, application and screen state on the way in
// and out, captures the log, and steps frames of a fixed length (1/60 s unless configured).
//
//     engine::HeadlessHarness h;
//     auto* menu = h.CreateWith<MenuPanel>("MenuPanel");
//     h.Tap({100, 200});                         // touch down, one frame, touch up, one frame
//     ASSERT_TRUE(h.RunUntil([&] { return menu->IsOpen(); }, 120));
//     EXPECT_TRUE(h.Log().Contains("MENU: opened"));
//
// Injected input takes effect at the next frame's phase 1, host messages are delivered there too.
// The helpers that say they step (TapKey, Click, Tap) run the frames a real press needs.
//
// Threads: the test's thread is the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/KeyCode.h"
#include "engine/testing/LogCapture.h"

namespace engine {

struct HarnessConfig {
    double frameDelta = 1.0 / 60.0;
    double fixedStep = Time::DEFAULT_FIXED_STEP;
    // Screen size the test sees (Screen::Width/Height).
    int screenWidth = 1280;
    int screenHeight = 720;
    // Keep warnings and errors off stderr (they are still captured).
    bool quietConsole = true;
};

class HeadlessHarness {
public:
    explicit HeadlessHarness(HarnessConfig config = {});
    ~HeadlessHarness();
    HeadlessHarness(const HeadlessHarness&) = delete;
    HeadlessHarness& operator=(const HeadlessHarness&) = delete;

    Engine& GetEngine() { return _engine; }
    Scene& GetScene() { return _engine.GetScene(); }
    Time& GetTime() { return _engine.GetTime(); }
    LogCapture& Log() { return _log; }
    double FrameDelta() const { return _config.frameDelta; }
    void SetFrameDelta(double seconds) { _config.frameDelta = seconds; }

    // --- Scene ------------------------------------------------------------------------------
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr) {
        return GetScene().CreateObject(std::move(name), parent);
    }
    // A new object with one component T; answers the component.
    template <typename T, typename... Args>
    T* CreateWith(std::string name, Args&&... args) {
        return CreateObject(std::move(name))->AddComponent<T>(std::forward<Args>(args)...);
    }

    // --- Stepping ---------------------------------------------------------------------------
    void Step(int frames = 1);
    // Frames of FrameDelta() covering `seconds`.
    void StepSeconds(double seconds);
    // Steps until `condition` holds (tested before the first frame and after each one), at most
    // `maxFrames` frames. Answers whether it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 600);
    // The same for a condition that waits on other threads (bundles opening and decoding on the
    // loader's workers, the network): bounded by the wall clock rather than by a frame count,
    // which a busy machine would use up before the workers are done; the thread yields between
    // frames so that they get the CPU. Answers whether it held.
    bool RunUntilDone(const std::function<bool()>& condition, double wallSeconds = 10.0);
    // Frames run through this harness.
    int FramesRun() const { return _framesRun; }

    // --- Input (applied at the next frame) ----------------------------------------------------
    void KeyDown(KeyCode key) { Input::InjectKeyDown(key); }
    void KeyUp(KeyCode key) { Input::InjectKeyUp(key); }
    // Down for one frame, then up for one frame (steps 2 frames).
    void TapKey(KeyCode key);
    void MouseMove(glm::vec2 position) { Input::InjectMouseMove(position); }
    void MouseButton(int button, bool down) { Input::InjectMouseButton(button, down); }
    void MouseWheel(glm::vec2 notches) { Input::InjectMouseWheel(notches); }
    // Move, press, release at `position` with button 0 (steps 2 frames).
    void Click(glm::vec2 position);
    void TouchBegin(int fingerId, glm::vec2 position) {
        Input::InjectTouch(fingerId, TouchPhase::Began, position);
    }
    void TouchMove(int fingerId, glm::vec2 position) {
        Input::InjectTouch(fingerId, TouchPhase::Moved, position);
    }
    void TouchEnd(int fingerId, glm::vec2 position) {
        Input::InjectTouch(fingerId, TouchPhase::Ended, position);
    }
    // Finger 0 down for one frame, then up (steps 2 frames).
    void Tap(glm::vec2 position);
    // A drag of finger 0 from `from` to `to` in `frames` moves (steps frames + 2).
    void Drag(glm::vec2 from, glm::vec2 to, int frames = 10);
    void TypeText(std::string_view utf8) { Input::InjectText(utf8); }

    // --- Host and workers -------------------------------------------------------------------
    // Delivered at the next frame's phase 1, as the host's messages are.
    void SendHostMessage(std::string objectName, std::string method, std::string text = {});
    void PostToMainThread(MainThreadQueue::Task task) {
        _engine.GetMainThreadQueue().Post(std::move(task));
    }

    // A fresh folder, removed with the harness, set as Application::PersistentDataPath().
    const std::filesystem::path& DataDir();

private:
    static void resetProcessState();

    HarnessConfig _config;
    LogCapture _log;
    Engine _engine;
    int _framesRun = 0;
    std::filesystem::path _dataDir;
};

}  // namespace engine
