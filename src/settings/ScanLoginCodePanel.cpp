#include "src/settings/ScanLoginCodePanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/qr/QrCode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/net/Constant.h"
#include "src/net/ServerReply.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"

namespace orvella {
namespace {

std::string DescOf(const nlohmann::json& reply) { return ReplyText(reply, "desc").value_or(""); }

const nlohmann::json& DataOf(const nlohmann::json& reply) {
    static const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json* data = ReplyValue(reply, "data");
    return data != nullptr ? *data : none;
}

}  // namespace

void ScanLoginCodePanel::Begin(const std::string& prompt, std::function<void()> onLogin) {
    Stop();
    _onLogin = std::move(onLogin);
    if (engine::SceneObject* text = GetSceneObject().Find("Text")) {
        if (auto* t = text->GetComponent<engine::Text>()) {
            t->SetText(prompt);
        }
    }
    GetSceneObject().SetActive(true);
    requestLink();
}

void ScanLoginCodePanel::Stop() {
    ++_generation;
    _bRequestScan = false;
    _pollsWaited = 0;
    if (Timing::HasInstance()) {
        Timing::Instance().RemoveTimingEventsByBelong(TIMER_OWNER);
    }
}

void ScanLoginCodePanel::OnDisable() { Stop(); }
void ScanLoginCodePanel::OnDestroy() { Stop(); }

void ScanLoginCodePanel::requestLink() {
    WebRequest* web = GameManager::Instance().GetWebRequest();
    UserInfoManager* user = UserInfoManager::Instance();
    if (web == nullptr || user == nullptr) {
        engine::Log::Error("SETTINGS: no network services for the scan login");
        return;
    }
    ++_linksFetched;
    engine::Ref<ScanLoginCodePanel> self(this);
    Timing::Instance().AddTimingEvent(
        LINK_RETRY_TIMER, LINK_RETRY_SECONDS,
        [self] {
            if (self && !self->_bRequestScan) {
                self->requestLink();
            }
        },
        TIMER_OWNER);
    const unsigned generation = _generation;
    web->HttpRequest({{"token", user->GetToken()}}, Constant::HTTP_PHONE_SCAN_LOGIN,
                     [self, generation](const std::string& code, const nlohmann::json& reply) {
                         if (self && self->_generation == generation) {
                             self->onLink(code, reply);
                         }
                     });
}

void ScanLoginCodePanel::onLink(const std::string& code, const nlohmann::json& reply) {
    if (code != "1000") {
        Toast::Show(DescOf(reply));
        return;
    }
    const std::string link = ReplyText(DataOf(reply), "link").value_or("");
    const auto qr = link.empty() ? std::nullopt : engine::EncodeQr(link);
    if (!qr) {
        Toast::Show(BAD_LINK);
        return;
    }
    _link = link;
    _encoded = engine::QrTexture(*qr);
    if (engine::SceneObject* raw = GetSceneObject().Find("RawImage")) {
        if (auto* image = raw->GetComponent<engine::RawImage>()) {
            image->SetTexture(_encoded);
        }
    }
    if (!_bRequestScan) {
        _bRequestScan = true;
        poll();
    }
}

void ScanLoginCodePanel::poll() {
    if (!_bRequestScan) {
        return;
    }
    WebRequest* web = GameManager::Instance().GetWebRequest();
    UserInfoManager* user = UserInfoManager::Instance();
    if (web == nullptr || user == nullptr) {
        return;
    }
    // The server hands the sign-in to the first status request after the phone confirms, so a
    // second poll in flight beside it could take the sign-in and see its answer dropped when a new
    // link starts a new generation. One poll at a time; a poll whose answer never comes (offline:
    // no callback) is given up after a few periods so polling goes on.
    if (_pollsWaited > 0 && _pollsWaited < MAX_POLL_PERIODS_IN_FLIGHT) {
        ++_pollsWaited;
        scheduleNextPoll();
        return;
    }
    _pollsWaited = 1;
    engine::Ref<ScanLoginCodePanel> self(this);
    const unsigned generation = _generation;
    web->HttpRequest({{"token", user->GetToken()}, {"deviceId", MyUtils::GetDeviceId()}},
                     Constant::HTTP_GET_PHONE_SCAN_LOGIN_STATE,
                     [self, generation](const std::string& code, const nlohmann::json& reply) {
                         if (self && self->_generation == generation) {
                             self->_pollsWaited = 0;
                             self->onStatus(code, reply);
                         }
                     });
    scheduleNextPoll();
}

void ScanLoginCodePanel::scheduleNextPoll() {
    engine::Ref<ScanLoginCodePanel> self(this);
    // A fresh name each time: one timer per key, and the previous one may not have fired yet.
    Timing::Instance().AddTimingEvent(
        std::string(POLL_TIMER) + std::to_string(++_timerSerial), POLL_SECONDS,
        [self] {
            if (self) {
                self->poll();
            }
        },
        TIMER_OWNER);
}

void ScanLoginCodePanel::onStatus(const std::string& code, const nlohmann::json& reply) {
    if (code == CODE_EXPIRED) {
        // The link is spent: polling it can never succeed. Show a new one and poll that.
        Stop();
        requestLink();
        return;
    }
    if (code != "1000") {
        return;  // still waiting for the phone
    }
    Stop();
    if (UserInfoManager* user = UserInfoManager::Instance()) {
        user->InitUserInfo(DataOf(reply));
    }
    Toast::Show(LOGGED_IN);
    if (auto done = std::move(_onLogin)) {
        done();
    }
}

}  // namespace orvella
