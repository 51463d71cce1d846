/*
 * Runs the settings window: an account tab with three areas (login, user info, editor), of which
 * showOnly() shows one, and an about tab. Init() finds and wires the areas, then starts with the
 * login area for a user without a phone number, else with the info. After a login or a save the
 * info page is filled again from UserInfoManager's record. Server calls answer later, so their
 * callbacks test the Ref and IsClosed(), and Update() ends waits whose answer never comes. A
 * logout needs the hook from SetSignIn().
 */
#include "src/settings/SettingPanel.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiUtils.h"
#include "src/account/NicknameRule.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/net/Constant.h"
#include "src/net/ServerReply.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/platform/AnalysisManager.h"
#include "src/settings/RegisterPanel.h"
#include "src/settings/StoragePanel.h"

namespace orvella {
namespace {

// One hook shared by all settings windows and built at the first call, so it can be set before a
// window exists. It is empty until SetSignIn() runs, hence the test before its use.
SettingPanel::SignIn& SignInHook() {
    static SettingPanel::SignIn hook;
    return hook;
}
SettingPanel::ShareApp& ShareHook() {
    static SettingPanel::ShareApp hook;
    return hook;
}

// Null is allowed here and in the text helpers below, so the result of a failed lookup can be
// passed straight in.
void SetActive(engine::SceneObject* o, bool active) {
    if (o != nullptr) {
        o->SetActive(active);
    }
}
void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    SetActive(o.Get(), active);
}

void SetText(engine::SceneObject* root, const char* path, const std::string& text) {
    engine::SceneObject* o = root != nullptr ? root->Find(path) : nullptr;
    auto* t = o != nullptr ? o->GetComponent<engine::Text>() : nullptr;
    if (t != nullptr) {
        t->SetText(text);
    }
}

std::string TextOf(engine::SceneObject* root, const char* path) {
    engine::SceneObject* o = root != nullptr ? root->Find(path) : nullptr;
    auto* t = o != nullptr ? o->GetComponent<engine::Text>() : nullptr;
    return t != nullptr ? t->GetText() : std::string();
}

engine::Toggle* ToggleAt(engine::SceneObject* root, const char* path) {
    engine::SceneObject* o = root != nullptr ? root->Find(path) : nullptr;
    return o != nullptr ? o->GetComponent<engine::Toggle>() : nullptr;
}

bool HidesShare(SignalType signal) {
    return signal == SignalType::rivereva || signal == SignalType::rivizir ||
           signal == SignalType::darodidud || signal == SignalType::rezerar;
}

void Click() { AudioManager::Instance().PlayButtonAudio(); }

}  // namespace

void SettingPanel::SetSignIn(SignIn signIn) { SignInHook() = std::move(signIn); }
void SettingPanel::SetShareApp(ShareApp share) { ShareHook() = std::move(share); }

// The areas are looked up first because the listeners and the later methods work on these Refs.
// The lookups run at each call, but the wiring only once: a second round would make one press run
// its action twice.
void SettingPanel::Init() {
    Window::Init();
    engine::SceneObject& root = GetSceneObject();
    _trButtons = root.Find("window/topButtons");
    _trAccount = root.Find("window/account");
    _trAbout = root.Find("window/about");
    _trRightPrivacy = root.Find("window/rightTip/privacy");
    if (_trAccount) {
        _trInfo = _trAccount->Find("info");
        _trEdit = _trAccount->Find("edit");
    }
    if (!_trButtons || !_trAccount || !_trAbout || !_trInfo || !_trEdit) {
        engine::Log::Error("SETTINGS: SettingPanel template lacks one of its areas");
    }
    GameManager& game = GameManager::Instance();
    engine::SceneObject* share = root.Find("window/about/share");
    engine::Ref<SettingPanel> self(this);
    if (!_bWired) {
        _bWired = true;
        auto wire = [&](engine::SceneObject* o, std::function<void()> action) {
            if (o != nullptr) {
                engine::ui::AddButtonListener(*o, std::move(action), Click);
            }
        };
        engine::SceneObject* buttons = _trButtons.Get();
        wire(buttons ? buttons->Find("account/unSelect") : nullptr, [self] {
            if (self) self->showAccountOrAbout(true);
        });
        wire(buttons ? buttons->Find("aboutUs/unSelect") : nullptr, [self] {
            if (self) self->showAccountOrAbout(false);
        });
        wire(share, [] {
            // The address is read at the press, so one that arrives after the window opened is
            // still used. The injected share function comes first, the system browser is the
            // fallback.
            UserInfoManager* user = UserInfoManager::Instance();
            const std::string url = user != nullptr ? user->AppShareUrl : std::string();
            if (url.empty()) {
                Toast::Show(NO_SHARE_PAGE);
            } else if (ShareHook()) {
                ShareHook()(url);
            } else {
                engine::Application::OpenURL(url);
            }
        });
        // The parents' storage page, behind the parents' gate.
        wire(root.Find("window/about/storage"), [] { OpenStoragePage(); });
        wire(_trInfo ? _trInfo->Find("edit") : nullptr, [self] {
            if (self) {
                self->showOnly("edit");
                self->initEditUI();
            }
        });
        wire(_trInfo ? _trInfo->Find("quit") : nullptr, [self] {
            if (self) self->logout();
        });
    }
    if (!game.RemoteControl) {
        // A touched button would keep its focus look: on a touch device nothing is focused.
        for (engine::Button* button : root.GetComponentsInChildren<engine::Button>(true)) {
            MyUtils::RemoveButtonHighPress(button->GetSceneObject());
        }
    }
    // The user system off on a touch device: only the about page.
    if (!game.UserSystem && !game.RemoteControl) {
        SetActive(_trButtons, false);
        SetActive(_trAccount, false);
        SetActive(_trAbout, true);
        SetActive(share, false);
        showPrivacy(true);
        // This return skips the login area and the user info, so the opening has to be recorded
        // here as well as at the end.
        AnalysisManager::Instance().RecordEvent(AnalyticsEventID::OPEN_SETTING_PANEL, "");
        return;
    }
    if (HidesShare(game.Signal) || game.RemoteControl) {
        SetActive(share, false);
    }
    UserInfoManager* user = UserInfoManager::Instance();
    // Without a user manager the login area is shown too. This step picks the area inside the
    // account tab; showAccountOrAbout() below shows the tab itself.
    if (user == nullptr || user->GetUserInfo().PhoneNum.empty()) {
        showRegister();
    } else {
        initUserInfoUI();
        showOnly("info");
    }
    showAccountOrAbout(true);
    if (game.RemoteControl) {
        // A TV shows only the avatar and the phone number: the editor needs a keyboard.
        for (const char* path : {"name", "sex", "age", "line", "edit"}) {
            // The parts are hidden one by one because showOnly() switches whole areas: they stay
            // hidden when a later login brings the info page up.
            SetActive(_trInfo ? _trInfo->Find(path) : nullptr, false);
        }
        // What is left, the avatar with the number and "quit", stands in the middle.
        for (const char* path : {"img", "quit"}) {
            engine::SceneObject* o = _trInfo ? _trInfo->Find(path) : nullptr;
            if (auto* rect = o != nullptr ? engine::AsRectTransform(o->GetTransform()) : nullptr) {
                rect->SetAnchoredPosition({0.0f, rect->AnchoredPosition().y});
            }
        }
        // On a TV, moving the focus to a tab button is enough to switch the page, through
        // onTabFocus().
        if (engine::SceneObject* first = root.Find("window/topButtons/account/unSelect")) {
            RemoteController::Instance().ChangeSelectedTarget(first, true,
                                                              [self](engine::SceneObject* focused) {
                                                                  if (self)
                                                                      self->onTabFocus(focused);
                                                              });
        }
    }
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::OPEN_SETTING_PANEL, "");
}

// The tab is known by the parent's name: focus on "window/topButtons/aboutUs/unSelect" gives
// "aboutUs" and opens the about page. Focus under another parent changes nothing.
void SettingPanel::onTabFocus(engine::SceneObject* focused) {
    engine::SceneObject* parent = focused != nullptr ? focused->Parent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    if (parent->Name() == "account") {
        showAccountOrAbout(true);
    } else if (parent->Name() == "aboutUs") {
        showAccountOrAbout(false);
    }
}

// Opens the login area and waits for its report. A refused login (false) is ignored, as the form
// has shown the reason and stays open. On true the record is already filled, so the info page can
// be built from it.
void SettingPanel::showRegister() {
    showOnly("register");
    if (!Register) {
        engine::Log::Error("SETTINGS: SettingPanel has no Register component");
        return;
    }
    engine::Ref<SettingPanel> self(this);
    Register->Show(
        [self](bool ok) {
            if (!ok || !self || self->IsClosed()) {
                return;
            }
            self->initUserInfoUI();
            self->showOnly("info");
            if (self->RefreshCallback) {
                self->RefreshCallback();
            }
        },
        GameManager::Instance().RemoteControl, SCAN_PROMPT);
}

// Shows one of "register", "info" and "edit" and hides the other two. After a login
// Register->Hide() runs a second time from here, which does no harm: it raises the counter again
// and repeats the same resets.
void SettingPanel::showOnly(const char* area) {
    const std::string name = area;
    if (Register) {
        // Hiding the login area also stops its scan polling and drops its replies.
        if (name != "register") {
            Register->Hide();
        }
    }
    if (_trAccount) {
        SetActive(_trAccount->Find("register"), name == "register");
    }
    SetActive(_trInfo, name == "info");
    SetActive(_trEdit, name == "edit");
}

// Swaps the two pages and their "select" marks. The areas inside the account page keep their
// state, so a half-filled editor is still there after a look at the about page.
void SettingPanel::showAccountOrAbout(bool account) {
    SetActive(_trAccount, account);
    SetActive(_trAbout, !account);
    if (_trButtons) {
        SetActive(_trButtons->Find("account/select"), account);
        SetActive(_trButtons->Find("aboutUs/select"), !account);
    }
    if (!GameManager::Instance().RemoteControl) {
        showPrivacy(!account);
    }
}

void SettingPanel::showPrivacy(bool show) {
    if (!_trRightPrivacy) {
        return;
    }
    // This method runs at each tab change on a touch device, so without its own flag each change
    // would add one more listener.
    if (!_bPrivacyWired) {
        _bPrivacyWired = true;
        engine::ui::AddButtonListener(
            *_trRightPrivacy, [] { engine::Application::OpenURL(Constant::URL_PRIVACY_POLICY); },
            Click);
    }
    if (engine::SceneObject* tip = _trRightPrivacy->Parent()) {
        if (auto* rect = engine::AsRectTransform(tip->GetTransform())) {
            // The tip makes room for the link: x is -80 with it and 0 without, while y stays 26.
            rect->SetAnchoredPosition(show ? glm::vec2(-80, 26) : glm::vec2(0, 26));
        }
    }
    SetActive(_trRightPrivacy, show);
}

void SettingPanel::setFace(const char* imagePath, const std::string& number) {
    engine::SceneObject* o = GetSceneObject().Find(imagePath);
    auto* image = o != nullptr ? o->GetComponent<engine::Image>() : nullptr;
    if (image != nullptr) {
        image->SetSprite(engine::Resources::Load<engine::Sprite>(FACE_PATH + number));
    }
}

// Fills the info page from the record. Empty fields get a default: face "1", and "未设置" for the
// name and the age. Sex 0 reads 小公主, any other value 小王子.
void SettingPanel::initUserInfoUI() {
    UserInfoManager* manager = UserInfoManager::Instance();
    if (manager == nullptr || !_trInfo) {
        return;
    }
    const UserInfo& user = manager->GetUserInfo();
    _faceImgType = user.ImgType.empty() ? "1" : user.ImgType;
    setFace("window/account/info/img", _faceImgType);
    engine::SceneObject* info = _trInfo.Get();
    SetText(info, "img/phone", user.PhoneNum);
    SetText(info, "name",
            "昵称：" + (user.UserName.empty() ? std::string("未设置") : user.UserName));
    SetText(info, "sex", user.Sex != 0 ? "性别：小王子" : "性别：小公主");
    SetText(info, "age", "年龄：" + (user.Age.empty() ? std::string("未设置") : user.Age));
}

// Wires the editor at its first opening. Object names in the template are data here: a face child
// named "3" selects face 3, an age cell named "7" puts 7 into "age/num". Renaming them changes
// what is saved.
void SettingPanel::wireEditor() {
    if (_bEditWired || !_trEdit) {
        return;
    }
    _bEditWired = true;
    engine::SceneObject* edit = _trEdit.Get();
    engine::Ref<SettingPanel> self(this);
    engine::Ref<engine::SceneObject> chooser(edit->Find("faceImg/choose"));
    engine::Ref<engine::SceneObject> grid(edit->Find("age/ageGrid"));
    if (engine::SceneObject* img = edit->Find("faceImg/img")) {
        engine::ui::AddButtonListener(
            *img, [chooser] { SetActive(chooser, !(chooser && chooser->ActiveSelf())); }, Click);
    }
    if (chooser) {
        for (engine::SceneObject* face : chooser->Children()) {
            const std::string number = face->Name();
            engine::ui::AddButtonListener(
                *face,
                [self, number] {
                    if (self) self->chooseFace(number);
                },
                Click);
        }
    }
    if (engine::SceneObject* ageButton = edit->Find("age/Button")) {
        engine::ui::AddButtonListener(
            *ageButton, [grid] { SetActive(grid, !(grid && grid->ActiveSelf())); }, Click);
    }
    if (grid) {
        for (engine::SceneObject* cell : grid->Children()) {
            const std::string age = cell->Name();
            engine::ui::AddButtonListener(
                *cell,
                [self, grid, age] {
                    if (!self) return;
                    SetText(self->_trEdit.Get(), "age/num", age);
                    SetActive(grid, false);
                },
                Click);
        }
    }
    if (engine::SceneObject* save = edit->Find("save")) {
        engine::ui::AddButtonListener(
            *save,
            [self] {
                if (self) self->saveInfo();
            },
            Click);
    }
}

// Changes only the editor's picture and _faceImgType; the record keeps the old face until a save
// succeeds. initEditUI() reads the record again, so an unsaved choice is gone at the next opening.
void SettingPanel::chooseFace(const std::string& number) {
    _faceImgType = number;
    setFace("window/account/edit/faceImg/img", number);
    SetActive(_trEdit ? _trEdit->Find("faceImg/choose") : nullptr, false);
}

// Takes the record's raw values, without the info page's "未设置": an unset age leaves "age/num"
// empty, and saveInfo() then asks for it instead of saving the placeholder.
void SettingPanel::initEditUI() {
    wireEditor();
    UserInfoManager* manager = UserInfoManager::Instance();
    if (manager == nullptr || !_trEdit) {
        return;
    }
    const UserInfo& user = manager->GetUserInfo();
    engine::SceneObject* edit = _trEdit.Get();
    if (engine::SceneObject* field = edit->Find("name/InputField")) {
        if (auto* input = field->GetComponent<engine::InputField>()) {
            input->SetTextWithoutNotify(user.UserName);
        }
    }
    if (engine::Toggle* male = ToggleAt(edit, "sex/male")) {
        male->SetIsOn(user.Sex != 0);
    }
    if (engine::Toggle* female = ToggleAt(edit, "sex/female")) {
        female->SetIsOn(user.Sex == 0);
    }
    SetText(edit, "age/num", user.Age);
    SetActive(edit->Find("faceImg/choose"), false);
    SetActive(edit->Find("age/ageGrid"), false);
    _faceImgType = user.ImgType.empty() ? "1" : user.ImgType;
    setFace("window/account/edit/faceImg/img", _faceImgType);
}

// Checks the name, the age and the services, then sends only a real change. The record is written
// after the server's "1000", so a refused save leaves it as it was and the editor open.
void SettingPanel::saveInfo() {
    if (_bSaving || !_trEdit) {
        return;  // one save at a time; its reply decides
    }
    engine::SceneObject* edit = _trEdit.Get();
    std::string nickname;
    if (engine::SceneObject* field = edit->Find("name/InputField")) {
        if (auto* input = field->GetComponent<engine::InputField>()) {
            nickname = input->GetText();
        }
    }
    if (const NicknameProblem problem = CheckNickname(nickname); problem != NicknameProblem::None) {
        Toast::Show(NicknameRefusal(problem));
        return;
    }
    const engine::Toggle* female = ToggleAt(edit, "sex/female");
    _sex = female != nullptr && female->IsOn() ? 0 : 1;
    const std::string age = TextOf(edit, "age/num");
    if (age.empty()) {
        Toast::Show(ENTER_AGE);
        return;
    }
    UserInfoManager* manager = UserInfoManager::Instance();
    WebRequest* web = GameManager::Instance().GetWebRequest();
    if (manager == nullptr || web == nullptr) {
        engine::Log::Error("SETTINGS: no network services to save the profile");
        return;
    }
    const UserInfo& user = manager->GetUserInfo();
    // Sex is compared as zero or not zero, as the info page reads it: a stored 2 equals a chosen
    // 1. An empty stored ImgType does count as a change, because _faceImgType is then at least
    // "1".
    const bool sameSex = (user.Sex != 0) == (_sex != 0);
    if (_faceImgType == user.ImgType && nickname == user.UserName && age == user.Age && sameSex) {
        showOnly("info");
        return;
    }
    _bSaving = true;
    engine::Ref<SettingPanel> self(this);
    // Copies travel with the request, so the record gets exactly what was sent even if the user
    // picks another face before the answer.
    const std::string face = _faceImgType;
    const int sex = _sex;
    web->HttpRequest(
        {{"userName", nickname},
         {"sex", std::to_string(sex)},
         {"age", age},
         {"faceImgType", face},
         {"token", manager->GetToken()}},
        Constant::HTTP_SAVE_USER_INFO,
        [self, nickname, sex, age, face](const std::string& code, const nlohmann::json& reply) {
            // A closed window drops the reply: nothing of it is shown or stored.
            if (!self || self->IsClosed()) {
                return;
            }
            self->_bSaving = false;
            if (code != "1000") {
                Toast::Show(ReplyText(reply, "desc").value_or(""));
                return;
            }
            if (UserInfoManager* m = UserInfoManager::Instance()) {
                UserInfo& record = m->GetUserInfo();
                record.UserName = nickname;
                record.Sex = sex;
                record.Age = age;
                record.ImgType = face;
            }
            Toast::Show(SAVED);
            self->initUserInfoUI();
            self->showOnly("info");
        });
}

// Clears the user after a confirmation and signs in again through the hook. Either the hook's
// callback or Update() ends the wait; logoutDone() clears _bLoggingOut, so the other one then does
// nothing.
void SettingPanel::logout() {
    if (_bLoggingOut) {
        return;
    }
    engine::Ref<SettingPanel> self(this);
    WindowManager::Instance().ShowConfirm(QUIT_QUESTION, [self](bool yes) {
        // Tested again because the answer comes later: the window may have closed meanwhile, or
        // another confirmation may already have started the logout.
        if (!yes || !self || self->IsClosed() || self->_bLoggingOut) {
            return;
        }
        UserInfoManager* user = UserInfoManager::Instance();
        // Tested before the user is cleared, so without a way to sign in again the user record
        // stays as it was.
        if (user == nullptr || !SignInHook()) {
            engine::Log::Error("SETTINGS: no sign-in to log out through");
            return;
        }
        // Set before the hook runs: its callback does nothing while the flag is false, so an
        // answer given at once would be lost.
        self->_bLoggingOut = true;
        self->_logoutSeconds = 0.0f;
        user->ClearUserInfo();
        user->SetUserSecret("");
        SignInHook()([self] {
            if (self && !self->IsClosed() && self->_bLoggingOut) {
                self->logoutDone();
            }
        });
    });
}

void SettingPanel::logoutDone() {
    _bLoggingOut = false;
    Toast::Show(LOGGED_OUT);
    if (GameManager::Instance().RemoteControl) {
        // The window closes at once: a new QR code would only be fetched to be dropped.
        Back();
        return;
    }
    showRegister();
}

void SettingPanel::Update() {
    if (!_bSaving && !_bLoggingOut) {
        return;
    }
    // A request that ends without an answer (no network, a cancelled retry dialog) never calls
    // back: once nothing is on its way any more, the save button works again.
    WebRequest* web = GameManager::Instance().GetWebRequest();
    const bool idle = web == nullptr || web->PendingRequests() == 0;
    if (_bSaving && idle) {
        _bSaving = false;
    }
    if (_bLoggingOut) {
        // Adds up idle time in a row. A pending request sets it back to 0, so a short gap between
        // two requests does not end the wait: 0.5 s idle, one busy frame, and the count starts
        // again.
        _logoutSeconds = idle ? _logoutSeconds + GetTime().DeltaTime() : 0.0f;
        if (_logoutSeconds >= LOGOUT_GIVE_UP_SECONDS) {
            // This may close the window through Back(), so it stays the last step.
            logoutDone();
        }
    }
}

// Hides the login area first, which stops its polling and makes answers on their way stale. The
// count is read while this window is still open: 1 means it is the only one, so the menu is
// brought up before it closes.
void SettingPanel::Back() {
    if (IsClosed()) {
        return;
    }
    if (Register) {
        Register->Hide();
    }
    if (WindowManager::Instance().GetCurWindowCount() == 1) {
        GameManager::Instance().GoMenuPanel();
    }
    Window::Back();
}

}  // namespace orvella
