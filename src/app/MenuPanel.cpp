/*
 * Runs the home screen as a chain of callbacks held together by a few flags. Awake picks the tile
 * group and then opens the carousel, plays the intro or skips it; the intro is a line of tweens,
 * narration and timers in which one step starts the next until endIntro clears _bIsAnim. Clicks
 * pass through tileBlocked, which needs loaded content, a finished intro and no click in progress.
 * LateUpdate gives the remote its focus whenever _bFocusPending was raised. Callbacks that touch
 * the menu hold an engine::Ref and test it, because the menu can be destroyed while they wait.
 */
#include "src/app/MenuPanel.h"

#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Pixels.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiUtils.h"
#include "src/app/ActivityPanel.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/RemoteController.h"
#include "src/app/StartPanel.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigManager.h"
#include "src/net/Constant.h"
#include "src/net/ServerReply.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "src/settings/ParentsPanel.h"
#include "src/settings/PrivacyPanel.h"
#include "src/update/PackagePresence.h"

namespace orvella {
namespace {

constexpr const char* OWNER = "MenuPanel";

UserInfoManager* User() { return UserInfoManager::Instance(); }

// Changes x alone and ignores a null object, so startPose can pass tile() results straight in even
// when the template lacks a tile.
void SetX(engine::SceneObject* o, float x) {
    if (o == nullptr) return;
    glm::vec3 p = o->GetTransform().LocalPosition();
    p.x = x;
    o->GetTransform().SetLocalPosition(p);
}

// Narration with a finish action; a sound missing from the built-in resources counts as one that
// ended at once, so a missing file never blocks the menu.
void Speak(const std::string& path, std::function<void()> finish) {
    // With no clip, finish runs before Speak returns. Callers must therefore set their state, such
    // as _bClicked, before the call and not after it.
    if (AudioManager::LoadBuiltinClip(path) == nullptr) {
        if (finish) finish();
        return;
    }
    AudioManager::Instance().PlaySound(path, std::move(finish));
}

// Accepts null so that the result of Find can be passed in directly; a missing object and a
// missing component both come back as nullptr.
template <typename T>
T* Get(engine::SceneObject* o) {
    return o != nullptr ? o->GetComponent<T>() : nullptr;
}

}  // namespace

// Searches only the group chosen in Awake. The result is null when there is no group or no such
// tile, and callers have to check it.
engine::SceneObject* MenuPanel::tile(const char* name) const {
    return _buttons ? _buttons->Find(name) : nullptr;
}

void MenuPanel::Awake() {
    RegisterMethod("InitData", [this] { InitData(); });
    RegisterMethod("LoadedData", [this] { LoadedData(); });
    RegisterMethod("SetVersionCode", [this] { SetVersionCode(); });

    GameManager& game = GameManager::Instance();
    const bool remote = game.RemoteControl;
    engine::SceneObject& root = GetSceneObject();
    // Both groups use the same tile names, so the unused one is hidden and _buttons settles which
    // set tile() answers from. This has to come before startPose and playIntro, which move the
    // tiles.
    if (engine::SceneObject* other = root.Find(remote ? "UI/buttons2" : "UI/buttons")) {
        other->SetActive(false);
    }
    _buttons = root.Find(remote ? "UI/buttons" : "UI/buttons2");
    if (_buttons) {
        _buttons->SetActive(true);
    } else {
        engine::Log::Error("MENU: the template has no tile group");
    }
    SetAppVersion(engine::Application::VersionText());

    // Wide screens shrink the tiles and pull the stars in.
    MainPanel* main = game.GetMainPanel();
    // For example, a 1280x720 design on a 2400x1080 screen gives 1.778 / 2.222 = 0.8: the tile
    // group is drawn at 0.8 of its size and the star's offset from its parent's origin shrinks by
    // the same factor.
    const float rate = main != nullptr ? main->GetScreenAutoSizeRate() : 1.0f;
    if (_buttons) {
        _buttons->GetTransform().SetLocalScale(glm::vec3(rate));
    }
    if (engine::SceneObject* star = root.Find("Star")) {
        star->GetTransform().SetLocalPosition(star->GetTransform().LocalPosition() * rate);
    }

    UserInfoManager* user = User();
    const bool directly = user != nullptr && user->DirectlyOpen;
    const SignalType s = game.Signal;
    // The carousel is for touch builds outside watch mode, on signals other than the three listed,
    // and not when a panel is to be opened directly. Without a user object it is skipped and the
    // intro plays at once.
    const bool firstStart = user != nullptr && user->UserFirstLogin() && !remote && !directly &&
                            !game.WatchMode && s != SignalType::didaduvari &&
                            s != SignalType::duzodAudio && s != SignalType::rezerar;
    if (firstStart) {
        // Puts the menu into its opening pose now, so the finished layout is not visible behind
        // the carousel before playIntro runs.
        startPose();
        engine::Log::Info("=============第一次登陆，宣传页==============={}",
                          directly ? "True" : "False");
        engine::Ref<MenuPanel> self(this);
        WindowManager::Instance().Show<StartPanel>([self](StartPanel* start) {
            start->Init([self] {
                if (UserInfoManager* u = User()) {
                    // The first login is recorded only when the carousel reports its end, so a
                    // start that is broken off earlier shows it again. The record is made even if
                    // the menu itself has gone by then.
                    u->SetUserFirstLogin();
                }
                if (MenuPanel* menu = self.Get()) {
                    menu->playIntro();
                }
            });
        });
        if (s == SignalType::tarv) {
            WindowManager::Instance().Show<PrivacyPanel>([](PrivacyPanel* privacy) {
                privacy->Init([](bool agreed) {
                    // Refusing the consent ends the app; agreeing needs no action here, as the
                    // carousel goes on independently.
                    if (!agreed) {
                        GameManager::QuitApp();
                    }
                });
            });
        }
        // The banner download need not wait for the intro. The settings entry does wait: endIntro
        // enables it.
        InitData();
        return;
    }
    // IsFirstLogin is cleared by endIntro, so a menu created again later in the same run appears
    // finished, without the intro. The tiles are usable at once here, because both _bInited and
    // _bIsAnim are set to their ready values.
    if ((user != nullptr && !user->IsFirstLogin) || directly) {
        _bInited = true;
        _bIsAnim = false;
        enableUserArea();
        SetVersionCode();
    } else {
        playIntro();
    }
    InitData();
}

void MenuPanel::Start() {
    auto click = [] { AudioManager::Instance().PlayButtonAudio(); };
    engine::Ref<MenuPanel> self(this);
    // Missing tiles are skipped. The listener keeps a Ref and a method pointer, so a click that
    // arrives after the menu is destroyed does nothing.
    auto wire = [&](const char* name, void (MenuPanel::*action)()) {
        if (engine::SceneObject* t = tile(name)) {
            engine::ui::AddButtonListener(
                *t,
                [self, action] {
                    if (MenuPanel* m = self.Get()) (m->*action)();
                },
                click);
        }
    };
    wire("class", &MenuPanel::OnClickClass);
    wire("test", &MenuPanel::OnClickTest);
    if (!GameManager::Instance().RemoteControl) {
        wire("ar", &MenuPanel::OnClickAr);
    }
    _bTilesWired = true;
}

void MenuPanel::OnEnable() {
    // While the intro runs the tiles are still moving, so no focus is asked for; the remote branch
    // of moveAdv raises the flag at the end.
    if (!_bIsAnim) {
        _bFocusPending = true;
    }
}

// The remote-control focus task: after the frame's updates, focus the tile last chosen.
void MenuPanel::LateUpdate() {
    // Opening a window takes the remote's listeners, and closing it does not hand them back (nor
    // the focus, whose button went with it). When the last window over the menu has gone, the
    // menu installs its focus again, as when it is shown; the intro's end does so itself.
    const bool windowsOpen = WindowManager::Instance().GetCurWindowCount() > 0;
    // Acts only on the change from open to closed. With windows in frame 10 and none in frame 11,
    // focus is requested once in frame 11, and frame 12 sees no change.
    if (_bWindowsWereOpen && !windowsOpen && !_bIsAnim) {
        _bFocusPending = true;
    }
    _bWindowsWereOpen = windowsOpen;
    if (!_bFocusPending) {
        return;
    }
    // Cleared before the lookup, so a missing tile costs one attempt instead of a retry in every
    // frame.
    _bFocusPending = false;
    UserInfoManager* user = User();
    // Returns to the tile last opened, whose name openFromTile stored; without a user object the
    // first choice is "class".
    engine::SceneObject* target = tile(user != nullptr ? user->SelectedMenuName.c_str() : "class");
    if (target == nullptr) {
        return;
    }
    // The listener hears only of changes: a tile that kept the focus under a window is
    // announced here.
    engine::EventSystem* events = engine::EventSystem::Current();
    // Must be read before ChangeSelectedTarget, which can itself move the selection to the target
    // and make the answer true in every case.
    const bool alreadyFocused = events != nullptr && events->CurrentSelectedSceneObject() == target;
    engine::Ref<MenuPanel> self(this);
    RemoteController::Instance().ChangeSelectedTarget(target, true,
                                                      [self](engine::SceneObject* go) {
                                                          if (MenuPanel* m = self.Get()) {
                                                              m->onSelected(go);
                                                          }
                                                      });
    if (alreadyFocused && GameManager::Instance().RemoteControl) {
        onSelected(target);
    }
}

// Switches off the old highlight before looking at go, so a null selection simply leaves no tile
// lit. A target without a "select" child is not remembered, but its sound is still tried.
void MenuPanel::onSelected(engine::SceneObject* go) {
    if (engine::SceneObject* last = _lastSelectGo.Get()) {
        if (engine::SceneObject* sel = last->Find("select")) sel->SetActive(false);
    }
    if (go == nullptr) {
        return;
    }
    if (engine::SceneObject* sel = go->Find("select")) {
        sel->SetActive(true);
        _lastSelectGo = go;
    }
    // The tile's object name doubles as the clip name: focusing "test" plays "sounds/menu/test".
    // Renaming a tile in the template silences it and also breaks the tile() lookups.
    const std::string sound = "sounds/menu/" + go->Name();
    if (AudioManager::LoadBuiltinClip(sound) != nullptr) {
        AudioManager::Instance().PlaySound(sound);
    }
}

// ---- Intro -------------------------------------------------------------------------------

void MenuPanel::startPose() {
    // Sets absolute values only, so running it twice, once under the carousel and again in
    // playIntro, gives the same pose. The values are the starting points of the tweens below: a
    // change here changes the distance they travel.
    engine::SceneObject& root = GetSceneObject();
    engine::SceneObject* earth = root.Find("UI/earth");
    if (earth != nullptr) {
        SetX(earth, 0.0f);
        earth->GetTransform().SetLocalScale(glm::vec3(2.0f));
        if (auto* g = Get<engine::Graphic>(earth)) g->SetColor({1, 1, 1, 0});
    }
    for (const char* name : {"class", "test", "adv"}) SetX(tile(name), 1200.0f);
    if (!GameManager::Instance().RemoteControl) SetX(tile("ar"), 1200.0f);
    if (engine::SceneObject* title = root.Find("UI/earth/title")) {
        title->GetTransform().SetLocalScale(glm::vec3(0.0f));
        if (engine::SceneObject* text = title->Find("Text")) {
            text->GetTransform().SetLocalPosition({0.0f, -300.0f, 0.0f});
            if (auto* g = Get<engine::Graphic>(text)) g->SetColor({1, 1, 1, 0});
        }
    }
}

void MenuPanel::playIntro() {
    startPose();
    engine::SceneObject& root = GetSceneObject();
    engine::SceneObject* earth = root.Find("UI/earth");
    // With no earth there is no tween to carry the chain on. Ending here clears _bIsAnim, which
    // would otherwise block the tiles for as long as the menu lives.
    if (earth == nullptr) {
        endIntro();
        return;
    }
    if (auto* g = Get<engine::Graphic>(earth)) {
        // The fade takes half as long as the scaling from 2 to 1, so the earth is fully visible
        // while it is still shrinking. Only the scaling's completion continues the chain.
        engine::DoFade(*g, 1.0f, 0.5f).SetEase(engine::Ease::Linear);
    }
    engine::Ref<MenuPanel> self(this);
    engine::DoScale(earth->GetTransform(), 1.0f, 1.0f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            MenuPanel* m = self.Get();
            engine::SceneObject* title =
                m != nullptr ? m->GetSceneObject().Find("UI/earth/title") : nullptr;
            // A template without the title still gets its tiles: the name and the title's tweens
            // are skipped and the earth moves aside directly.
            if (title == nullptr) {
                if (m != nullptr) m->afterName();
                return;
            }
            engine::Ref<engine::SceneObject> t(title);
            // The title overshoots from 0 to 1.2 and then settles at 1.0, 0.2 s each way.
            engine::DoScale(title->GetTransform(), 1.2f, 0.2f).OnComplete([self, t] {
                MenuPanel* menu = self.Get();
                if (menu == nullptr || !t) return;
                // From here two lines run side by side: the end of the narration leads to the
                // tiles, while the tweens below finish the title. Neither waits for the other, so
                // a short or missing clip lets the tiles start before the title text has risen.
                Speak(NAME_SOUND, [self] {
                    if (MenuPanel* mm = self.Get()) mm->afterName();
                });
                engine::DoScale(t->GetTransform(), 1.0f, 0.2f).OnComplete([t] {
                    if (!t) return;
                    // The title's final sideways move comes 2 s after it has settled. The Ref is
                    // tested again inside, since the title can disappear during that wait.
                    Timing::Instance().AddTimingEvent(
                        "title", 2.0f,
                        [t] {
                            if (t) engine::DoLocalMoveX(t->GetTransform(), 0.0f, 0.3f);
                        },
                        OWNER);
                    if (engine::SceneObject* text = t->Find("Text")) {
                        if (auto* g = Get<engine::Graphic>(text)) {
                            engine::DoFade(*g, 1.0f, 1.0f).SetEase(engine::Ease::Linear);
                        }
                        // The text rises from -300 to -122 in 1.2 s and is fully opaque after 1 s,
                        // shortly before it stops.
                        engine::DoLocalMoveY(text->GetTransform(), -122.0f, 1.2f)
                            .SetEase(engine::Ease::Linear);
                    }
                });
            });
        });
}

// Second half of the intro, reached when the name has been spoken. In watch mode it never gets to
// endIntro, so _bIsAnim stays true and tileBlocked keeps refusing clicks.
void MenuPanel::afterName() {
    if (GameManager::Instance().WatchMode) {
        // The watch build leaves the menu for the course browser; the intro stays "running".
        WindowManager::Instance().ShowByName("CoursePanel", [](Window*) {
            if (MainPanel* main = GameManager::Instance().GetMainPanel()) {
                main->ShowMenuPanel(false);
            }
        });
        return;
    }
    if (engine::SceneObject* earth = GetSceneObject().Find("UI/earth")) {
        engine::DoLocalMoveX(earth->GetTransform(), -366.0f, 0.5f).SetEase(engine::Ease::Linear);
    }
    engine::Ref<MenuPanel> self(this);
    // The first tile starts 0.2 s into the earth's 0.5 s move, so the two overlap.
    Timing::Instance().AddTimingEvent("moveClass", 0.2f, [self] {
        if (MenuPanel* m = self.Get()) m->moveClass();
    });
}

// One tile slides in with its sound; the next step follows 0.2 s later.
void MenuPanel::moveTile(const char* name, float remoteX, float touchX, const char* nextTimer,
                         void (MenuPanel::*next)()) {
    const bool remote = GameManager::Instance().RemoteControl;
    // A missing tile is passed over but the timer is still set, so the chain reaches endIntro. The
    // slide lasts 0.3 s and the next step comes after 0.2 s, which makes neighbouring tiles
    // overlap by 0.1 s.
    if (engine::SceneObject* t = tile(name)) {
        engine::DoLocalMoveX(t->GetTransform(), remote ? remoteX : touchX, 0.3f);
    }
    AudioManager::Instance().PlayAudioOneShot(TILE_SOUND);
    engine::Ref<MenuPanel> self(this);
    Timing::Instance().AddTimingEvent(
        nextTimer, 0.2f,
        [self, next] {
            if (MenuPanel* m = self.Get()) (m->*next)();
        },
        OWNER);
}

// The two positions belong to the two tile groups, which are laid out differently: 19 in the
// remote group, 0 in the touch group. The timer is named after the step it starts.
void MenuPanel::moveClass() { moveTile("class", 19.0f, 0.0f, "moveTest", &MenuPanel::moveTest); }

void MenuPanel::moveTest() { moveTile("test", 369.0f, 225.0f, "moveAdv", &MenuPanel::moveAdv); }

// Last step, and every path through it must reach endIntro. The remote group has only the banner
// left; the touch group brings in "ar" and then the banner, chained by completion and not by
// timers, so these two do not overlap.
void MenuPanel::moveAdv() {
    AudioManager::Instance().PlayAudioOneShot(TILE_SOUND);
    engine::Ref<MenuPanel> self(this);
    engine::SceneObject* adv = tile("adv");
    if (GameManager::Instance().RemoteControl) {
        if (adv == nullptr) {
            endIntro();
            return;
        }
        engine::DoLocalMoveX(adv->GetTransform(), 369.0f, 0.3f).OnComplete([self] {
            if (MenuPanel* m = self.Get()) {
                m->endIntro();
                // endIntro comes first so that the next LateUpdate focuses a tile whose clicks are
                // already accepted.
                m->_bFocusPending = true;
            }
        });
        return;
    }
    engine::SceneObject* ar = tile("ar");
    if (ar == nullptr) {
        endIntro();
        return;
    }
    engine::DoLocalMoveX(ar->GetTransform(), 450.0f, 0.3f).OnComplete([self] {
        MenuPanel* m = self.Get();
        if (m == nullptr) return;
        AudioManager::Instance().PlayAudioOneShot(TILE_SOUND);
        engine::SceneObject* a = m->tile("adv");
        if (a == nullptr) {
            m->endIntro();
            return;
        }
        engine::DoLocalMoveX(a->GetTransform(), 225.0f, 0.3f).OnComplete([self] {
            if (MenuPanel* mm = self.Get()) mm->endIntro();
        });
    });
}

void MenuPanel::endIntro() {
    _bIsAnim = false;
    // Must precede the clearing of IsFirstLogin: enableUserArea asks for the activity notice only
    // while that flag is still true. Swapping the two would mean the notice is never requested
    // after an intro.
    enableUserArea();
    if (UserInfoManager* user = User()) {
        user->IsFirstLogin = false;
    }
}

// ---- User area, banner, notice -----------------------------------------------------------

void MenuPanel::enableUserArea() {
    GameManager& game = GameManager::Instance();
    // The entry stays hidden in just one combination, remote control without the user system.
    if (game.UserSystem || !game.RemoteControl) {
        if (engine::SceneObject* setting = GetSceneObject().Find("UI/setting")) {
            setting->SetActive(true);
            if (!_bSettingWired) {
                _bSettingWired = true;
                // Captures nothing, because it may run from the parents' gate long after the click
                // and must not depend on this menu.
                auto openSettings = [] {
                    WindowManager::Instance().ShowByName("SettingPanel", [](Window*) {
                        if (MainPanel* main = GameManager::Instance().GetMainPanel()) {
                            main->ShowMenuPanel(false);
                        }
                    });
                };
                engine::ui::AddButtonListener(
                    *setting,
                    [openSettings] {
                        // The remote opens the settings directly; on touch the ParentsPanel comes
                        // first and calls openSettings through its callback.
                        if (GameManager::Instance().RemoteControl) {
                            openSettings();
                            return;
                        }
                        WindowManager::Instance().Show<ParentsPanel>(
                            [openSettings](ParentsPanel* gate) {
                                gate->SetParentsCallback(openSettings);
                            });
                    },
                    [] { AudioManager::Instance().PlayButtonAudio(); });
            }
        }
    }
    UserInfoManager* user = User();
    // True at most once per run in the usual course, since endIntro clears IsFirstLogin right
    // afterwards.
    if (game.UserSystem && user != nullptr && user->IsFirstLogin && !user->DirectlyOpen) {
        getActivity();
    }
}

// Shows a notice if the server has one. Any code other than "1000", or a reply without
// data.notice, ends quietly. Missing texts become empty strings and the panel still opens. The
// reply does not need the menu, so nothing of it is captured.
void MenuPanel::getActivity() {
    WebRequest* web = GameManager::Instance().GetWebRequest();
    if (web == nullptr || Constant::HTTP_GET_ACTIVITY.empty()) {
        return;
    }
    web->HttpRequest(
        Constant::HTTP_GET_ACTIVITY, [](const std::string& code, const nlohmann::json& reply) {
            if (code != "1000") {
                return;
            }
            const nlohmann::json* data = ReplyValue(reply, "data");
            const nlohmann::json* notice = data != nullptr ? ReplyValue(*data, "notice") : nullptr;
            if (notice == nullptr) {
                return;
            }
            const std::string url = ReplyText(*notice, "imgUrl").value_or("");
            const std::string panel = ReplyText(*notice, "jumpPanel").value_or("");
            WindowManager::Instance().Show<ActivityPanel>(
                [url, panel](ActivityPanel* activity) { activity->Init(url, panel); });
        });
}

void MenuPanel::InitData() {
    UserInfoManager* user = User();
    WebRequest* web = GameManager::Instance().GetWebRequest();
    // Awake calls this too, perhaps before the login has supplied a banner; it then does nothing,
    // and the later call by name does the work.
    if (user == nullptr || user->BannerImg.empty() || web == nullptr) {
        return;
    }
    engine::Ref<MenuPanel> self(this);
    web->DownloadTexture(user->BannerImg, [self](std::shared_ptr<Picture> picture) {
        MenuPanel* m = self.Get();
        engine::SceneObject* adv = m != nullptr ? m->tile("adv") : nullptr;
        if (adv == nullptr) {
            return;
        }
        // A failed download leaves the template's picture in place, and the link below is still
        // wired.
        if (picture != nullptr) {
            if (auto* raw = adv->GetComponent<engine::RawImage>()) {
                raw->SetTexture(ActivityPanel::ToTexture(*picture));
            }
        }
        GameManager& game = GameManager::Instance();
        UserInfoManager* u = User();
        if (u != nullptr && !u->BannerUrl.empty() && !game.RemoteControl && game.UserSystem) {
            engine::ui::AddButtonListener(
                *adv,
                [self] {
                    MenuPanel* menu = self.Get();
                    // The address is read again at the click, so a BannerUrl that changed after
                    // the download is the one opened.
                    UserInfoManager* uu = User();
                    if (menu != nullptr && uu != nullptr && !menu->_bIsAnim && !menu->_bClicked) {
                        GameManager::Instance().GoDirectPanel(uu->BannerUrl);
                    }
                },
                [] { AudioManager::Instance().PlayButtonAudio(); });
        }
    });
}

void MenuPanel::LoadedData() {
    ConfigManager::Instance().InitAllCourseData({});
    _bInited = true;
}

void MenuPanel::SetAppVersion(const std::string& version) {
    if (auto* text = Get<engine::Text>(GetSceneObject().Find("UI/version"))) {
        text->SetText("V " + version);
    }
}

void MenuPanel::SetVersionCode() {
    UserInfoManager* user = User();
    const int code = user != nullptr ? user->GetResourceVersionCode() : 0;
    SetAppVersion(engine::Application::VersionText() + "." + std::to_string(code));
}

// ---- Tiles -------------------------------------------------------------------------------

bool MenuPanel::checkRes() {
    if (GameManager::Instance().DebugMode) {
        return true;
    }
    // A main package counts only once its unpack has finished (its version file is there): a
    // folder left half-unpacked by a killed start would open screens whose bundles are missing.
    const std::string& root = Constant::RES_LOCAL_ADDRESS;
    if (!IsPackagePresent(root, "atlas")) {
        engine::Log::Info("图片资源不存在，无法进入该模块!");
        return false;
    }
    if (!IsPackagePresent(root, "sounds")) {
        engine::Log::Info("声音资源不存在，无法进入该模块!");
        return false;
    }
    if (!IsPackagePresent(root, "config")) {
        engine::Log::Info("数据不存在，无法进入该模块!");
        return false;
    }
    return true;
}

// Lets a click go ahead even if LoadedData has not been called: when the packages are on the
// device, the tables are loaded from here. Otherwise the user sees the toast and the click is
// dropped.
bool MenuPanel::checkLoaded() {
    if (_bInited) {
        return true;
    }
    if (!checkRes()) {
        Toast::Show(NOT_READY_TOAST);
        return false;
    }
    ConfigManager::Instance().InitAllCourseData({});
    if (UserInfoManager* user = User()) {
        user->GetAppLocalData();
    }
    return true;
}

// The order matters: checkLoaded runs first, so a click during the intro can already start the
// loading or show the toast, although _bIsAnim then refuses it.
bool MenuPanel::tileBlocked() { return !checkLoaded() || _bIsAnim || _bClicked; }

void MenuPanel::openFromTile(const char* window, const char* menuName) {
    auto hide = [](Window*) {
        if (MainPanel* main = GameManager::Instance().GetMainPanel()) main->ShowMenuPanel(false);
    };
    // The remote opens the window without narration, because onSelected has already played the
    // same clip when the tile got the focus. The stored name brings the focus back to this tile
    // later.
    if (GameManager::Instance().RemoteControl) {
        WindowManager::Instance().ShowByName(window, hide);
        if (UserInfoManager* user = User()) user->SelectedMenuName = menuName;
        return;
    }
    // Blocks further clicks while the name is spoken, so a double tap opens one window. It is set
    // before Speak, whose finish action may run immediately and clear it.
    _bClicked = true;
    engine::Ref<MenuPanel> self(this);
    // Copied into a string because the action runs after this function has returned. The window
    // opens even if the menu has gone by then; only the flag needs the menu.
    const std::string w = window;
    Speak(std::string("sounds/menu/") + menuName, [self, w, hide] {
        WindowManager::Instance().ShowByName(w, hide);
        if (MenuPanel* m = self.Get()) m->_bClicked = false;
    });
}

void MenuPanel::OnClickClass() {
    if (!tileBlocked()) openFromTile("CoursePanel", "class");
}

void MenuPanel::OnClickTest() {
    if (!tileBlocked()) openFromTile("CourseTestPanel", "test");
}

void MenuPanel::OnClickAr() {
    if (tileBlocked() || GameManager::Instance().RemoteControl) {
        return;
    }
    _bClicked = true;
    engine::Ref<MenuPanel> self(this);
    Speak("sounds/menu/ar", [self] {
        // Only these four signals have the AR screen; the rest hear "nextTime" and see the toast.
        // Both branches go on to clear _bClicked, without which the tiles would stay blocked.
        const SignalType s = GameManager::Instance().Signal;
        if (s == SignalType::test || s == SignalType::tarv || s == SignalType::rivizir ||
            s == SignalType::apple) {
            WindowManager::Instance().ShowByName("ARCoursePanel", [](Window*) {
                if (MainPanel* main = GameManager::Instance().GetMainPanel()) {
                    main->ShowMenuPanel(false);
                }
            });
            if (UserInfoManager* user = User()) user->SelectedMenuName = "ar";
        } else {
            AudioManager::Instance().PlaySound("sounds/menu/nextTime");
            Toast::Show(AR_LATER_TOAST);
        }
        if (MenuPanel* m = self.Get()) m->_bClicked = false;
    });
}

}  // namespace orvella
