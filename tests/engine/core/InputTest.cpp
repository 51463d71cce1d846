/*
 * Checks the frame model of the input layer: Inject calls queue events, BeginFrame turns them into
 * the state of one frame, and the getters read that state. The tests repeat that cycle, and a
 * BeginFrame with nothing injected shows which values last a single frame. Input is reached
 * through static calls, so its state would outlive a test if the fixture did not reset it. The key
 * code test at the end needs no fixture, as it only checks numbers and names.
 */
#include "engine/core/Input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Resets on both sides: before, so that earlier input cannot matter, and after, so that settings
// such as the wheel scale or touch-driven mouse do not leak into other tests.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, KeyStatesRollPerFrame) {
    Input::InjectKeyDown(KeyCode::Left);
    EXPECT_FALSE(Input::GetKey(KeyCode::Left)) << "events wait for the frame step";

    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Left));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Left));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Left));
    EXPECT_TRUE(Input::AnyKeyDown());

    Input::InjectKeyDown(KeyCode::Left);  // auto-repeat from the platform
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Left));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Left)) << "a repeat is not a new press";

    Input::InjectKeyUp(KeyCode::Left);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Left));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Left));

    // The release edge lasts one frame, even though nothing new was injected.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Left));
    EXPECT_FALSE(Input::AnyKey());
}

// Edges come from the queued events, not from comparing the held state of two frames. The key is
// up before and after, so such a comparison would miss the tap.
TEST_F(InputTest, PressAndReleaseWithinOneFrameIsStillSeen) {
    Input::InjectKeyDown(KeyCode::Return);
    Input::InjectKeyUp(KeyCode::Return);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
}

// Each pad has its own codes, and JoystickButton0 stands for button 0 of whichever pad. It is held
// while at least one pad holds it.
TEST_F(InputTest, PadButtonsAlsoReportAsAnyPad) {
    Input::InjectKeyDown(KeyCode::Joystick5Button0);
    Input::InjectKeyDown(KeyCode::Joystick1Button0);
    Input::BeginFrame();
    EXPECT_EQ(static_cast<int>(KeyCode::JoystickButton0), 330);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Joystick5Button0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton0));

    // One pad lets go while the other still holds: the any-pad button stays held, no release.
    Input::InjectKeyUp(KeyCode::Joystick5Button0);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton0));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::JoystickButton0));

    // The last pad lets go, and only now does the shared button report its release.
    Input::InjectKeyUp(KeyCode::Joystick1Button0);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton0));
}

TEST_F(InputTest, TouchGoesThroughItsPhases) {
    // Keeps touches from also driving the mouse, so only the touch list is in play.
    Input::SetSimulateMouseWithTouches(false);
    Input::InjectTouch(3, TouchPhase::Began, {10, 20});
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    // A finger that is down but had no event in this frame reads as Stationary.
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::InjectTouch(3, TouchPhase::Moved, {15, 20});
    Input::InjectTouch(3, TouchPhase::Moved, {18, 24});
    // The delta runs from the last frame's position: {18, 24} - {10, 20} = {8, 4}. The second move
    // alone would give {3, 4}.
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(8, 4)) << "moves of one frame add up";
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(18, 24));

    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0, 0));

    Input::InjectTouch(3, TouchPhase::Ended, {18, 24});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays listed for the frame that reports it and is removed by the next one.
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1) << "out of range reads as no finger";
}

TEST_F(InputTest, QuickTapIsSeenAsBeganThenEnded) {
    Input::SetSimulateMouseWithTouches(false);
    // A touch shows one phase per frame, so the Ended event is held back to the next frame;
    // otherwise Began would never be seen. Keys differ: both of their edges can show in the same
    // frame.
    Input::InjectTouch(0, TouchPhase::Began, {5, 5});
    Input::InjectTouch(0, TouchPhase::Ended, {5, 5});
    Input::InjectTouch(1, TouchPhase::Moved, {1, 1});  // unknown finger: ignored
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TwoFingersKeepTheirOrderAndCancelIsReported) {
    Input::SetSimulateMouseWithTouches(false);
    Input::InjectTouch(7, TouchPhase::Began, {0, 0});
    Input::InjectTouch(2, TouchPhase::Began, {100, 0});
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    // The index follows the order in which fingers came down, not the finger id: 7 comes before 2.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);

    Input::InjectTouch(7, TouchPhase::Canceled, {0, 0});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    // Finger 2 slid from index 1 to 0 when the canceled one was removed, so a touch must be
    // followed by its fingerId, not by its index.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
}

// Relies on the touch-driven mouse being on after Reset, as this test does not switch it on.
TEST_F(InputTest, FirstTouchDrivesTheMouse) {
    Input::InjectTouch(0, TouchPhase::Began, {50, 60});
    Input::InjectTouch(1, TouchPhase::Began, {500, 500});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(50, 60));
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(0, 0)) << "jumping to the finger is not movement";

    Input::InjectTouch(1, TouchPhase::Moved, {400, 400});  // second finger does not move it
    Input::InjectTouch(0, TouchPhase::Moved, {60, 50});
    Input::BeginFrame();
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(10, -10));
    // The axes scale the pixel delta by 0.1: {10, -10} reads as 1 and -1.
    EXPECT_FLOAT_EQ(Input::GetAxis(AXIS_MOUSE_X), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis(AXIS_MOUSE_Y), -1.0f);

    Input::InjectTouch(0, TouchPhase::Ended, {60, 50});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, MouseAxesAndWheel) {
    // This move only sets the starting point. The next frame is measured from it: {130, 90} -
    // {100, 100} = {30, -10}, which gives 3 and -1 on the axes.
    Input::InjectMouseMove({100, 100});
    Input::BeginFrame();
    Input::InjectMouseMove({130, 90});
    Input::InjectMouseWheel({0, 2});
    Input::InjectMouseButton(1, true);
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    // The wheel has its own scale, 0.1 after Reset: 2 * 0.1 = 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_TRUE(Input::GetMouseButton(1));
    // Mouse buttons can also be read as key codes.
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
    // An unknown axis name reads as zero instead of failing.
    EXPECT_FLOAT_EQ(Input::GetAxis("No Such Axis"), 0.0f);

    Input::SetWheelAxisScale(1.0f);
    // At scale 1 the raw step comes through as it is. The 2 from the frame before is not carried
    // over.
    Input::InjectMouseWheel({0, -1});
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "no movement this frame";
}

TEST_F(InputTest, ArrowAxes) {
    Input::InjectKeyDown(KeyCode::Right);
    Input::InjectKeyDown(KeyCode::Up);
    // S counts as down on the vertical axis and so works against the Up arrow.
    Input::InjectKeyDown(KeyCode::S);
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(Input::GetAxis(AXIS_HORIZONTAL), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis(AXIS_VERTICAL), 0.0f) << "up and down cancel";
}

// Backspace and Return join the typed text as \b and \n at the place where they were injected. A
// reader must apply them in order: here the b is erased before the next character arrives. Return
// gives \n although its key code is 13.
TEST_F(InputTest, TextOfTheFrameIncludesBackspaceAndReturnInOrder) {
    Input::InjectText("ab");
    Input::InjectKeyDown(KeyCode::Backspace);
    Input::InjectText("中");
    Input::InjectKeyDown(KeyCode::Return);
    Input::BeginFrame();
    EXPECT_EQ(Input::InputString(), "ab\b中\n");
    Input::BeginFrame();
    EXPECT_EQ(Input::InputString(), "");
}

TEST_F(InputTest, FocusLossReleasesEverythingHeld) {
    Input::InjectKeyDown(KeyCode::Left);
    Input::InjectKeyDown(KeyCode::Joystick1Button0);
    Input::InjectTouch(4, TouchPhase::Began, {1, 1});
    Input::BeginFrame();
    // Losing focus releases held keys and pad buttons and cancels touches at the next BeginFrame,
    // since their real release may never arrive.
    Input::InjectFocusLost();
    Input::InjectKeyUp(KeyCode::Left);  // the late release of a key no longer held: no effect
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Left));
    // The release of pad 1 is passed on to the shared button as well.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "the touch drove the mouse";
    EXPECT_FALSE(Input::AnyKey());
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(KeyCodeTest, NumbersNamesAndPads) {
    struct Case {
        KeyCode code;
        int value;
        const char* name;
    };
    // The pad rows show the layout: 20 codes per pad, following the shared block at 330. Pad 5
    // button 0 is 330 + 5 * 20 = 430, and pad 8 button 19 is 330 + 8 * 20 + 19 = 509.
    const Case cases[] = {
        {KeyCode::Left, 276, "Left"},
        {KeyCode::Right, 275, "Right"},
        {KeyCode::Up, 273, "Up"},
        {KeyCode::Down, 274, "Down"},
        {KeyCode::Return, 13, "Return"},
        {KeyCode::Escape, 27, "Escape"},
        {KeyCode::Home, 278, "Home"},
        {KeyCode::Space, 32, "Space"},
        {KeyCode::A, 97, "A"},
        {KeyCode::Alpha7, 55, "Alpha7"},
        {KeyCode::F12, 293, "F12"},
        {KeyCode::Backspace, 8, "Backspace"},
        {KeyCode::Mouse0, 323, "Mouse0"},
        {KeyCode::JoystickButton0, 330, "JoystickButton0"},
        {KeyCode::Joystick1Button0, 350, "Joystick1Button0"},
        {KeyCode::Joystick5Button0, 430, "Joystick5Button0"},
        {KeyCode::LastJoystickButton, 509, "Joystick8Button19"},
    };
    // Checks number, code to name and name to code for each row, so the two lookups must agree
    // with each other.
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.code), c.value) << c.name;
        EXPECT_EQ(KeyCodeName(c.code), c.name);
        EXPECT_EQ(KeyCodeFromName(c.name), c.code);
    }
    EXPECT_EQ(JoystickButtonCode(5, 0), KeyCode::Joystick5Button0);
    // Pads end at 8. By the same arithmetic pad 9 would give 510, one past the last code, so None
    // is returned.
    EXPECT_EQ(JoystickButtonCode(9, 0), KeyCode::None);
    // A number that belongs to no key has an empty name.
    EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(200)), "");
    // Names are case-sensitive, and a failed lookup gives nullopt, which stays distinct from
    // KeyCode::None.
    EXPECT_EQ(KeyCodeFromName("left"), std::nullopt);
}

}  // namespace
}  // namespace engine
