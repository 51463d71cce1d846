#include "src/net/Login.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/AppVersion.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "src/net/Constant.h"
#include "src/net/ServerReply.h"
#include "src/net/UserInfoManager.h"
#include "src/net/UserPrompts.h"
#include "src/net/WebRequest.h"
#include "src/update/PackagePresence.h"
#include "src/update/ResUpdate.h"

namespace orvella {

using engine::Log;

namespace {

// A function-local static is built on first use, so a factory can be registered from other static
// initialisation without depending on its order.
std::function<Login::Host()>& hostFactory() {
    static std::function<Login::Host()> factory;
    return factory;
}

// The error_code overload turns a file system failure into false instead of an exception. The two
// strings are joined without a separator.
bool localFileExists(const std::string& relative) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Constant::RES_LOCAL_ADDRESS + relative, ec);
}

constexpr const char* SUCCESS = "1000";
// The main packages, updated in this order.
constexpr const char* MAIN_PACKAGES[] = {"atlas", "sounds", "config"};

}  // namespace

// Fields compare as numbers, not as text: "1.10.0" against "1.9.3" gives 1, although "1.1" sorts
// before "1.9" as a string.
std::optional<int> CompareAppVersions(std::string_view a, std::string_view b) {
    auto parse = [](std::string_view text) -> std::optional<engine::AppVersion> {
        if (std::count(text.begin(), text.end(), '.') != 2) {
            return std::nullopt;
        }
        return engine::AppVersion::Parse(text);
    };
    auto va = parse(a);
    auto vb = parse(b);
    if (!va || !vb) {
        return std::nullopt;
    }
    // The result of <=> is an ordering type that can only be compared with zero, hence the mapping
    // to a plain -1, 0 or 1.
    auto order = *va <=> *vb;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void Login::SetHostFactory(std::function<Host()> factory) { hostFactory() = std::move(factory); }

void Login::SetHost(Host host) {
    _host = std::move(host);
    _bHasHost = true;
}

// A host set beforehand wins over the factory. With neither, Run still gets called and ends at its
// check for the services.
void Login::Start() {
    if (!_bHasHost && hostFactory()) {
        SetHost(hostFactory()());
    }
    Run();
}

void Login::Run() {
    if (_bRan) {
        return;
    }
    if (!_bHasHost || !_host.web || !_host.user || !_host.res || !_host.prompts) {
        Log::Error("LOGIN: started without the network services; nobody signs in");
        return;
    }
    _bRan = true;
    engine::Ref<Login> self(this);
    // An expired token signs in again through this flow.
    _host.web->SetRelogin([self](std::function<void()> done) {
        if (Login* login = self.Get()) {
            login->relogin(std::move(done));
        } else if (done) {
            done();
        }
    });

    UserInfoManager& user = *_host.user;
    if (_host.netAvailable && _host.netAvailable()) {
        // The sign-in first: the network thread sets up new connections in the order asked.
        UserLogin({});
        prefetchAtLastAddress();
    } else if (_host.signal == SignalType::didaduvari) {
        if (user.UserFirstLogin()) {
            quitDialog();
        } else {
            loadTablesThenDirect();
        }
    } else if (!localFileExists(MANIFEST_FILE) || user.UserFirstLogin() || !tablesOnDevice()) {
        quitDialog();
    } else {
        startOffline();
    }
    if (_host.initSpellDataConfig) {
        _host.initSpellDataConfig();
    }
    if (_host.keepScreenOn) {
        _host.keepScreenOn();
    }
}

// The main packages' version files need no sign-in, only the resource server's address, which
// comes with the menu configuration two round trips later. Asked now at the address the last
// start was given, they arrive beside the sign-in; when the server names another address, the
// checks ask there instead (ResUpdate matches answers by address).
void Login::prefetchAtLastAddress() {
    if (_host.debugMode || _host.signal == SignalType::didaduvari) {
        return;  // no package is updated
    }
    const std::string address = _host.user->GetResServerAddress();
    if (!address.empty()) {
        _host.res->PrefetchVersions({MAIN_PACKAGES[0], MAIN_PACKAGES[1], MAIN_PACKAGES[2]},
                                    address);
    }
}

// The content tables come from the "config" package; one cut off half-way by a killed start
// holds no usable tables, and offline nothing can repair it.
bool Login::tablesOnDevice() const {
    return _host.bundleDebugMode || IsPackagePresent(Constant::RES_LOCAL_ADDRESS, "config");
}

void Login::startOffline() {
    _host.user->GetAppLocalData();
    if (_host.user->DirectlyOpen) {
        loadTablesThenDirect();
    } else {
        callMenu(MENU_LOADED_DATA);
    }
}

void Login::startUpRefused(const nlohmann::json& reply) {
    if (_startRetries < START_RETRIES && _host.schedule) {
        ++_startRetries;
        Log::Warn("LOGIN: start-up refused ({} {}); signing in afresh ({}/{})",
                  ReplyText(reply, "code").value_or("?"), descOf(reply), _startRetries,
                  START_RETRIES);
        // The token the server refused is of no use any more.
        _host.user->GetUserInfo().Token.clear();
        engine::Ref<Login> self(this);
        _host.schedule(RETRY_TIMER, RETRY_SECONDS * static_cast<float>(_startRetries), [self] {
            if (Login* login = self.Get()) {
                login->signIn({}, [self](const nlohmann::json& r) {
                    if (Login* l = self.Get()) l->startUpRefused(r);
                });
            }
        });
        return;
    }
    startWithoutServer(reply);
}

void Login::startWithoutServer(const nlohmann::json& reply) {
    Log::Error("LOGIN: the server refused the start-up {} times; going on without it",
               _startRetries + 1);
    if (!descOf(reply).empty()) {
        toastDesc(reply);
    }
    // The course list stops asking as well (the stored one serves), so no dialog of its own
    // follows this one.
    ++_courseListRun;
    UserInfoManager& user = *_host.user;
    const bool onDevice = _host.signal == SignalType::didaduvari ||
                          (localFileExists(MANIFEST_FILE) && tablesOnDevice());
    if (onDevice && !user.UserFirstLogin()) {
        if (_host.signal == SignalType::didaduvari) {
            loadTablesThenDirect();
        } else {
            startOffline();
        }
        return;
    }
    // Nothing on the device to start from: the only ways on are another try or quitting.
    engine::Ref<Login> self(this);
    UserPrompts* prompts = _host.prompts;
    prompts->Confirm(
        START_FAILED,
        [self, prompts](bool retry) {
            Login* login = self.Get();
            if (!retry || login == nullptr) {
                prompts->QuitApp();
                return;
            }
            login->_startRetries = 0;
            login->UserLogin({});
        },
        RETRY_TEXT);
}

void Login::relogin(std::function<void()> done) {
    _reloginWaiters.push_back(std::move(done));
    // One sign-in serves every request refused meanwhile; one that has not answered for long
    // (its request dropped at a cancelled network dialog) must not hold later ones up, so a
    // fresh one starts and takes every waiting request along.
    const auto now = std::chrono::steady_clock::now();
    if (_reloginWaiters.size() > 1 && now - _reloginStarted < RELOGIN_PATIENCE) {
        return;
    }
    _reloginStarted = now;
    engine::Ref<Login> self(this);
    auto finish = [self] {
        Login* login = self.Get();
        if (!login) {
            return;
        }
        std::vector<std::function<void()>> waiters = std::move(login->_reloginWaiters);
        login->_reloginWaiters.clear();
        for (auto& waiter : waiters) {
            if (waiter) waiter();
        }
    };
    // Refused or not, the waiting requests are resent: with the old token a resend meets the
    // refusal itself and its caller decides, so none is left waiting for ever.
    // The relogin does not ask for the course list: a course list refused for its token would
    // otherwise sign in again and again.
    signIn(
        finish, [finish](const nlohmann::json&) { finish(); }, false);
}

void Login::quitDialog() {
    UserPrompts* prompts = _host.prompts;
    prompts->PlaySound(NO_NET_SOUND);
    // Either answer quits, as the bool is ignored. The lambda captures the prompts pointer and not
    // the component, so the prompts object has to outlive the dialog.
    prompts->Confirm(
        FIRST_START_NEEDS_NET, [prompts](bool) { prompts->QuitApp(); }, "");
}

void Login::loadTablesThenDirect() {
    engine::Ref<Login> self(this);
    // Handed to the table loader as its completion, or run at once when the host has no loader.
    // The Ref is tested because loading may end after the component is gone.
    auto direct = [self] {
        if (Login* login = self.Get(); login && login->_host.goDirectPanel) {
            login->_host.goDirectPanel();
        }
    };
    if (_host.initAllCourseData) {
        _host.initAllCourseData(direct);
    } else {
        direct();
    }
}

void Login::callMenu(std::string_view method) {
    if (_host.callMenu) {
        _host.callMenu(method);
    }
}

// A reply without a usable desc gives an empty string, so the toasts and dialogs built on it
// appear with empty text rather than being skipped.
std::string Login::descOf(const nlohmann::json& reply) {
    return ReplyText(reply, "desc").value_or("");
}

void Login::toastDesc(const nlohmann::json& reply) { _host.prompts->Toast(descOf(reply)); }

void Login::UserLogin(std::function<void()> completion) {
    engine::Ref<Login> self(this);
    if (completion) {
        signIn(std::move(completion), [self](const nlohmann::json& reply) {
            if (Login* login = self.Get()) login->toastDesc(reply);
        });
        return;
    }
    // Start-up (and the settings' logout): the menu configuration follows, and a refusal must not
    // leave the app without a menu.
    signIn({}, [self](const nlohmann::json& reply) {
        if (Login* login = self.Get()) login->startUpRefused(reply);
    });
}

void Login::signIn(std::function<void()> completion, Refused refused, bool bCourseList) {
    if (!_bHasHost || !_host.user) {
        return;
    }
    engine::Ref<Login> self(this);
    if (_host.signal == SignalType::duzodAudio) {
        if (!_host.requestVoiceUserId) {
            Log::Error("LOGIN: no voice assistant to ask for the user id");
            return;
        }
        // A relogin's completion resends the request that needed it; at start-up the menu
        // configuration follows.
        _host.requestVoiceUserId(
            [self, completion, refused, bCourseList](const std::string& userId) {
                Login* login = self.Get();
                if (!login) {
                    return;
                }
                login->_host.user->GetUserInfo().UserId = userId;
                if (completion) {
                    login->tourist(completion, refused, bCourseList);
                    return;
                }
                login->tourist(
                    [self] {
                        if (Login* l = self.Get()) {
                            l->getMenuInfoFromServer();
                        }
                    },
                    refused, bCourseList);
            });
        return;
    }
    if (_host.user->GetUserSecret().empty()) {
        tourist(std::move(completion), std::move(refused), bCourseList);
    } else {
        quick(std::move(completion), std::move(refused), true, bCourseList);
    }
}

void Login::touristsLogin(std::function<void()> completion) {
    engine::Ref<Login> self(this);
    tourist(
        std::move(completion),
        [self](const nlohmann::json& reply) {
            if (Login* login = self.Get()) login->toastDesc(reply);
        },
        true);
}

void Login::quickLogin(std::function<void()> completion) {
    engine::Ref<Login> self(this);
    quick(
        std::move(completion),
        [self](const nlohmann::json& reply) {
            if (Login* login = self.Get()) login->toastDesc(reply);
        },
        false, true);
}

void Login::tourist(std::function<void()> completion, Refused refused, bool bCourseList) {
    UserInfoManager& user = *_host.user;
    const std::string deviceId =
        _host.signal == SignalType::duzodAudio ? user.GetUserInfo().UserId : _host.deviceId;
    FieldMap fields = {
        {"deviceId", deviceId}, {"deviceModel", _host.deviceModel}, {"sig", user.GetSigName()}};
    engine::Ref<Login> self(this);
    _host.web->HttpRequest(std::move(fields), Constant::HTTP_LOGIN_TOURIST,
                           [self, completion, refused, bCourseList](const std::string& code,
                                                                    const nlohmann::json& reply) {
                               Login* login = self.Get();
                               if (!login) {
                                   return;
                               }
                               if (code != SUCCESS && code != "1038") {
                                   if (refused) refused(reply);
                                   return;
                               }
                               UserInfoManager& user = *login->_host.user;
                               user.SetUserFirstLogin();
                               if (const nlohmann::json* data = ReplyValue(reply, "data")) {
                                   if (auto token = ReplyText(*data, "token")) {
                                       user.GetUserInfo().Token = *token;
                                   }
                               }
                               Log::Info("LOGIN: signed in as a tourist");
                               if (bCourseList) {
                                   login->getUserInfo();
                               }
                               if (completion) {
                                   completion();
                               } else {
                                   login->getMenuInfoFromServer();
                               }
                               if (code == "1038" && login->_host.signal != SignalType::apple &&
                                   login->_host.schedule) {
                                   const std::string desc = descOf(reply);
                                   login->_host.schedule(
                                       NEED_REGISTER_TIMER, NEED_REGISTER_SECONDS, [self, desc] {
                                           Login* l = self.Get();
                                           if (!l) {
                                               return;
                                           }
                                           l->_host.prompts->Confirm(
                                               desc,
                                               [self](bool ok) {
                                                   Login* inner = self.Get();
                                                   if (ok && inner && inner->_host.showSettings) {
                                                       inner->_host.showSettings();
                                                   }
                                               },
                                               "");
                                       });
                               }
                           });
}

void Login::quick(std::function<void()> completion, Refused refused, bool bFallBack,
                  bool bCourseList) {
    FieldMap fields = {{"secret", _host.user->GetUserSecret()}, {"version", _host.appVersion}};
    engine::Ref<Login> self(this);
    _host.web->HttpRequest(
        std::move(fields), Constant::HTTP_LOGIN_PHONE,
        [self, completion, refused, bFallBack, bCourseList](const std::string& code,
                                                            const nlohmann::json& reply) {
            Login* login = self.Get();
            if (!login) {
                return;
            }
            if (code == SUCCESS) {
                const nlohmann::json* data = ReplyValue(reply, "data");
                login->_host.user->InitUserInfo(data ? *data : nlohmann::json::object());
                Log::Info("LOGIN: signed in with the stored secret");
                if (completion) {
                    completion();
                } else {
                    login->getMenuInfoFromServer();
                }
            } else if (code == "1039" || code == "8000" || code == "1041") {
                // The server no longer accepts the secret: forget it, so that later starts do
                // not send it (and show the expiry toast) again.
                login->_host.user->SetUserSecret("");
                // At start-up there is no completion and the tourist login goes on to the menu
                // configuration; a relogin's completion resends the request that needed it
                // (instead of running the whole start-up sequence again and never resending).
                login->tourist(completion, refused, bCourseList);
                if (code == "1041") {
                    login->toastDesc(reply);
                }
            } else if (bFallBack) {
                // Refused for another reason (a busy server, a refused signature): the secret
                // stays for the next start, and this one goes on as a tourist rather than
                // without a menu.
                login->toastDesc(reply);
                login->tourist(completion, refused, bCourseList);
            } else if (refused) {
                refused(reply);
            }
        });
}

void Login::getUserInfo() {
    _courseListRefusals = 0;
    _bCourseListOwed = false;
    courseList(++_courseListRun);
}

void Login::courseList(int run) {
    FieldMap fields = {{"token", _host.user->GetToken()}, {"version", _host.appVersion}};
    engine::Ref<Login> self(this);
    _host.web->HttpRequest(
        std::move(fields), Constant::HTTP_GET_TOURIST_INFO,
        [self, run](const std::string& code, const nlohmann::json& reply) {
            Login* login = self.Get();
            if (!login) {
                return;
            }
            if (code != SUCCESS && run != login->_courseListRun) {
                return;  // a later sign-in asked again
            }
            if (code != SUCCESS && ++login->_courseListRefusals <= START_RETRIES &&
                login->_host.schedule) {
                // Also after the relogin's resend: a token just issued may be refused for a
                // moment; ask again a little later before bothering the user.
                Log::Warn("LOGIN: course list refused ({} {}); asking again", code, descOf(reply));
                login->_host.schedule(
                    COURSE_LIST_RETRY_TIMER,
                    RETRY_SECONDS * static_cast<float>(login->_courseListRefusals), [self, run] {
                        Login* l = self.Get();
                        if (l && run == l->_courseListRun) {
                            l->courseList(run);
                        }
                    });
                return;
            }
            if (code != SUCCESS && !login->_bConfigured) {
                // The start-up is still signing in: its next sign-in asks again, or, when it
                // goes on without the server, the stored list serves.
                login->_bCourseListOwed = true;
                return;
            }
            if (code != SUCCESS) {
                login->_host.prompts->Confirm(
                    descOf(reply),
                    [self](bool) {
                        if (Login* l = self.Get()) {
                            l->getUserInfo();
                        }
                    },
                    "");
                return;
            }
            login->_courseListRefusals = 0;
            const nlohmann::json* data = ReplyValue(reply, "data");
            if (!data) {
                return;
            }
            UserInfoManager& user = *login->_host.user;
            if (const nlohmann::json* appList = ReplyValue(*data, "appList")) {
                user.SetUserAppList(*appList);
            }
            if (const nlohmann::json* gradeList = ReplyValue(*data, "gradeList")) {
                user.SetUserGradeList(*gradeList);
            }
        });
}

void Login::getMenuInfoFromServer() {
    FieldMap fields = {{"platform", _host.platform}, {"token", _host.user->GetToken()}};
    engine::Ref<Login> self(this);
    _host.web->HttpRequest(
        std::move(fields), Constant::HTTP_GET_MAIN_INFO,
        [self](const std::string& code, const nlohmann::json& reply) {
            Login* login = self.Get();
            if (!login) {
                return;
            }
            if (code != SUCCESS) {
                login->startUpRefused(reply);
                return;
            }
            login->_startRetries = 0;
            login->_bConfigured = true;
            if (login->_bCourseListOwed) {
                login->getUserInfo();  // refused while the sign-in was retried
            }
            const nlohmann::json* found = ReplyValue(reply, "data");
            const nlohmann::json data = found ? *found : nlohmann::json::object();
            UserInfoManager& user = *login->_host.user;
            if (auto resUrl = ReplyText(data, "resUrl")) {
                Constant::RES_SERVER_ADDRESS = *resUrl;
                user.SetResServerAddress(*resUrl);
            } else {
                Log::Error("LOGIN: the menu configuration has no resUrl");
            }
            const char* bannerKey = login->_host.remoteControl ? "bannerImg" : "newBannerImg";
            if (auto banner = ReplyText(data, bannerKey)) {
                user.BannerImg = *banner;
            }
            if (auto jump = ReplyText(data, "jumpPanel")) {
                user.BannerUrl = *jump;
            }
            if (auto apk = ReplyText(data, "apkUrl")) {
                user.AppDownloadUrl = *apk;
            }
            if (auto share = ReplyText(data, "shareUrl")) {
                user.AppShareUrl = *share;
            }
            if (auto notice = ReplyText(data, "notice")) {
                login->_strNotice = *notice;
            }
            login->callMenu(MENU_INIT_DATA);
            if (auto version = ReplyText(data, "version")) {
                login->checkAppUpdate(*version);
            }
            if (login->_host.debugMode) {
                if (login->_host.initAllCourseData) {
                    login->_host.initAllCourseData({});
                }
                return;
            }
            // Without a usable versionCode the manifest is left as it is, but the main
            // packages are still brought up to date: otherwise the menu would never load.
            if (auto text = ReplyText(data, "versionCode")) {
                int versionCode = 0;
                const char* end = text->data() + text->size();
                auto [ptr, ec] = std::from_chars(text->data(), end, versionCode);
                if (ec == std::errc() && ptr == end) {
                    login->checkStreamingAssets(versionCode);
                } else {
                    Log::Error("LOGIN: the menu configuration's versionCode {} is no number",
                               *text);
                }
            } else {
                Log::Warn("LOGIN: the menu configuration has no versionCode");
            }
            login->checkMainUpdate();
        });
}

// Only these three channels get the update offer, and on the others the notice is not shown from
// here either.
void Login::checkAppUpdate(const std::string& newVersion) {
    const SignalType s = _host.signal;
    if (s != SignalType::test && s != SignalType::tarv && s != SignalType::rivereva) {
        return;
    }
    auto order = CompareAppVersions(newVersion, _host.appVersion);
    // Versions that cannot be compared end the step without an offer or a notice.
    if (!order) {
        return;
    }
    // With "2.1.0" from the server and "2.0.9" installed the order is 1 and the update is offered;
    // an equal or older server version leads to the notice.
    if (*order > 0) {
        engine::Ref<Login> self(this);
        _host.prompts->Confirm(
            "检测到有新版本:V" + newVersion + "\n增加了更多精彩内容！快去更新体验一下吧。",
            [self](bool ok) {
                Login* login = self.Get();
                if (ok && login && login->_host.showAppUpdate) {
                    login->_host.showAppUpdate();
                }
            },
            UPDATE_CONFIRM_TEXT);
    } else {
        showNotice();
    }
}

void Login::showNotice() {
    if (_strNotice.empty() || !_host.schedule) {
        return;
    }
    engine::Ref<Login> self(this);
    // The timer keeps its own copy, so a notice set during the delay does not change the text
    // already scheduled.
    const std::string notice = _strNotice;
    _host.schedule(SHOW_NOTICE_TIMER, SHOW_NOTICE_SECONDS, [self, notice] {
        if (Login* login = self.Get()) {
            login->_host.prompts->Confirm(
                notice, [](bool) {}, "");
        }
    });
}

// Downloads the manifest when the stored code is lower than the server's or the file is missing.
// Stored 7 against 8 downloads; stored 8 against 8 with the file present only tells the menu.
void Login::checkStreamingAssets(int versionCode) {
    if (_host.bundleDebugMode) {
        return;
    }
    if (_host.user->GetResourceVersionCode() < versionCode || !localFileExists(MANIFEST_FILE)) {
        engine::Ref<Login> self(this);
        _host.res->UpdateStreamingAssets([self, versionCode] {
            Login* login = self.Get();
            if (!login) {
                return;
            }
            Log::Info("更新依赖文件成功!");
            // Stored only in the completion callback: a download that never gets this far leaves
            // the old code, so the next check starts it again. The menu is told afterwards.
            login->_host.user->SetResourceVersionCode(versionCode);
            login->callMenu(MENU_SET_VERSION_CODE);
        });
    } else {
        callMenu(MENU_SET_VERSION_CODE);
    }
}

void Login::checkMainUpdate() {
    if (_host.signal == SignalType::didaduvari) {
        if (_host.user->DirectlyOpen) {
            Log::Info("vad启动完成");
            loadTablesThenDirect();
        } else {
            Log::Error("----------------vad启动失败--------------------");
        }
        return;
    }
    // The three version checks go out together; the packages are then updated one after
    // another as their answers are there.
    _host.res->PrefetchVersions({MAIN_PACKAGES[0], MAIN_PACKAGES[1], MAIN_PACKAGES[2]});
    updateStep(0);
}

void Login::updateStep(std::size_t index) {
    engine::Ref<Login> self(this);
    _host.res->GoUpdate(
        MAIN_PACKAGES[index],
        [self, index](bool ok) {
            Login* login = self.Get();
            if (!login) {
                return;
            }
            if (index == 0 && !ok) {
                Log::Error("图集下载失败！");
            } else if (index == 1 && !ok) {
                Log::Error("音效下载失败！");
            }
            if (index + 1 < std::size(MAIN_PACKAGES)) {
                login->updateStep(index + 1);
                return;
            }
            // A failed update leaves the tables usable only if an earlier one finished.
            if (!ok && !login->tablesOnDevice()) {
                login->_host.prompts->Confirm(
                    CONFIG_FAILED,
                    [self](bool retry) {
                        Login* l = self.Get();
                        if (retry && l) {
                            l->checkMainUpdate();
                        }
                    },
                    RETRY_TEXT);
                return;
            }
            login->finishMainUpdate();
        },
        {}, false);
}

// In a direct launch this code loads the tables itself; otherwise the menu is told to go on.
void Login::finishMainUpdate() {
    if (_host.user->DirectlyOpen) {
        loadTablesThenDirect();
    } else {
        callMenu(MENU_LOADED_DATA);
    }
}

}  // namespace orvella
