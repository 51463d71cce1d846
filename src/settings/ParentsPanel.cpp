/*
 * Asks for three different digits and matches the presses against them in order. Init finds the
 * grid and the label, wires the buttons and draws a question; Press then recolours the question or
 * replaces it. _indexList holds the question and _inputList the presses so far, and makeQuestion
 * empties both. After the last right press a timer closes the window and then runs the callback.
 */
#include "src/settings/ParentsPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"

namespace orvella {

const std::array<std::string, 9>& ParentsPanel::Numerals() {
    static const std::array<std::string, 9> list = {"壹", "贰", "叁", "肆", "伍",
                                                    "陆", "柒", "捌", "玖"};
    return list;
}

void ParentsPanel::Init() {
    Window::Init();
    engine::SceneObject& root = GetSceneObject();
    _trGrid = root.Find("window/input");
    if (engine::SceneObject* show = root.Find("window/show/Text")) {
        _teShow = show->GetComponent<engine::Text>();
    }
    // Listeners are added once; a second set after another Init would count one click as two
    // presses.
    if (!_bWired && _trGrid) {
        _bWired = true;
        const auto children = _trGrid->Children();
        for (std::size_t i = 0; i < children.size() && i < Numerals().size(); ++i) {
            engine::Ref<ParentsPanel> self(this);
            const int index = static_cast<int>(i);
            engine::ui::AddButtonListener(*children[i], [self, index] {
                if (ParentsPanel* p = self.Get()) {
                    p->Press(index);
                }
            });
        }
    }
    if (!_trGrid) {
        engine::Log::Error("SETTINGS: ParentsPanel template has no window/input");
    }
    AudioManager::Instance().PlaySound(OPEN_SOUND);
    makeQuestion();
    // On a TV the focus goes to the first digit once the window is laid out.
    if (GameManager::Instance().RemoteControl && _trGrid && !_trGrid->Children().empty()) {
        engine::Ref<engine::SceneObject> first(_trGrid->Children().front());
        Timing::Instance().AddTimingEvent(
            FOCUS_TIMER, FOCUS_DELAY,
            [first] {
                // The button may be gone by the time the delay has passed.
                if (first) {
                    RemoteController::Instance().ChangeSelectedTarget(first.Get(), true, nullptr);
                }
            },
            std::string(kTypeName));
    }
}

void ParentsPanel::makeQuestion() {
    _indexList.clear();
    _inputList.clear();
    // Indices run from 0 to 8, and a repeated one is drawn again, which leaves 9 × 8 × 7 = 504
    // possible questions.
    std::uniform_int_distribution<int> digit(0, 8);
    while (_indexList.size() < 3) {
        const int i = digit(_random);
        if (std::find(_indexList.begin(), _indexList.end(), i) == _indexList.end()) {
            _indexList.push_back(i);
        }
    }
    showQuestion(0);
}

void ParentsPanel::showQuestion(std::size_t correct) {
    if (!_teShow) {
        return;
    }
    const auto& n = Numerals();
    std::string text;
    // With indices 0, 4 and 8 and correct = 2, the colour opens before 壹, closes after 伍 and
    // leaves 玖 plain. With correct = 0 no colour is written.
    for (std::size_t k = 0; k < _indexList.size(); ++k) {
        if (k == 0 && correct > 0) {
            text += RIGHT_COLOR;
        }
        text += n[static_cast<std::size_t>(_indexList[k])];
        if (k + 1 == correct) {
            text += "</color>";
        }
        if (k + 1 < _indexList.size()) {
            text += " ";
        }
    }
    _teShow->SetText(text);
}

void ParentsPanel::Press(int index) {
    if (_bAnswered || IsClosed() || index < 0 || index > 8) {
        return;
    }
    _inputList.push_back(index);
    for (std::size_t k = 0; k < _inputList.size(); ++k) {
        if (k >= _indexList.size() || _inputList[k] != _indexList[k]) {
            Toast::Show(WRONG_TOAST);
            // This empties both lists the loop is walking, so the method must return right after
            // it.
            makeQuestion();
            return;
        }
    }
    showQuestion(_inputList.size());
    if (_inputList.size() < _indexList.size()) {
        return;
    }
    // Further presses in the half second before closing are ignored.
    _bAnswered = true;
    engine::Ref<ParentsPanel> self(this);
    Timing::Instance().AddTimingEvent(
        WAIT_TIMER, WAIT_SECONDS,
        [self] {
            ParentsPanel* p = self.Get();
            if (p == nullptr) {
                return;
            }
            // Moved into a local so that the call below does not depend on the panel outliving
            // Back(); the guarded action then runs after the close.
            std::function<void()> callback = std::move(p->_callback);
            p->Back();
            if (callback) {
                callback();
            }
        },
        std::string(kTypeName));
}

void ParentsPanel::SetRestTip(const std::string& text) {
    engine::SceneObject& root = GetSceneObject();
    if (engine::SceneObject* tip = root.Find("window/Text")) {
        if (auto* t = tip->GetComponent<engine::Text>()) {
            t->SetText(text);
        }
    }
    // Hidden whether or not the template has a tip text.
    if (engine::SceneObject* back = FindBack(root)) {
        back->SetActive(false);
    }
}

}  // namespace orvella
