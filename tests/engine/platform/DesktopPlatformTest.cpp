/*
 * Runs the desktop platform against a headless engine and checks how SDL events and engine
 * requests turn into input, window, audio and screenshot behaviour. Small helpers fill in SDL
 * events and push them onto SDL's queue; harness.Step() runs the frame in which the platform takes
 * them up, and the test then reads Input, Screen or the platform itself. Much of this state is
 * global to the process, so the fixture restores it after each test. The screenshot fixture reuses
 * the same setup but has to fill in its request first.
 */
#include <cstdlib>
#include <filesystem>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine {
namespace {

// Unequal sides let the orientation tests tell a turned window (240 x 320) from an unturned one.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// The desktop driver on SDL's offscreen video driver, fed with SDL events as a user would make
// them; each test checks what reached the engine's input after the next frame.
class DesktopPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it has to be set before the
        // platform is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DesktopConfig config;
        config.window.width = WIDTH;
        config.window.height = HEIGHT;
        config.offscreen = true;
        config.deviceAudio = false;
        // Empty here unless a derived fixture has set it before calling this SetUp.
        config.screenshot = screenshot;
        platform = DesktopPlatform::Create(harness.GetEngine(), config);
        // A fatal failure in SetUp keeps the test body from running, so tests can use the platform
        // without checking it.
        ASSERT_NE(platform, nullptr);
        windowId = platform->Window().WindowId();
        // Creating the window may queue events of its own; dropping them leaves each test with
        // just the events it pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The platform goes first, while the harness whose engine it was given is still alive. A
        // test that has already reset it is fine, since resetting a null pointer does nothing.
        platform.reset();
        // Render passes added by tests capture the fixture or locals of the test body, so they
        // must not be left for a later test to run.
        RenderPipeline::Reset();
        SDL_SetModState(KMOD_NONE);
        Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    }

    // SDL copies the event into its queue and returns 1 when it was added. The assertion ends this
    // helper alone; the calling test goes on with the failure recorded.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // The modifier travels inside the event and does not change SDL's global modifier state; a
    // test that needs that state sets it with SDL_SetModState.
    void Key(SDL_Keycode key, bool down, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        Push(e);
    }
    void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // The event holds a fixed-size array, so a longer text would be cut to fit, with the
        // terminator kept.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        Push(e);
    }
    void Composing(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = windowId;
        SDL_strlcpy(e.edit.text, utf8, sizeof(e.edit.text));
        Push(e);
    }
    void WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = id;
        Push(e);
    }
    void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    void Button(int x, int y, uint8_t button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void Wheel(float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId;
        // SDL carries both a whole and a precise amount. The cast drops the fraction, so 0.5 would
        // give 0 here and 0.5 in preciseY.
        e.wheel.y = static_cast<int>(y);
        e.wheel.preciseY = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }
    // x and y are fractions of the window from its top left corner, not pixels, as SDL reports
    // touches.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    // Looks up by the engine's small id, not SDL's finger id, and returns null if there is no such
    // touch. Tests look a touch up again after each Step instead of keeping the pointer.
    const Touch* FindTouch(int fingerId) {
        for (const Touch& t : Input::Touches()) {
            if (t.fingerId == fingerId) {
                return &t;
            }
        }
        return nullptr;
    }

    HeadlessHarness harness;
    std::optional<ScreenshotRequest> screenshot;
    std::unique_ptr<DesktopPlatform> platform;
    Uint32 windowId = 0;
};

TEST_F(DesktopPlatformTest, KeysTextMouseAndWheelReachInput) {
    EXPECT_EQ(Screen::Width(), WIDTH);
    EXPECT_EQ(Screen::Height(), HEIGHT);
    Key(SDLK_a, true);
    Key(SDLK_AC_BACK, true);  // Android's back key
    Text("你好");
    Key(SDLK_BACKSPACE, true);
    Motion(10, 20);
    Button(10, 20, SDL_BUTTON_LEFT, true);
    Wheel(1.0f);
    harness.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Typed text and backspace share one string in event order, the backspace as "\b".
    EXPECT_EQ(Input::InputString(), "你好\b");
    // SDL counts y from the top: 20 becomes 240 - 1 - 20 = 219.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10.0f, HEIGHT - 1 - 20.0f));  // bottom-left origin
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::MouseScrollDelta().y, 1.0f);

    Key(SDLK_a, false);
    Button(12, 20, SDL_BUTTON_LEFT, false);
    // SDL numbers the right button 3, the engine 1, so the index is mapped and not passed on.
    Button(12, 20, SDL_BUTTON_RIGHT, true);
    harness.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    // Text and wheel movement belong to one frame; with no new events they are back to empty and
    // zero.
    EXPECT_EQ(Input::InputString(), "");
    EXPECT_FLOAT_EQ(Input::MouseScrollDelta().y, 0.0f);
}

TEST_F(DesktopPlatformTest, FingersGetSmallIdsAndPixelPositions) {
    Finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 9002, 0.1f, 0.9f);
    harness.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    const Touch* first = FindTouch(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->phase, TouchPhase::Began);
    // 0.5 * 320 = 160 across; y is flipped, so (1 - 0.25) * 240 = 180.
    EXPECT_EQ(first->position, glm::vec2(160.0f, 180.0f));
    ASSERT_NE(FindTouch(1), nullptr);

    Finger(SDL_FINGERMOTION, 7001, 0.6f, 0.25f);
    Finger(SDL_FINGERUP, 9002, 0.1f, 0.9f);
    harness.Step();
    EXPECT_EQ(FindTouch(0)->phase, TouchPhase::Moved);
    // The finger moved by 0.1 of the width: 0.1 * 320 = 32 pixels.
    EXPECT_FLOAT_EQ(FindTouch(0)->deltaPosition.x, 32.0f);
    EXPECT_EQ(FindTouch(1)->phase, TouchPhase::Ended);
    // An ended touch stays visible for one frame, so that its end can be seen, and is gone in the
    // next.
    harness.Step();
    EXPECT_EQ(Input::TouchCount(), 1);

    Finger(SDL_FINGERDOWN, 5003, 0.3f, 0.3f);  // the freed id 1 is reused
    harness.Step();
    EXPECT_NE(FindTouch(1), nullptr);
}

TEST_F(DesktopPlatformTest, CtrlDragAndCtrlWheelPinchWithTwoFingers) {
    Motion(100, 100);
    harness.Step();
    // The pinch depends on Ctrl being held when the button goes down, so the state is set before
    // the press is pushed.
    SDL_SetModState(KMOD_LCTRL);
    Button(100, 100, SDL_BUTTON_LEFT, true);
    harness.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    // The left button may show as down only if the engine derives mouse input from touches; the
    // click itself must not arrive beside the pinch.
    EXPECT_FALSE(Input::GetMouseButtonDown(0) && !Input::SimulateMouseWithTouches());
    Motion(150, 100);
    harness.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    const float distance = glm::length(Input::GetTouch(0).position - Input::GetTouch(1).position);
    // The pointer went 50 pixels right and its mirror image 50 left, which puts them 100 apart.
    EXPECT_NEAR(distance, 100.0f, 0.01f);  // mirrored around the start point
    Button(150, 100, SDL_BUTTON_LEFT, false);
    harness.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    harness.Step();
    EXPECT_EQ(Input::TouchCount(), 0);

    Wheel(1.0f);
    harness.Step();
    // The first wheel event under Ctrl puts two fingers down, and they stay down for the next one.
    ASSERT_EQ(Input::TouchCount(), 2);
    const float before = glm::length(Input::GetTouch(0).position - Input::GetTouch(1).position);
    Wheel(2.0f);
    harness.Step();
    const float after = glm::length(Input::GetTouch(0).position - Input::GetTouch(1).position);
    // Two wheel units move each finger two steps outwards, so the distance grows by 2 * 2 = 4
    // steps.
    EXPECT_NEAR(after - before, 4 * SdlEventTranslator::PINCH_WHEEL_STEP, 0.01f);
    EXPECT_FLOAT_EQ(Input::MouseScrollDelta().y, 0.0f);  // the wheel pinched instead
    SDL_SetModState(KMOD_NONE);
    // Letting go of Ctrl is what ends a wheel pinch, as the wheel has no release event.
    Key(SDLK_LCTRL, false);
    harness.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(DesktopPlatformTest, WindowResizesPausesAndCloses) {
    bool paused = false;
    // The callback refers to a local variable; the platform is reset at the end of this body,
    // before that variable goes away.
    platform->onPause = [&](bool p) { paused = p; };
    platform->Window().SetSize(400, 300);
    harness.Step();
    EXPECT_EQ(Screen::Width(), 400);
    EXPECT_EQ(Screen::Height(), 300);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    // The frame after the resize renders at the new size.
    EXPECT_EQ(platform->GetRenderer().ReadPixels({0, 0, 1000, 1000})->Width(), 400);

    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    Push(background);
    harness.Step();
    EXPECT_TRUE(paused);
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    Push(foreground);
    harness.Step();
    EXPECT_FALSE(paused);

    Key(SDLK_F11, true);  // fullscreen at the display's size, and back
    harness.Step();
    EXPECT_TRUE(platform->Window().IsFullscreen());
    // Released before the second shortcut, so that Alt+Enter alone is what leaves fullscreen.
    Key(SDLK_F11, false);
    Key(SDLK_RETURN, true, KMOD_LALT);
    harness.Step();
    EXPECT_FALSE(platform->Window().IsFullscreen());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));  // Alt+Enter is the window's

    Application::SetSleepTimeout(SLEEP_TIMEOUT_NEVER);
    // The request takes effect at once, with no frame in between.
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    Application::SetSleepTimeout(SLEEP_TIMEOUT_SYSTEM);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    EXPECT_FALSE(platform->ShouldQuit());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Has to be queued before Run, which goes on until the platform wants to quit and would
    // otherwise not return.
    Push(quit);
    SteadyClock clock;
    harness.GetEngine().Run(clock);  // returns because the window asked to close
    EXPECT_TRUE(platform->ShouldQuit());
    platform.reset();  // closes the window and context cleanly
}

TEST_F(DesktopPlatformTest, TextInputIsOnWhileAnInputFieldEditsAndItsTextArrives) {
    EXPECT_FALSE(SDL_IsTextInputActive());  // keys outside fields do not feed an IME
    SceneObject* systemObject = harness.CreateObject("EventSystem");
    auto* events = systemObject->AddComponent<EventSystem>();
    auto* field = harness.CreateObject("Field")->AddComponent<InputField>();
    harness.Step();
    // Focus and SDL's text input follow the selection directly; no Step is needed before the
    // checks.
    events->SetSelectedSceneObject(&field->GetSceneObject());
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());

    Composing("kong");  // the IME composes; nothing is typed yet
    harness.Step();
    EXPECT_EQ(platform->Events().Composition(), "kong");
    EXPECT_EQ(field->GetText(), "");
    Text("恐龙");
    Text("x");
    // Backspace takes away the "x" alone, so the three events were applied in the order they were
    // pushed.
    Key(SDLK_BACKSPACE, true);
    harness.Step();
    // Committed text ends the composition, so it is not shown as pending any more.
    EXPECT_EQ(platform->Events().Composition(), "");
    EXPECT_EQ(field->GetText(), "恐龙");

    events->SetSelectedSceneObject(nullptr);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(DesktopPlatformTest, OrientationRequestsTurnTheWindowAndCtrlRTurnsItWhenFree) {
    ASSERT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    Screen::SetOrientation(ScreenOrientation::Portrait);
    harness.Step();
    // The request is carried out in the next frame by swapping the window's sides, 320 x 240 to
    // 240 x 320.
    EXPECT_EQ(platform->Window().Width(), HEIGHT);
    EXPECT_EQ(platform->Window().Height(), WIDTH);
    EXPECT_EQ(Screen::Width(), HEIGHT);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    Key(SDLK_r, true, KMOD_LCTRL);  // held: the app locked portrait
    harness.Step();
    EXPECT_EQ(platform->Window().Width(), HEIGHT);

    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    harness.Step();
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);  // what the window shows
    // Released first so that the next event is a new press and not a repeat.
    Key(SDLK_r, false, KMOD_LCTRL);
    Key(SDLK_r, true, KMOD_LCTRL);
    harness.Step();
    EXPECT_EQ(platform->Window().Width(), WIDTH);
    EXPECT_EQ(Screen::Width(), WIDTH);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);

    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    harness.Step();
    // Both landscape directions have the same size, so the reported orientation is all that
    // changes.
    EXPECT_EQ(platform->Window().Width(), WIDTH);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeRight);
}

TEST_F(DesktopPlatformTest, NothingIsDrawnWhileMinimisedAndDrawingResumesOnRestore) {
    int passes = 0;
    RenderPipeline::AddPass(0, [&](Renderer&) { ++passes; });
    harness.Step();
    EXPECT_EQ(passes, 1);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    harness.Step(3);
    EXPECT_EQ(passes, 1);
    // One frame before minimising and three after it make 4, although a single one was drawn.
    EXPECT_EQ(harness.GetTime().FrameCount(), 4u);  // the game keeps running
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    harness.Step();
    EXPECT_EQ(passes, 2);
}

TEST_F(DesktopPlatformTest, ALostSoundDeviceMovesSoundToTheSimulatedClock) {
    // SDL's dummy driver is a device that plays into nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioSystem::Get().UseDevice());
    auto* device = dynamic_cast<SdlAudioBackend*>(&AudioSystem::Get().Backend());
    ASSERT_NE(device, nullptr);
    SDL_Event other{};
    other.type = SDL_AUDIODEVICEREMOVED;
    // Any id other than the one in use will do; losing some other device must not stop the sound.
    other.adevice.which = device->DeviceId() + 100;
    Push(other);
    harness.Step();
    EXPECT_TRUE(AudioSystem::Get().UsesDevice());  // not the device in use

    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = device->DeviceId();
    Push(removed);
    // After this frame the device backend is no longer in use, so the pointer to it must not be
    // followed again.
    harness.Step();
    EXPECT_FALSE(AudioSystem::Get().UsesDevice());
    EXPECT_NE(AudioSystem::Get().Simulated(), nullptr);
    // The audio system is shared by the whole process, so it is put back before the next test.
    AudioSystem::Get().Reset();
    unsetenv("SDL_AUDIODRIVER");
}

class DesktopScreenshotTest : public DesktopPlatformTest {
protected:
    void SetUp() override {
        path = std::filesystem::path(ORVELLA_TEST_ARTIFACTS) / "desktop-screenshot.png";
        // A picture left by an earlier run would otherwise let the test pass without a new one
        // being saved.
        std::filesystem::remove(path);
        screenshot = ScreenshotRequest{path.string(), 0.5, true};
        // Comes last, because the base SetUp copies the screenshot request into the configuration
        // it creates the platform with.
        DesktopPlatformTest::SetUp();
    }
    std::filesystem::path path;
};

TEST_F(DesktopScreenshotTest, SavesTheScreenAfterTheGivenTimeAndQuits) {
    // Green before 0.5 s, blue from then on: the picture must be blue.
    RenderPipeline::AddPass(0, [this](Renderer& r) {
        // Thirty steps of 1/60 s can add up to slightly less than 0.5, so a tiny margin keeps that
        // frame blue.
        const bool late = harness.GetTime().RealtimeSinceStart() + 1e-9 >= 0.5;
        r.Clear({late ? glm::vec4(0, 0, 1, 1) : glm::vec4(0, 1, 0, 1), {}, {}});
    });
    // Simulated steps of 1/60 s with a limit of 5 s; the time check below shows that the run ended
    // at the screenshot and not at the limit.
    platform->RunSimulated(1.0 / 60.0, 5.0);
    EXPECT_NEAR(harness.GetTime().RealtimeSinceStart(), 0.5, 1.0 / 60.0 + 1e-6);
    EXPECT_EQ(platform->ExitCode(), 0);
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives four bytes per pixel whatever the file holds, so bytes 1 and 2
    // are the first pixel's green and blue.
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, WIDTH);
    EXPECT_EQ(h, HEIGHT);
    EXPECT_EQ(pixels[2], 255);  // blue
    EXPECT_EQ(pixels[1], 0);
    stbi_image_free(pixels);
}

}  // namespace
}  // namespace engine
