// ParentsPanel: the parents' gate. An adult presses, on a grid of nine buttons, the three digits
// asked for as Chinese capital numerals; after the third correct press the window closes and the
// guarded action runs. A wrong press shows a toast and asks a new question. With a rest tip
// (SetRestTip) the window has no back button: the only way out is the answer. In remote-control
// mode the focus goes to the first digit a moment after the window opens.
//
// Template: "window/input" (nine buttons; child i stands for the digit i + 1),
// "window/show/Text" (the question), "window/Text" (the rest tip), "back".
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/Window.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace orvella {

class ParentsPanel : public Window {
    ORVELLA_COMPONENT(ParentsPanel)

public:
    static constexpr const char* OPEN_SOUND = "sounds/other/parents";
    static constexpr const char* WRONG_TOAST = "输入有误，请重新输入！";
    static constexpr const char* WAIT_TIMER = "wait";
    static constexpr float WAIT_SECONDS = 0.5f;
    static constexpr const char* RIGHT_COLOR = "<color=#DB0505>";
    static constexpr const char* FOCUS_TIMER = "parentsFocus";
    static constexpr float FOCUS_DELAY = 0.1f;

    void Init() override;
    void SetParentsCallback(std::function<void()> callback) { _callback = std::move(callback); }
    void SetRestTip(const std::string& text);

    // A press of the grid button at child index `index` (0 to 8).
    void Press(int index);

    // The asked indices (tests, diagnostics).
    const std::vector<int>& AskedIndices() const { return _indexList; }
    // The numerals of the digits 1 to 9.
    static const std::array<std::string, 9>& Numerals();

private:
    void makeQuestion();
    void showQuestion(std::size_t correct);

    engine::Ref<engine::SceneObject> _trGrid;
    engine::Ref<engine::Text> _teShow;
    std::function<void()> _callback;
    std::vector<int> _indexList;
    std::vector<int> _inputList;
    std::mt19937 _random{std::random_device{}()};
    bool _bWired = false;
    bool _bAnswered = false;
};

}  // namespace orvella
