// RegisterPanel: the settings window's login area for a user with no bound phone number. On a
// touch device a phone form: the number, "sendMsg" asks the server for an SMS code (the button
// then counts down 60 s before it offers "重新发送"), the code, the agreement tick box and "sure"
// logs in (registering the number on first use). In remote-control mode the scan area instead
// (ScanLoginCodePanel on "scan"): a QR code the parent scans with a phone. Either way a login
// fills the user record (UserInfoManager::InitUserInfo), hides the area and reports true.
//
// Every check refuses before anything is sent, with the toast that names what is wrong; a
// server refusal shows the server's desc. Replies that arrive after the area was hidden or its
// window closed are dropped.
//
// Template (inside the settings window's "window/account/register"): "phone" with the inputs
// "phone" and "msgNum", "sendMsg" (label "sendMsg/Text"), "agreement/Toggle", "agreement/user",
// "agreement/privacy", "sure"; "scan" with "Text" and "RawImage".
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class InputField;
class SceneObject;
class Text;
class Toggle;
}  // namespace engine

namespace orvella {

class ScanLoginCodePanel;

class RegisterPanel : public engine::Component {
    ORVELLA_COMPONENT(RegisterPanel)

public:
    static constexpr const char* ENTER_PHONE = "请输入手机号码！";
    static constexpr const char* WRONG_PHONE = "请输入正确的手机号码！";
    static constexpr const char* ENTER_CODE = "请输入验证码！";
    static constexpr const char* WRONG_CODE = "请输入正确的验证码！";
    static constexpr const char* AGREE_FIRST = "请阅读并同意用户协议及隐私协议！";
    static constexpr const char* LOGGED_IN = "登陆成功！";
    static constexpr const char* RESEND = "重新发送";
    static constexpr float COUNTDOWN_SECONDS = 60.0f;
    static constexpr int COUNTDOWN_FONT_SIZE = 25;
    static constexpr int LABEL_FONT_SIZE = 20;
    static constexpr std::size_t PHONE_LENGTH = 11;
    static constexpr std::size_t CODE_LENGTH = 4;

    // Stores the callback and shows the area: the scan login (with `text` as its prompt) when
    // isRemote, else the phone form.
    void Show(std::function<void(bool)> callback, bool isRemote, const std::string& text);
    // Hides the area; any countdown keeps its state, the scan polling stops.
    void Hide();

    void SendCode();
    void LoginByPhone();

    // ---- Queries (tests, diagnostics) ----
    bool IsCountingDown() const { return _bUpdateMsgCD; }
    bool IsSending() const { return _bSendingCode; }
    bool IsLoggingIn() const { return _bLoggingIn; }
    ScanLoginCodePanel* Scan() const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void setUpForm();
    void onLoggedIn(const nlohmann::json& data);
    void setSendButton(bool enabled);
    void setLabel(const std::string& text, int fontSize);
    std::string inputText(const engine::Ref<engine::InputField>& field) const;

    std::function<void(bool)> _callback;
    engine::Ref<engine::SceneObject> _trPhone;
    engine::Ref<engine::SceneObject> _trScan;
    engine::Ref<engine::Button> _btSendMsg;
    engine::Ref<engine::Text> _msgTxt;
    engine::Ref<engine::InputField> _phone;
    engine::Ref<engine::InputField> _code;
    engine::Ref<engine::Toggle> _agreement;
    std::string _smsToken;
    float _timer = 0.0f;
    bool _bUpdateMsgCD = false;
    bool _bFormReady = false;
    bool _bSendingCode = false;
    bool _bLoggingIn = false;
    // Bumped when the area hides or goes away: replies of older requests are dropped.
    unsigned _generation = 0;
};

}  // namespace orvella
