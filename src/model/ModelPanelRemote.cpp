// ModelPanel under the remote control: the first focus, the column's up/down navigation, the
// turning keys and the keys that drive the open function.

#include "src/model/ModelPanel.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/RemoteController.h"
#include "src/app/WindowManager.h"
#include "src/model/CameraController.h"
#include "src/model/ModelPanelSupport.h"
#include "src/net/UserInfoManager.h"

namespace orvella {

using namespace model_panel;

void ModelPanel::focusFirstButton() {
    engine::SceneObject* buttons = _trButtons.Get();
    if (buttons == nullptr || buttons->ChildCount() == 0 ||
        !GameManager::Instance().RemoteControl) {
        return;
    }
    engine::SceneObject* first = buttons->Child(0);
    for (engine::SceneObject* c : buttons->Children()) {
        if (c->ActiveSelf()) {
            first = c;
            break;
        }
    }
    _bFocusCallbackSeen = false;
    engine::Ref<ModelPanel> self(this);
    RemoteController::Instance().ChangeSelectedTarget(first, true, [self](engine::SceneObject* go) {
        ModelPanel* p = self.Get();
        if (p == nullptr || go == nullptr) return;
        if (!p->_bFocusCallbackSeen) {
            p->_bFocusCallbackSeen = true;  // the initial focus is not spoken
            return;
        }
        if (!p->_isPlayIntro) AudioManager::Instance().PlaySound("sounds/game/" + go->Name());
    });
}

void ModelPanel::ShowTip(bool show) {
    if (!GameManager::Instance().RemoteControl) return;
    if (!_trTipPanel) _trTipPanel = find("BottomPanel/tipPanel");
    setActive(_trTipPanel.Get(), show);
}

// Under the remote, left and right belong to the screen (turning the model, paging the
// knowledge points, choosing food). The column's buttons answer only up and down, so those keys
// do not carry the focus off the column onto the next-model button, where the OK meant for the
// open function would move on to the next model. Down from the last shown button and up from the
// next-model button link the two explicitly: with a full column the next-model button sits
// beside the last button rather than below it, where a search by direction finds nothing.
void ModelPanel::keepFocusInColumn() {
    engine::SceneObject* buttons = _trButtons.Get();
    if (buttons == nullptr) return;
    engine::Selectable* above = nullptr;
    engine::Selectable* last = nullptr;
    for (engine::SceneObject* c : buttons->Children()) {
        if (auto* s = c->GetComponent<engine::Selectable>()) {
            s->navigation.mode = engine::Selectable::Navigation::Mode::Vertical;
            if (c->ActiveSelf()) {
                above = last;
                last = s;
            }
        }
    }
    engine::SceneObject* nextObject = find("CenterPanel/nextAnim");
    auto* next = nextObject != nullptr && nextObject->ActiveSelf()
                     ? nextObject->GetComponent<engine::Selectable>()
                     : nullptr;
    if (last == nullptr || next == nullptr) return;
    using Mode = engine::Selectable::Navigation::Mode;
    last->navigation = {Mode::Explicit, above, next, {}, {}};
    next->navigation = {Mode::Explicit, last, {}, {}, {}};
}

engine::Coroutine ModelPanel::setRemoteControl() {
    if (engine::SceneObject* namePanel = find("NamePanel")) {
        if (auto* rt = engine::AsRectTransform(namePanel->GetTransform()))
            rt->SetAnchoredPosition({30, -130});
    }
    co_await engine::Seconds(0.5f);
    engine::Ref<ModelPanel> self(this);
    RemoteController& remote = RemoteController::Instance();
    remote.AddRotateListener([self](int code) {
        if (ModelPanel* p = self.Get()) p->addRotateListener(code);
    });
    remote.AddKeyDownListener([self](int code) {
        if (ModelPanel* p = self.Get()) p->addRemoteListener(code);
    });
}

void ModelPanel::addRotateListener(int code) {
    if (IsInFunctions() && !_bIsPlayStory) return;
    NoOperaTimer = activityValue();
    CameraController* cc = _cameraController.Get();
    if (cc == nullptr) return;
    if (code == RemoteController::KEY_LEFT) cc->RotateAround(WORLD_UP, -REMOTE_TURN_DEGREES);
    if (code == RemoteController::KEY_RIGHT) cc->RotateAround(WORLD_UP, REMOTE_TURN_DEGREES);
}

void ModelPanel::addRemoteListener(int code) {
    NoOperaTimer = activityValue();
    switch (code) {
        case RemoteController::KEY_OK:
            if (_bIsFcFood) callPanel(_modelFoodPanel.Get(), "ChooseFood");
            if (_bIsKnowPoint) callPanel(_knowPointPanel.Get(), "PlaySounds");
            break;
        case RemoteController::KEY_BACK: {
            if (IsInFunctions()) {
                CloseAllFunctions();
                break;
            }
            UserInfoManager* user = UserInfoManager::Instance();
            if (user != nullptr && user->DirectlyOpen &&
                GameManager::Instance().DirectlyName == "ModelPanel") {
                WindowManager::Instance().ShowConfirm("小朋友确定要退出吗？", [](bool ok) {
                    if (ok) GameManager::QuitApp();
                });
            } else {
                Back();
            }
            break;
        }
        case RemoteController::KEY_UP:
        case RemoteController::KEY_DOWN:
            if (IsInFunctions()) CloseAllFunctions();
            break;
        case RemoteController::KEY_RIGHT:
        case RemoteController::KEY_LEFT: {
            const std::string isLeft = code == RemoteController::KEY_LEFT ? "true" : "false";
            if (_bIsFcFood) callPanel(_modelFoodPanel.Get(), "SetChooseTarget", isLeft);
            if (_bIsKnowPoint) callPanel(_knowPointPanel.Get(), "SetChooseTarget", isLeft);
            break;
        }
        default:
            break;
    }
}

}  // namespace orvella
