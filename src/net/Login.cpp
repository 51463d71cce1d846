#include "src/net/Login.h"

#include <algorithm>
#include <charconv>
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

std::function<Login::Host()>& hostFactory() {
    static std::function<Login::Host()> factory;
    return factory;
}

bool localFileExists(const std::string& relative) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Constant::RES_LOCAL_ADDRESS + relative, ec);
}

constexpr const char* SUCCESS = "1000";
// The main packages, updated in this order.
constexpr const char* MAIN_PACKAGES[] = {"atlas", "sounds", "config"};

}  // namespace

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
    auto order = *va <=> *vb;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void Login::SetHostFactory(std::function<Host()> factory) { hostFactory() = std::move(factory); }

void Login::SetHost(Host host) {
    _host = std::move(host);
    _bHasHost = true;
}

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
            login->UserLogin(std::move(done));
        } else if (done) {
            done();
        }
    });

    UserInfoManager& user = *_host.user;
    if (_host.netAvailable && _host.netAvailable()) {
        UserLogin({});
    } else if (_host.signal == SignalType::didaduvari) {
        if (user.UserFirstLogin()) {
            quitDialog();
        } else {
            loadTablesThenDirect();
        }
    } else if (!localFileExists(MANIFEST_FILE) || user.UserFirstLogin() || !tablesOnDevice()) {
        quitDialog();
    } else {
        user.GetAppLocalData();
        if (user.DirectlyOpen) {
            loadTablesThenDirect();
        } else {
            callMenu(MENU_LOADED_DATA);
        }
    }
    if (_host.initSpellDataConfig) {
        _host.initSpellDataConfig();
    }
    if (_host.keepScreenOn) {
        _host.keepScreenOn();
    }
}

// The content tables come from the "config" package; one cut off half-way by a killed start
// holds no usable tables, and offline nothing can repair it.
bool Login::tablesOnDevice() const {
    return _host.bundleDebugMode || IsPackagePresent(Constant::RES_LOCAL_ADDRESS, "config");
}

void Login::quitDialog() {
    UserPrompts* prompts = _host.prompts;
    prompts->PlaySound(NO_NET_SOUND);
    prompts->Confirm(
        FIRST_START_NEEDS_NET, [prompts](bool) { prompts->QuitApp(); }, "");
}

void Login::loadTablesThenDirect() {
    engine::Ref<Login> self(this);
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

std::string Login::descOf(const nlohmann::json& reply) {
    return ReplyText(reply, "desc").value_or("");
}

void Login::toastDesc(const nlohmann::json& reply) { _host.prompts->Toast(descOf(reply)); }

void Login::UserLogin(std::function<void()> completion) {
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
        _host.requestVoiceUserId([self, completion](const std::string& userId) {
            Login* login = self.Get();
            if (!login) {
                return;
            }
            login->_host.user->GetUserInfo().UserId = userId;
            if (completion) {
                login->touristsLogin(completion);
                return;
            }
            login->touristsLogin([self] {
                if (Login* l = self.Get()) {
                    l->getMenuInfoFromServer();
                }
            });
        });
        return;
    }
    if (_host.user->GetUserSecret().empty()) {
        touristsLogin(std::move(completion));
    } else {
        quickLogin(std::move(completion));
    }
}

void Login::touristsLogin(std::function<void()> completion) {
    UserInfoManager& user = *_host.user;
    const std::string deviceId =
        _host.signal == SignalType::duzodAudio ? user.GetUserInfo().UserId : _host.deviceId;
    FieldMap fields = {
        {"deviceId", deviceId}, {"deviceModel", _host.deviceModel}, {"sig", user.GetSigName()}};
    engine::Ref<Login> self(this);
    _host.web->HttpRequest(
        std::move(fields), Constant::HTTP_LOGIN_TOURIST,
        [self, completion](const std::string& code, const nlohmann::json& reply) {
            Login* login = self.Get();
            if (!login) {
                return;
            }
            if (code != SUCCESS && code != "1038") {
                login->toastDesc(reply);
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
            login->getUserInfo();
            if (completion) {
                completion();
            } else {
                login->getMenuInfoFromServer();
            }
            if (code == "1038" && login->_host.signal != SignalType::apple &&
                login->_host.schedule) {
                const std::string desc = descOf(reply);
                login->_host.schedule(NEED_REGISTER_TIMER, NEED_REGISTER_SECONDS, [self, desc] {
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

void Login::quickLogin(std::function<void()> completion) {
    FieldMap fields = {{"secret", _host.user->GetUserSecret()}, {"version", _host.appVersion}};
    engine::Ref<Login> self(this);
    _host.web->HttpRequest(
        std::move(fields), Constant::HTTP_LOGIN_PHONE,
        [self, completion](const std::string& code, const nlohmann::json& reply) {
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
                login->touristsLogin(completion);
                if (code == "1041") {
                    login->toastDesc(reply);
                }
            } else {
                login->toastDesc(reply);
            }
        });
}

void Login::getUserInfo() {
    FieldMap fields = {{"token", _host.user->GetToken()}, {"version", _host.appVersion}};
    engine::Ref<Login> self(this);
    _host.web->HttpRequest(
        std::move(fields), Constant::HTTP_GET_TOURIST_INFO,
        [self](const std::string& code, const nlohmann::json& reply) {
            Login* login = self.Get();
            if (!login) {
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
                login->toastDesc(reply);
                return;
            }
            const nlohmann::json* found = ReplyValue(reply, "data");
            const nlohmann::json data = found ? *found : nlohmann::json::object();
            UserInfoManager& user = *login->_host.user;
            if (auto resUrl = ReplyText(data, "resUrl")) {
                Constant::RES_SERVER_ADDRESS = *resUrl;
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

void Login::checkAppUpdate(const std::string& newVersion) {
    const SignalType s = _host.signal;
    if (s != SignalType::test && s != SignalType::tarv && s != SignalType::rivereva) {
        return;
    }
    auto order = CompareAppVersions(newVersion, _host.appVersion);
    if (!order) {
        return;
    }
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
    const std::string notice = _strNotice;
    _host.schedule(SHOW_NOTICE_TIMER, SHOW_NOTICE_SECONDS, [self, notice] {
        if (Login* login = self.Get()) {
            login->_host.prompts->Confirm(
                notice, [](bool) {}, "");
        }
    });
}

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

void Login::finishMainUpdate() {
    if (_host.user->DirectlyOpen) {
        loadTablesThenDirect();
    } else {
        callMenu(MENU_LOADED_DATA);
    }
}

}  // namespace orvella
