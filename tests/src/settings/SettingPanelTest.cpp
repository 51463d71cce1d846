// The settings window on the app's shell against orvella-server in process: the tabs, the phone
// login by touch with the code from the server's outbox, the profile editor and its save, the
// logout through a new tourist sign-in, the refusals, and closing while a save is on its way.
#include "src/settings/SettingPanel.h"

#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/net/Constant.h"
#include "src/net/Login.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/settings/RegisterPanel.h"
#include "src/update/NetServices.h"

namespace orvella::testing {
namespace {

// Each path is built from one above it, and constants within a file are initialised in the order
// they are written, so this order has to stay.
const std::string W = "SettingPanel/window/";
const std::string ACCOUNT = W + "account/";
const std::string FORM = ACCOUNT + "register/phone/";
const std::string EDIT = ACCOUNT + "edit/";

// Replies come from a real server in real time while frames are simulated. A test therefore waits
// with Await or AwaitIdle for whatever a reply changes, and steps plain seconds for timers,
// countdowns and toasts.
class SettingPanelTest : public AccountFixture {
protected:
    // Signed in by phone with the profile shown.
    SettingPanel* OpenSignedIn(const std::string& phone) {
        SettingPanel* panel = OpenSettings();
        // An ASSERT returns from the function without a value and so cannot stand in one that has
        // a result. The callers assert the returned pointer instead.
        EXPECT_NE(panel, nullptr);
        PhoneLoginByTouch(phone);
        return panel;
    }
    // The name of the sprite shown at path, or "" when the object has no Image or the image has no
    // sprite. The object itself has to exist.
    std::string FaceOf(const std::string& path) {
        auto* image = Find(path)->GetComponent<engine::Image>();
        return image != nullptr && image->sprite ? image->sprite->name : "";
    }
    void SetNickname(const std::string& name) { Type(EDIT + "name/InputField", name); }
};

TEST_F(SettingPanelTest, OpensByItsNameAndFromTheSignUpPrompt) {
    ASSERT_NE(WindowManager::Instance().ShowByName("SettingPanel"), nullptr);
    WindowManager::Instance().GetCurWinodw()->Back();
    // Frames for the first window to go, so that the current window checked below is the second
    // one.
    harness.Step(2);
    // The prompt after a "1038" tourist login opens the same window.
    Login::Host host;
    // The test plays the host itself and calls the callback directly; no tourist login takes place
    // here.
    host.showSettings = [] { WindowManager::Instance().Show<SettingPanel>(); };
    host.showSettings();
    // The cast gives null both when no window is open and when the window is of another type, so
    // one check covers both.
    EXPECT_NE(dynamic_cast<SettingPanel*>(WindowManager::Instance().GetCurWinodw()), nullptr);
}

TEST_F(SettingPanelTest, ATouristSeesThePhoneFormAndTheTabsSwitch) {
    ASSERT_NE(OpenSettings(), nullptr);
    EXPECT_TRUE(Shown(FORM + "sendMsg"));
    EXPECT_FALSE(Shown(ACCOUNT + "register/scan"));
    EXPECT_FALSE(Shown(ACCOUNT + "info"));
    EXPECT_FALSE(Shown(ACCOUNT + "edit"));
    EXPECT_TRUE(Shown(W + "topButtons/account/select"));
    EXPECT_FALSE(Shown(W + "about"));
    EXPECT_FALSE(Shown(W + "rightTip/privacy"));

    // A tab shows either its "select" or its "unSelect" face. The tap has to aim at the face that
    // is on screen, which for the tab not chosen is "unSelect".
    TapOn(W + "topButtons/aboutUs/unSelect");
    EXPECT_TRUE(Shown(W + "about"));
    EXPECT_TRUE(Shown(W + "about/share"));
    EXPECT_FALSE(Shown(W + "account"));
    EXPECT_TRUE(Shown(W + "topButtons/aboutUs/select"));
    EXPECT_FALSE(Shown(W + "topButtons/account/select"));
    EXPECT_TRUE(Shown(W + "rightTip/privacy"));
    auto* tip = engine::AsRectTransform(Find(W + "rightTip")->GetTransform());
    // The tip stands 80 units further left while the privacy entry is shown and returns to x = 0
    // on the account tab; y stays at 26.
    EXPECT_EQ(tip->AnchoredPosition(), glm::vec2(-80, 26));

    TapOn(W + "topButtons/account/unSelect");
    EXPECT_TRUE(Shown(W + "account"));
    EXPECT_FALSE(Shown(W + "rightTip/privacy"));
    EXPECT_EQ(tip->AnchoredPosition(), glm::vec2(0, 26));
}

TEST_F(SettingPanelTest, ThePhoneFormRefusesBeforeSendingAnything) {
    ASSERT_NE(OpenSettings(), nullptr);
    // Each "sure" row has exactly one thing wrong, so its toast names the check that stopped it:
    // 13800000001 with code 12345 and the agreement on can fail only by the code. The "sendMsg"
    // rows leave the code empty and the agreement off and still get the toast about the phone.
    const struct {
        std::string phone, code;
        bool agree;
        const char* button;
        const char* toast;
    } cases[] = {
        {"", "", false, "sendMsg", RegisterPanel::ENTER_PHONE},
        {"1380000000", "", false, "sendMsg", RegisterPanel::WRONG_PHONE},  // 10 digits
        {"", "1234", true, "sure", RegisterPanel::ENTER_PHONE},
        {"1380000000", "1234", true, "sure", RegisterPanel::WRONG_PHONE},
        {"13800000001", "", true, "sure", RegisterPanel::ENTER_CODE},
        {"13800000001", "12345", true, "sure", RegisterPanel::WRONG_CODE},
        {"13800000001", "1234", false, "sure", RegisterPanel::AGREE_FIRST},
    };
    auto* agreement = Find(FORM + "agreement/Toggle")->GetComponent<engine::Toggle>();
    // The fields stop typing at 11 and 4 digits; pasted text is checked all the same.
    Find(FORM + "phone")->GetComponent<engine::InputField>()->characterLimit = 0;
    Find(FORM + "msgNum")->GetComponent<engine::InputField>()->characterLimit = 0;
    for (const auto& c : cases) {
        Type(FORM + "phone", c.phone);
        Type(FORM + "msgNum", c.code);
        agreement->SetIsOn(c.agree);
        TapOn(FORM + c.button);
        // Read straight after the tap: the refusal comes from the form itself, so no request may
        // have been queued.
        EXPECT_EQ(services->Web().PendingRequests(), 0u) << c.toast;
        EXPECT_TRUE(Toasted(c.toast)) << c.toast;
        // ENTER_PHONE and WRONG_PHONE are each expected twice, and Toasted finds whatever is still
        // on screen, so an old toast must not be there to pass for a later one.
        harness.StepSeconds(4);  // the toast goes
    }
}

TEST_F(SettingPanelTest, TheSendButtonCountsDownAndTheServersRefusalIsShown) {
    ASSERT_NE(OpenSettings(), nullptr);
    auto* send = Find(FORM + "sendMsg")->GetComponent<engine::Button>();
    Type(FORM + "phone", "13800000002");
    TapOn(FORM + "sendMsg");
    // Disabled by the tap itself, before any reply, so that a second tap cannot ask for another
    // code meanwhile.
    EXPECT_FALSE(send->interactable);
    ASSERT_TRUE(Await([&] { return TextAt(FORM + "sendMsg/Text") == "59 秒"; }));
    // The code in the outbox shows that the server took the request, which the countdown alone
    // would not.
    EXPECT_FALSE(LastSmsCode("13800000002").empty());
    EXPECT_FALSE(send->interactable);
    harness.StepSeconds(60.5);
    EXPECT_EQ(TextAt(FORM + "sendMsg/Text"), RegisterPanel::RESEND);
    EXPECT_TRUE(send->interactable);
    // The server allows one code a minute per number: its refusal is the toast.
    Type(FORM + "phone", "13800000003");
    TapOn(FORM + "sendMsg");
    ASSERT_TRUE(AwaitIdle());
    // These are simulated seconds. They run the form's countdown out and free the button, while
    // the server's clock follows real time and has hardly moved. The next request therefore still
    // falls within the server's minute and is refused.
    harness.StepSeconds(61);
    TapOn(FORM + "sendMsg");
    ASSERT_TRUE(AwaitIdle());
    harness.StepSeconds(61);
    Type(FORM + "phone", "13800000003");
    TapOn(FORM + "sendMsg");
    // A refusal has two results, a toast and a button that works again without a countdown. The
    // wait needs both.
    ASSERT_TRUE(Await([&] { return !Toasts().empty() && send->interactable; }));
    // The wording belongs to the server, so only its presence is checked.
    EXPECT_FALSE(Toasts().back().empty());
}

TEST_F(SettingPanelTest, PhoneLoginByTouchEditSavedOnTheServerThenLogoutToATourist) {
    SettingPanel* panel = OpenSignedIn("13800000010");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Toasted(RegisterPanel::LOGGED_IN));
    EXPECT_EQ(TextAt(ACCOUNT + "info/img/phone"), "13800000010");
    EXPECT_EQ(TextAt(ACCOUNT + "info/name"), "昵称：未设置");
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "13800000010");
    EXPECT_EQ(User().GetUserSecret().size(), 64u);
    EXPECT_FALSE(Shown(ACCOUNT + "register"));

    // The editor: avatar chooser, nickname, sex, age grid, save.
    TapOn(ACCOUNT + "info/edit");
    EXPECT_TRUE(Shown(ACCOUNT + "edit"));
    EXPECT_FALSE(Shown(ACCOUNT + "info"));
    // The chooser opens from the avatar and closes by itself once a face is picked; the age grid
    // below works the same way.
    TapOn(EDIT + "faceImg/img");
    ASSERT_TRUE(Shown(EDIT + "faceImg/choose"));
    TapOn(EDIT + "faceImg/choose/3");
    EXPECT_FALSE(Shown(EDIT + "faceImg/choose"));
    EXPECT_EQ(FaceOf(EDIT + "faceImg/img"), "3");  // the sprite of "atlas/face/3"
    SetNickname("小明");
    TapOn(EDIT + "sex/male");
    TapOn(EDIT + "age/Button");
    ASSERT_TRUE(Shown(EDIT + "age/ageGrid"));
    TapOn(EDIT + "age/ageGrid/7");
    EXPECT_FALSE(Shown(EDIT + "age/ageGrid"));
    EXPECT_EQ(TextAt(EDIT + "age/num"), "7");
    TapOn(EDIT + "save");
    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info"); }));
    EXPECT_TRUE(Toasted(SettingPanel::SAVED));
    EXPECT_EQ(TextAt(ACCOUNT + "info/name"), "昵称：小明");
    EXPECT_EQ(TextAt(ACCOUNT + "info/sex"), "性别：小王子");
    EXPECT_EQ(TextAt(ACCOUNT + "info/age"), "年龄：7");
    EXPECT_EQ(FaceOf(ACCOUNT + "info/img"), "3");  // the sprite of "atlas/face/3"
    // Read back through the server's API, not from the app's own record, so this shows that the
    // values arrived. They are strings there: the tap on "male" is stored as "1", which the info
    // page shows as 小王子.
    const auto saved = Api("user/getUserInfo", {{"token", User().GetToken()}});
    EXPECT_EQ(saved["data"]["userData"]["userName"], "小明");
    EXPECT_EQ(saved["data"]["userData"]["sex"], "1");
    EXPECT_EQ(saved["data"]["userData"]["age"], "7");
    EXPECT_EQ(saved["data"]["userData"]["faceImgType"], "3");

    // Logout: the login area shows only once the new tourist sign-in has completed.
    const std::string phoneToken = User().GetToken();
    // Set before the quit button is tapped, so that the new sign-in stops in heldSignIn. This
    // splits the logout into two parts that can be checked apart: the secret and the phone number
    // go at once, the login area comes only with the reply.
    holdSignIn = true;
    TapOn(ACCOUNT + "info/quit");
    Confirm(true);
    EXPECT_TRUE(panel->IsLoggingOut());
    EXPECT_EQ(User().GetUserSecret(), "");
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "");
    // With the sign-in held, frames alone must not switch the page: the old info stays up and the
    // login area stays hidden.
    harness.Step(10);
    EXPECT_FALSE(Shown(ACCOUNT + "register"));
    EXPECT_TRUE(Shown(ACCOUNT + "info"));
    ASSERT_TRUE(heldSignIn);
    // Lets the sign-in go. Its reply is handled in a later frame, so the check right after this
    // still finds the login area hidden.
    heldSignIn();
    EXPECT_FALSE(Shown(ACCOUNT + "register")) << "shown before the sign-in's reply";
    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "register"); }));
    EXPECT_FALSE(Shown(ACCOUNT + "info"));
    EXPECT_TRUE(Shown(FORM + "sendMsg"));
    EXPECT_TRUE(Toasted(SettingPanel::LOGGED_OUT));
    // One logout makes exactly one new sign-in.
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(User().GetToken().size(), 64u);
    // The new token has the usual 64 characters, so its length says nothing about whose it is.
    // That it differs from the old one, and that the server knows no phone number for it, shows
    // that the session is a tourist's.
    EXPECT_NE(User().GetToken(), phoneToken);
    const auto tourist = Api("user/getUserInfo", {{"token", User().GetToken()}});
    EXPECT_EQ(tourist["data"]["userData"]["phoneNum"], "");
}

TEST_F(SettingPanelTest, AnsweringNoKeepsTheAccount) {
    ASSERT_NE(OpenSignedIn("13800000011"), nullptr);
    TapOn(ACCOUNT + "info/quit");
    Confirm(false);
    // Answering no ends the matter before the host is asked for a new sign-in.
    EXPECT_EQ(signIns, 0);
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "13800000011");
    EXPECT_TRUE(Shown(ACCOUNT + "info"));
}

TEST_F(SettingPanelTest, UnchangedValuesSendNothingAndEachChangeSaves) {
    SettingPanel* panel = OpenSignedIn("13800000012");
    ASSERT_NE(panel, nullptr);
    // Held by reference: the assignments below change the very values the window compares with,
    // while the server's copy stays as it is.
    UserInfo& record = User().GetUserInfo();
    record.UserName = "小红";
    record.Sex = 0;
    record.Age = "5";
    record.ImgType = "2";
    // Every row but the first changes a single field of the record 小红, 0, 5, 2: the nickname, sex
    // to 1, age to 6, or avatar to 4. A comparison that left out one field would fail in that
    // field's row.
    const struct {
        const char* what;
        std::function<void()> change;
        bool sends;
    } cases[] = {
        {"nothing", [] {}, false},
        {"nickname", [&] { SetNickname("小红红"); }, true},
        {"sex", [&] { TapOn(EDIT + "sex/male"); }, true},
        {"age",
         [&] {
             TapOn(EDIT + "age/Button");
             TapOn(EDIT + "age/ageGrid/6");
         },
         true},
        {"avatar",
         [&] {
             TapOn(EDIT + "faceImg/img");
             TapOn(EDIT + "faceImg/choose/4");
         },
         true},
    };
    for (const auto& c : cases) {
        // A save in the row before has changed the record, so each row starts from the same values
        // again.
        record.UserName = "小红";
        record.Sex = 0;
        record.Age = "5";
        record.ImgType = "2";
        // The record was set without the window's knowledge, so the window is refreshed from it by
        // hand. Otherwise the editor would still hold the values of the row before.
        panel->initUserInfoUI();
        TapOn(ACCOUNT + "info/edit");
        c.change();
        TapOn(EDIT + "save");
        // A reply on loopback may already have come within the tap's frame.
        const bool sent = panel->IsSaving() || Toasted(SettingPanel::SAVED);
        EXPECT_EQ(sent, c.sends) << c.what;
        if (!c.sends) {
            EXPECT_EQ(services->Web().PendingRequests(), 0u) << c.what;
            EXPECT_TRUE(Shown(ACCOUNT + "info")) << c.what;
            EXPECT_FALSE(Shown(ACCOUNT + "edit")) << c.what;
        }
        // Unchanged values lead back to the info page at once and a save does so when its reply
        // comes; this wait fits both.
        ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info") && !panel->IsSaving(); })) << c.what;
        harness.Step(5);
        EXPECT_EQ(Toasted(SettingPanel::SAVED), c.sends) << c.what;
        // A SAVED toast left on screen would count as sent in the next row.
        harness.StepSeconds(6);  // the toast goes
    }
}

TEST_F(SettingPanelTest, EveryNicknameRefusalSaysWhatIsWrongAndSendsNothing) {
    SettingPanel* panel = OpenSignedIn("13800000013");
    ASSERT_NE(panel, nullptr);
    TapOn(ACCOUNT + "info/edit");
    // An age is chosen first, because a missing age is a reason of its own to refuse; with it set,
    // only the nickname can be at fault.
    TapOn(EDIT + "age/Button");
    TapOn(EDIT + "age/ageGrid/5");
    // Blanks alone count as no nickname. The last name has 21 characters, one over the limit.
    const struct {
        std::string name;
        std::string toast;
    } cases[] = {
        {"", "请输入昵称!"},
        {"  ", "请输入昵称!"},
        {"小/明", "昵称内不能含有特殊符号!"},
        {"a|b", "昵称内不能含有特殊符号!"},
        {"小明小明小明小明小明小明小明小明小明小明小", "昵称不能超过20个字!"},
    };
    for (const auto& c : cases) {
        // The field stops typing at 20 characters; a pasted text is checked all the same.
        Find(EDIT + "name/InputField")->GetComponent<engine::InputField>()->characterLimit = 0;
        SetNickname(c.name);
        TapOn(EDIT + "save");
        EXPECT_FALSE(panel->IsSaving()) << c.name;
        EXPECT_EQ(services->Web().PendingRequests(), 0u) << c.name;
        EXPECT_TRUE(Toasted(c.toast)) << c.name;
        EXPECT_TRUE(Shown(ACCOUNT + "edit"));
        // The first two rows expect the same text, as do the next two, so each toast has to be
        // gone before the following row is tried.
        harness.StepSeconds(4);
    }
    // Chinese characters only are accepted.
    SetNickname("小明同学");
    TapOn(EDIT + "save");
    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info"); }));
    EXPECT_EQ(User().GetUserInfo().UserName, "小明同学");
    // No age: refused before sending.
    TapOn(ACCOUNT + "info/edit");
    // Saving takes the age from this text, so emptying it is enough to stand for no age chosen.
    Find(EDIT + "age/num")->GetComponent<engine::Text>()->SetText("");
    TapOn(EDIT + "save");
    EXPECT_TRUE(Toasted(SettingPanel::ENTER_AGE));
    EXPECT_FALSE(panel->IsSaving());
}

TEST_F(SettingPanelTest, ClosingWhileASaveIsPendingDropsItsReply) {
    SettingPanel* panel = OpenSignedIn("13800000014");
    ASSERT_NE(panel, nullptr);
    TapOn(ACCOUNT + "info/edit");
    SetNickname("晚到的名字");
    TapOn(EDIT + "age/Button");
    TapOn(EDIT + "age/ageGrid/8");
    // Saved and closed within one frame, so the reply cannot have come yet.
    panel->saveInfo();
    ASSERT_TRUE(panel->IsSaving());
    // This save is the only request on its way, so the wait for idle below means that its reply
    // has come.
    ASSERT_EQ(services->Web().PendingRequests(), 1u);
    // Closing does not call the request back. The server still stores the name, but the app's
    // record and the toasts stay as they were.
    panel->Back();
    ASSERT_TRUE(AwaitIdle());
    harness.Step(5);
    EXPECT_EQ(User().GetUserInfo().UserName, "");  // the reply was not applied
    // The server did save it: only the closed window's handling was dropped.
    EXPECT_EQ(
        Api("user/getUserInfo", {{"token", User().GetToken()}})["data"]["userData"]["userName"],
        "晚到的名字");
    EXPECT_FALSE(Toasted(SettingPanel::SAVED));
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
}

TEST_F(SettingPanelTest, WithoutANetworkNoButtonStaysDead) {
    SettingPanel* panel = OpenSignedIn("13800000015");
    ASSERT_NE(panel, nullptr);
    bool online = false;
    // The check reads online through a reference each time it is asked, so changing the variable
    // later switches the network off and on without another call.
    services->Web().SetReachability([&] { return online; });
    // The save: refused by the network, then possible again.
    TapOn(ACCOUNT + "info/edit");
    SetNickname("离线");
    TapOn(EDIT + "age/Button");
    TapOn(EDIT + "age/ageGrid/4");
    TapOn(EDIT + "save");
    // No server takes part in this refusal, so two frames are enough and nothing has to be
    // awaited.
    harness.Step(2);
    EXPECT_FALSE(panel->IsSaving());
    EXPECT_TRUE(Shown(ACCOUNT + "edit"));
    online = true;
    TapOn(EDIT + "save");
    ASSERT_TRUE(Await([&] { return Shown(ACCOUNT + "info"); }));
    EXPECT_EQ(User().GetUserInfo().UserName, "离线");

    // The logout: the new sign-in cannot happen; the login area still shows in the end.
    online = false;
    // The network is off before the tap, so the sign-in that ends a logout cannot succeed and only
    // the time limit can end it.
    TapOn(ACCOUNT + "info/quit");
    Confirm(true);
    // Half the limit leaves the logout still waiting. The other half and one second more go past
    // the limit, so both sides of it are checked.
    harness.StepSeconds(SettingPanel::LOGOUT_GIVE_UP_SECONDS / 2);
    EXPECT_TRUE(panel->IsLoggingOut());
    harness.StepSeconds(SettingPanel::LOGOUT_GIVE_UP_SECONDS / 2 + 1);
    EXPECT_FALSE(panel->IsLoggingOut());
    EXPECT_TRUE(Shown(ACCOUNT + "register"));
    // The secret stays cleared although no new sign-in took its place.
    EXPECT_EQ(User().GetUserSecret(), "");

    // The phone form (its countdown from the first login over): no button stays disabled.
    harness.StepSeconds(RegisterPanel::COUNTDOWN_SECONDS);
    auto* registerPanel = Find(ACCOUNT + "register")->GetComponent<RegisterPanel>();
    auto* send = Find(FORM + "sendMsg")->GetComponent<engine::Button>();
    Type(FORM + "phone", "13800000016");
    TapOn(FORM + "sendMsg");
    harness.Step(2);
    EXPECT_FALSE(registerPanel->IsSending());
    EXPECT_TRUE(send->interactable);
    // No such code was sent. It only has the right form, so that the login passes the form's own
    // checks and gets as far as the network.
    Type(FORM + "msgNum", "1234");
    TapOn(FORM + "agreement/Toggle");
    TapOn(FORM + "sure");
    harness.Step(2);
    EXPECT_FALSE(registerPanel->IsLoggingIn());
    online = true;
    TapOn(FORM + "sendMsg");
    // A code in the outbox shows that the button not only looks enabled but sends again.
    ASSERT_TRUE(Await([&] { return !LastSmsCode("13800000016").empty(); }));
}

// Runs the window as on a TV. The flag is set in the constructor because GoogleTest calls SetUp
// only after it, so the flag is in place for the whole start.
class RemoteSettingPanelTest : public SettingPanelTest {
protected:
    RemoteSettingPanelTest() { remoteControl = true; }
};

TEST_F(RemoteSettingPanelTest, TheProfileShowsAvatarAndPhoneAndTheFocusSwitchesTabs) {
    // Signed in by phone before the window opens (a TV has no phone form).
    const auto sms = Api("code/sms", {{"type", "1"}, {"phoneNumber", "13800000020"}});
    // The reply to the SMS request carries a token in "data". The login has to hand it back
    // together with the code from the outbox.
    const auto login = Api("login/LoginByPhone", {{"phoneNumber", "13800000020"},
                                                  {"code", LastSmsCode("13800000020")},
                                                  {"smsToken", sms["data"].get<std::string>()},
                                                  {"deviceId", "tv"},
                                                  {"deviceModel", "tv"},
                                                  {"sig", "tarv"},
                                                  {"version", "1.0.0"}});
    ASSERT_EQ(login["code"], "1000") << login.dump();
    // Gives the reply to the app as though it had logged in itself. This has to come before the
    // window opens, which then shows the info page and not the QR code.
    User().InitUserInfo(login["data"]);
    ASSERT_NE(OpenSettings(), nullptr);
    harness.Step(3);
    EXPECT_TRUE(Shown(ACCOUNT + "info/img"));
    EXPECT_EQ(TextAt(ACCOUNT + "info/img/phone"), "13800000020");
    // On a TV the info page keeps only the avatar with the phone number; the remaining details and
    // the way into the editor are hidden.
    for (const char* hidden : {"name", "sex", "age", "line", "edit"}) {
        EXPECT_FALSE(Shown(ACCOUNT + "info/" + hidden)) << hidden;
    }
    EXPECT_FALSE(Shown(W + "about/share"));
    EXPECT_FALSE(Shown("SettingPanel/back"));

    // The name of the selected object's parent, or "" when nothing is selected. The focus sits on
    // a face inside a tab's button, and it is the parent that tells which tab that is.
    auto focused = [] {
        engine::EventSystem* events = engine::EventSystem::Current();
        engine::SceneObject* f = events != nullptr ? events->CurrentSelectedSceneObject() : nullptr;
        return f != nullptr && f->Parent() != nullptr ? f->Parent()->Name() : std::string();
    };
    // The focus reaches the tab some frames after the window opens, so it is awaited; a key
    // pressed earlier would have no tab to start from.
    ASSERT_TRUE(Await([&] { return focused() == "account"; }));
    harness.TapKey(engine::KeyCode::Right);
    ASSERT_TRUE(Await([&] { return focused() == "aboutUs"; }));
    // Two frames for the page to follow. Moving the focus is enough to switch tabs, with no
    // confirming key.
    harness.Step(2);
    EXPECT_TRUE(Shown(W + "about"));
    EXPECT_FALSE(Shown(W + "account"));
    harness.TapKey(engine::KeyCode::Left);
    ASSERT_TRUE(Await([&] { return focused() == "account"; }));
    harness.Step(2);
    EXPECT_TRUE(Shown(W + "account"));
    EXPECT_FALSE(Shown(W + "about"));
}

TEST_F(RemoteSettingPanelTest, ATvLogsOutAndTheWindowClosesOnceSignedInAgain) {
    const auto sms = Api("code/sms", {{"type", "1"}, {"phoneNumber", "13800000021"}});
    const auto login = Api("login/LoginByPhone", {{"phoneNumber", "13800000021"},
                                                  {"code", LastSmsCode("13800000021")},
                                                  {"smsToken", sms["data"].get<std::string>()},
                                                  {"deviceId", "tv"},
                                                  {"deviceModel", "tv"},
                                                  {"sig", "tarv"},
                                                  {"version", "1.0.0"}});
    ASSERT_EQ(login["code"], "1000") << login.dump();
    User().InitUserInfo(login["data"]);
    SettingPanel* panel = OpenSettings();
    ASSERT_NE(panel, nullptr);
    // As in the touch test, the sign-in is held so that the time before its reply can be looked
    // at.
    holdSignIn = true;
    TapOn(ACCOUNT + "info/quit");
    Confirm(true);
    harness.Step(5);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 1);  // until the sign-in is done
    ASSERT_TRUE(heldSignIn);
    heldSignIn();
    // On a TV the window closes itself after the new sign-in, whereas in touch mode it stays open
    // and shows the login area.
    ASSERT_TRUE(Await([] { return WindowManager::Instance().GetCurWindowCount() == 0; }));
    EXPECT_TRUE(Toasted(SettingPanel::LOGGED_OUT));
    EXPECT_EQ(User().GetUserInfo().PhoneNum, "");
    EXPECT_EQ(User().GetToken().size(), 64u);
    // Lets requests still on their way finish before the fixture is taken down.
    ASSERT_TRUE(AwaitIdle());
}

}  // namespace
}  // namespace orvella::testing
