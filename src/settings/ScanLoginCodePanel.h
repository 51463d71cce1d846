// ScanLoginCodePanel: the TV's login by phone. It asks the server for a link ("login/getQrcode"),
// shows it as a QR code on "RawImage" (engine QR module, one sharp texel per module) and asks
// every 3 s whether a phone has confirmed it ("login/getLoginStatus"). "1000" carries the phone
// account: the user record is filled and the callback runs. "1044" (still waiting) and other
// refusals keep polling; "1045" (the link expired, was used or is unknown) fetches a new link and
// shows its code, so a TV left open for a long time never shows a dead code. A link that does
// not come is asked for again every 10 s.
//
// Polling stops when the panel is hidden, stopped or destroyed (its window closed): the timers
// of owner "RegisterPanel" are removed and replies still on their way are dropped. Polls go out
// every 3 s whether or not the previous one was answered, so a reply lost to a network error
// does not end the polling.
//
// Template: "Text" (the prompt) and "RawImage" on the panel's object ("scan").
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"

namespace orvella {

class ScanLoginCodePanel : public engine::Component {
    ORVELLA_COMPONENT(ScanLoginCodePanel)

public:
    static constexpr const char* TIMER_OWNER = "RegisterPanel";
    static constexpr const char* POLL_TIMER = "requestScanSucceed";
    static constexpr float POLL_SECONDS = 3.0f;
    // A link that did not come (no network, a refusal) is asked for again after this long.
    static constexpr const char* LINK_RETRY_TIMER = "requestScanLink";
    static constexpr float LINK_RETRY_SECONDS = 10.0f;
    static constexpr const char* CODE_EXPIRED = "1045";
    static constexpr const char* BAD_LINK = "二维码信息错误!";
    static constexpr const char* LOGGED_IN = "登陆成功！";

    // Shows the prompt, fetches a link and polls until a phone confirms; onLogin(data) gets the
    // login reply's data after InitUserInfo.
    void Begin(const std::string& prompt, std::function<void()> onLogin);
    // Stops polling and drops replies on their way.
    void Stop();

    // ---- Queries (tests, diagnostics) ----
    bool IsPolling() const { return _bRequestScan; }
    const std::string& Link() const { return _link; }
    const engine::TexturePtr& Picture() const { return _encoded; }
    int LinksFetched() const { return _linksFetched; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void requestLink();
    void onLink(const std::string& code, const nlohmann::json& reply);
    void poll();
    void onStatus(const std::string& code, const nlohmann::json& reply);
    void scheduleNextPoll();

    std::function<void()> _onLogin;
    std::string _link;
    engine::TexturePtr _encoded;
    bool _bRequestScan = false;
    int _linksFetched = 0;
    int _timerSerial = 0;
    unsigned _generation = 0;
    // Poll periods the status request in flight has been waited for (0: none in flight).
    int _pollsWaited = 0;
    static constexpr int MAX_POLL_PERIODS_IN_FLIGHT = 4;
};

}  // namespace orvella
