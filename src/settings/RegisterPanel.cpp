/*
 * Runs the login area in one of two ways: the phone form, or the scan panel in remote-control
 * mode. Show() picks the way and keeps the callback. In the form, SendCode() obtains a token that
 * LoginByPhone() sends back with the typed code. Both requests remember _generation, which Hide()
 * and OnDestroy() raise to make older answers stale. Update() drives the countdown and frees the
 * buttons when a request ends unanswered.
 */
#include "src/settings/RegisterPanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/Toast.h"
#include "src/net/Constant.h"
#include "src/net/ServerReply.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/settings/ScanLoginCodePanel.h"

namespace orvella {
namespace {

std::string DescOf(const nlohmann::json& reply) { return ReplyText(reply, "desc").value_or(""); }

// Looks up a component for a cached field. A missing object is logged, a missing component is not;
// both give an empty Ref, so the fields are tested before each use.
template <typename T>
engine::Ref<T> ComponentAt(engine::SceneObject* root, const char* path) {
    engine::SceneObject* o = root != nullptr ? root->Find(path) : nullptr;
    if (o == nullptr) {
        engine::Log::Warn("SETTINGS: RegisterPanel template has no {}", path);
        return {};
    }
    return engine::Ref<T>(o->GetComponent<T>());
}

}  // namespace

// Null until Show() has found "scan". Hide() can therefore run before the first Show(), as it does
// when the settings window opens on the user info.
ScanLoginCodePanel* RegisterPanel::Scan() const {
    return _trScan ? _trScan->GetComponent<ScanLoginCodePanel>() : nullptr;
}

void RegisterPanel::Show(std::function<void(bool)> callback, bool isRemote,
                         const std::string& text) {
    _callback = std::move(callback);
    engine::SceneObject& root = GetSceneObject();
    _trPhone = root.Find("phone");
    _trScan = root.Find("scan");
    root.SetActive(true);
    if (isRemote) {
        if (_trPhone) {
            _trPhone->SetActive(false);
        }
        ScanLoginCodePanel* scan = Scan();
        if (scan == nullptr) {
            engine::Log::Error("SETTINGS: RegisterPanel template has no scan/ScanLoginCodePanel");
            return;
        }
        // By the time this runs the scan panel has stopped polling, filled the user record and
        // shown its toast. The callback is called as a copy, so it may call Show() and replace
        // _callback while it runs.
        engine::Ref<RegisterPanel> self(this);
        scan->Begin(text, [self] {
            if (self) {
                self->Hide();
                if (auto done = self->_callback) {
                    done(true);
                }
            }
        });
        return;
    }
    if (_trScan) {
        _trScan->SetActive(false);
    }
    setUpForm();
    if (_trPhone) {
        _trPhone->SetActive(true);
    }
}

void RegisterPanel::Hide() {
    // Raised so that answers to earlier requests count as stale. _bLoggingIn has to be cleared
    // here because a stale login answer returns without touching it; a stale SMS answer does reset
    // _bSendingCode.
    ++_generation;
    _bLoggingIn = false;
    if (ScanLoginCodePanel* scan = Scan()) {
        scan->Stop();
    }
    GetSceneObject().SetActive(false);
}

void RegisterPanel::OnDestroy() { ++_generation; }

void RegisterPanel::setUpForm() {
    // A second pass would add another listener to each button, and one tap would run its action
    // twice. Without a "phone" object the flag stays false and the next Show() tries again.
    if (_bFormReady || !_trPhone) {
        return;
    }
    _bFormReady = true;
    engine::SceneObject* form = _trPhone.Get();
    _phone = ComponentAt<engine::InputField>(form, "phone");
    _code = ComponentAt<engine::InputField>(form, "msgNum");
    _btSendMsg = ComponentAt<engine::Button>(form, "sendMsg");
    _msgTxt = ComponentAt<engine::Text>(form, "sendMsg/Text");
    _agreement = ComponentAt<engine::Toggle>(form, "agreement/Toggle");
    engine::Ref<RegisterPanel> self(this);
    auto click = [] { AudioManager::Instance().PlayButtonAudio(); };
    auto wire = [&](const char* path, std::function<void()> action) {
        if (engine::SceneObject* o = form->Find(path)) {
            engine::ui::AddButtonListener(*o, std::move(action), click);
        }
    };
    wire("sendMsg", [self] {
        if (self) self->SendCode();
    });
    wire("sure", [self] {
        if (self) self->LoginByPhone();
    });
    wire("agreement/user", [] { engine::Application::OpenURL(Constant::URL_USER_TERMS); });
    wire("agreement/privacy", [] { engine::Application::OpenURL(Constant::URL_PRIVACY_POLICY); });
}

std::string RegisterPanel::inputText(const engine::Ref<engine::InputField>& field) const {
    return field ? field->GetText() : std::string();
}

void RegisterPanel::setSendButton(bool enabled) {
    if (_btSendMsg) {
        _btSendMsg->interactable = enabled;
    }
}

void RegisterPanel::setLabel(const std::string& text, int fontSize) {
    if (_msgTxt) {
        _msgTxt->fontSize = fontSize;
        _msgTxt->SetText(text);
    }
}

// Moves from idle to waiting (_bSendingCode) to counting down (_bUpdateMsgCD); the last two refuse
// a new request. Only "1000" leads on to the countdown, a refusal goes back to idle.
void RegisterPanel::SendCode() {
    if (_bSendingCode || _bUpdateMsgCD) {
        return;  // the button is disabled meanwhile; a key or a stale press changes nothing
    }
    const std::string phone = inputText(_phone);
    if (phone.empty()) {
        Toast::Show(ENTER_PHONE);
        return;
    }
    if (phone.size() != PHONE_LENGTH) {
        Toast::Show(WRONG_PHONE);
        return;
    }
    WebRequest* web = GameManager::Instance().GetWebRequest();
    if (web == nullptr) {
        engine::Log::Error("SETTINGS: no network services for the SMS code");
        return;
    }
    _bSendingCode = true;
    setSendButton(false);
    engine::Ref<RegisterPanel> self(this);
    const unsigned generation = _generation;
    web->HttpRequest({{"type", "1"}, {"phoneNumber", phone}}, Constant::HTTP_SEND_PHONE_MSG,
                     [self, generation](const std::string& code, const nlohmann::json& reply) {
                         RegisterPanel* p = self.Get();
                         // An answer from before the last Hide() brings no token, toast or
                         // countdown, but it still frees the button, so a form shown again can
                         // send.
                         if (p == nullptr || p->_generation != generation) {
                             if (p != nullptr) {
                                 p->_bSendingCode = false;
                                 p->setSendButton(true);
                             }
                             return;
                         }
                         p->_bSendingCode = false;
                         if (code != "1000") {
                             Toast::Show(DescOf(reply));
                             p->setSendButton(true);
                             return;
                         }
                         p->_smsToken = ReplyText(reply, "data").value_or("");
                         p->_timer = 0.0f;
                         p->_bUpdateMsgCD = true;
                         p->setLabel(std::to_string(static_cast<int>(COUNTDOWN_SECONDS)) + " 秒",
                                     COUNTDOWN_FONT_SIZE);
                     });
}

void RegisterPanel::Update() {
    // A request that ends without an answer (no network, a cancelled retry dialog) never calls
    // back: once nothing is on its way any more, the buttons work again.
    if (_bSendingCode || _bLoggingIn) {
        // The count is not tied to one request: above zero both flags stay as they are, at zero
        // neither can still expect an answer.
        WebRequest* web = GameManager::Instance().GetWebRequest();
        if (web == nullptr || web->PendingRequests() == 0) {
            _bLoggingIn = false;
            if (_bSendingCode) {
                _bSendingCode = false;
                setSendButton(!_bUpdateMsgCD);
            }
        }
    }
    if (!_bUpdateMsgCD) {
        return;
    }
    _timer += GetTime().DeltaTime();
    // The cast drops the fraction: at 0.4 s the label reads 59, at 58.5 s it reads 1, and during
    // the last second 0. From 60 s on the button offers a new code.
    if (_timer < COUNTDOWN_SECONDS) {
        setLabel(std::to_string(static_cast<int>(COUNTDOWN_SECONDS - _timer)) + " 秒",
                 COUNTDOWN_FONT_SIZE);
        return;
    }
    setLabel(RESEND, LABEL_FONT_SIZE);
    _timer = 0.0f;
    _bUpdateMsgCD = false;
    setSendButton(true);
}

// The first failed check ends the try with its own toast. No flag is set and nothing is sent until
// the number, the code, the tick box and the services have passed.
void RegisterPanel::LoginByPhone() {
    if (_bLoggingIn) {
        return;
    }
    const std::string phone = inputText(_phone);
    const std::string code = inputText(_code);
    if (phone.empty()) {
        Toast::Show(ENTER_PHONE);
        return;
    }
    if (phone.size() != PHONE_LENGTH) {
        Toast::Show(WRONG_PHONE);
        return;
    }
    if (code.empty()) {
        Toast::Show(ENTER_CODE);
        return;
    }
    if (code.size() != CODE_LENGTH) {
        Toast::Show(WRONG_CODE);
        return;
    }
    // A missing toggle counts as not agreed.
    if (!_agreement || !_agreement->IsOn()) {
        Toast::Show(AGREE_FIRST);
        return;
    }
    WebRequest* web = GameManager::Instance().GetWebRequest();
    UserInfoManager* user = UserInfoManager::Instance();
    if (web == nullptr || user == nullptr) {
        engine::Log::Error("SETTINGS: no network services for the phone login");
        return;
    }
    _bLoggingIn = true;
    engine::Ref<RegisterPanel> self(this);
    const unsigned generation = _generation;
    web->HttpRequest({{"phoneNumber", phone},
                      {"code", code},
                      {"deviceId", MyUtils::GetDeviceId()},
                      {"deviceModel", MyUtils::GetDeviceModel()},
                      {"sig", user->GetSigName()},
                      {"smsToken", _smsToken},
                      {"version", engine::Application::VersionText()}},
                     Constant::HTTP_LOGIN_PHONE,
                     [self, generation](const std::string& replyCode, const nlohmann::json& reply) {
                         RegisterPanel* p = self.Get();
                         // After Hide() the flag may already belong to a newer login, so a stale
                         // answer must leave it alone.
                         if (p == nullptr || p->_generation != generation) {
                             return;
                         }
                         p->_bLoggingIn = false;
                         if (replyCode != "1000") {
                             Toast::Show(DescOf(reply));
                             if (auto done = p->_callback) {
                                 done(false);
                             }
                             return;
                         }
                         // A success without "data" still counts as a login; the user record is
                         // then filled from an empty object.
                         const nlohmann::json* data = ReplyValue(reply, "data");
                         p->onLoggedIn(data != nullptr ? *data : nlohmann::json::object());
                     });
}

void RegisterPanel::onLoggedIn(const nlohmann::json& data) {
    if (UserInfoManager* user = UserInfoManager::Instance()) {
        user->InitUserInfo(data);
    }
    // The callback runs after the record is filled and the area hidden: the settings window reads
    // that record at once to build its info page.
    std::function<void(bool)> done = _callback;
    Hide();
    if (done) {
        done(true);
    }
    Toast::Show(LOGGED_IN);
}

}  // namespace orvella
