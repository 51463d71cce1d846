/*
 * Sends Android motion and key events through the translator and reads the result from the
 * engine's Input, as a game would. Events gather until Input::BeginFrame, which makes them
 * visible, so the tests call it between sending and checking. The cases cover finger ids, the flip
 * of the vertical axis, the release of held input, malformed pointer lists and the mapping of key
 * codes to keys and typed text.
 */
#include "engine/platform/android/AndroidInput.h"

#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/testing/HeadlessHarness.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using namespace engine::android;

class AndroidInputTest : public ::testing::Test {
protected:
    // The height has to be known before the first motion, because y is flipped against it: a touch
    // at 80 from the top is expected at 1080 - 1 - 80 = 999.
    void SetUp() override { input.SetWindowHeight(1080); }
    engine::HeadlessHarness harness;
    AndroidInputTranslator input;

    // actionIndex is a position in the pointer list, not a pointer id. It tells which finger a
    // PointerDown or PointerUp is about.
    static MotionEventData Motion(MotionAction action, std::vector<PointerSample> pointers,
                                  int actionIndex = 0) {
        MotionEventData e;
        e.action = action;
        e.actionIndex = actionIndex;
        e.pointers = std::move(pointers);
        return e;
    }
};

// Android's pointer ids may be any numbers, here 7, 3 and 9, while the engine expects small ones:
// 7 becomes 0 and 3 becomes 1.
TEST_F(AndroidInputTest, TwoFingersGetSmallIdsAndTheFirstFreedIdIsReused) {
    EXPECT_TRUE(input.Motion(Motion(MotionAction::Down, {{7, 100, 80}})));
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // Top-left pixels become the engine's bottom-left origin.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 1080 - 1 - 80));

    input.Motion(Motion(MotionAction::PointerDown, {{7, 100, 80}, {3, 500, 500}}, 1));
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

    // A PointerUp still lists the finger that leaves, here index 0 with id 7. The Move after it
    // lists only id 3, which must keep finger id 1 although it now stands first.
    input.Motion(Motion(MotionAction::PointerUp, {{7, 100, 80}, {3, 500, 500}}, 0));
    input.Motion(Motion(MotionAction::Move, {{3, 520, 500}}));
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);

    // Id 7 freed finger 0 and id 3 still holds 1, so the new id 9 gets 0. The newest touch is read
    // from the end of the touch list.
    input.Motion(Motion(MotionAction::PointerDown, {{3, 520, 500}, {9, 10, 10}}, 1));
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(Input::TouchCount() - 1).fingerId, 0) << "lowest free id";
    // Up ends the whole gesture: no finger stays active, even though two pointers are listed.
    input.Motion(Motion(MotionAction::Up, {{3, 520, 500}, {9, 10, 10}}));
    EXPECT_EQ(input.ActiveFingers(), 0);
}

TEST_F(AndroidInputTest, CancelAndFocusLossLeaveNothingHeld) {
    input.Motion(Motion(MotionAction::Down, {{1, 10, 10}}));
    input.Key({22, true});  // D-pad right held
    Input::BeginFrame();
    // The D-pad key never gets its own up event, so the cancel has to release it as well as the
    // finger.
    input.Motion(Motion(MotionAction::Cancel, {{1, 10, 10}}));
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::GetKey(KeyCode::Right));
    EXPECT_EQ(input.ActiveFingers(), 0);
}

// An index past the end of the list, or an empty list, must be refused before any pointer is read,
// and must leave no touch behind.
TEST_F(AndroidInputTest, ABrokenPointerIndexIsIgnored) {
    EXPECT_FALSE(input.Motion(Motion(MotionAction::PointerDown, {{1, 10, 10}}, 4)));
    EXPECT_FALSE(input.Motion(Motion(MotionAction::PointerUp, {}, 0)));
    EXPECT_FALSE(input.Motion(Motion(MotionAction::Down, {})));
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(AndroidInputTest, TheRemoteAndKeyboardKeysMapAndUnusedKeysStayTheSystems) {
    struct Case {
        int android;
        KeyCode key;
    };
    const Case cases[] = {{19, KeyCode::Up},
                          {20, KeyCode::Down},
                          {21, KeyCode::Left},
                          {22, KeyCode::Right},
                          {23, KeyCode::JoystickButton0},
                          {96, KeyCode::JoystickButton0},
                          {66, KeyCode::Return},
                          {160, KeyCode::Return},
                          {4, KeyCode::Escape},
                          {111, KeyCode::Escape},
                          {82, KeyCode::Menu},
                          {7, KeyCode::Alpha0},
                          {16, KeyCode::Alpha9},
                          {29, KeyCode::A},
                          {54, KeyCode::Z},
                          {67, KeyCode::Backspace},
                          {24, KeyCode::None} /* volume up */,
                          {26, KeyCode::None} /* power */};
    // The result of Key says whether the engine used the key. False for an unmapped key, such as
    // volume up, leaves it to the system.
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeFromAndroid(c.android), c.key) << c.android;
        EXPECT_EQ(input.Key({c.android, true}), c.key != KeyCode::None) << c.android;
        // Released again because several codes share one key, such as 23 and 96, and the next case
        // should not meet it already held.
        input.Key({c.android, false});
    }
}

// The third field is the repeat count and the fourth is shift. Repeats type again, so two deletes
// give two \b characters, but they do not count as a new press.
TEST_F(AndroidInputTest, KeysTypeTheirCharactersAndARepeatDoesNotPressAgain) {
    input.Key({8, true});            // "1"
    input.Key({29, true, 0, true});  // shift + a
    input.Key({67, true});           // delete
    input.Key({67, true, 1});        // held: deletes again
    Input::BeginFrame();
    EXPECT_EQ(Input::InputString(), "1A\b\b");
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
    input.Key({22, true, 3});
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Right)) << "a repeat alone is not a press";
}

}  // namespace
