#include "src/platform/AnalysisManager.h"

#include <nlohmann/json.hpp>

#include "engine/sdk/Analytics.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AndroidManager.h"
#include "src/platform/AppChannel.h"
#include "src/platform/HostCalls.h"

namespace orvella {
namespace {

// Kept outside the instance, so the upload can be set before a manager exists; the local static is
// built on first use.
AnalysisManager::Upload& EndOfAppUpload() {
    static AnalysisManager::Upload upload;
    return upload;
}

std::string ChannelName() {
    if (const UserInfoManager* user = UserInfoManager::Instance()) {
        return user->GetSigName();
    }
    return std::string(SignalTypeName(AppChannel::Current()));
}

}  // namespace

SignalType AnalysisManager::channel() { return AppChannel::Current(); }

void AnalysisManager::SetEndOfAppUpload(Upload upload) { EndOfAppUpload() = std::move(upload); }

void AnalysisManager::InAnalysisManager() {
    if (channel() != SignalType::zodadi) {
        engine::Analytics::Get().Start(AppKey, ChannelName());
    }
    // Counted directly, not through RecordEvent, so no OPEN_APP event is sent from here.
    RecordMyself(AnalyticsEventID::OPEN_APP, 1);
}

void AnalysisManager::RecordEvent(AnalyticsEventID eventId, const std::string& label) {
    const std::string id(AnalyticsEventName(eventId));
    if (id.empty()) {
        return;  // a reserved value: never recorded
    }
    switch (channel()) {
        case SignalType::zodadi:
            engine::HostBridge::Current().CallStatic(hostcalls::RecordZodaDiEvent(id, label));
            break;
        // Leaves the switch but not the method, so the count below still runs.
        case SignalType::duzodAudio:
            break;
        case SignalType::viriz:
            AndroidManager::Instance().SendVirizEvent(id, label);
            break;
        default:
            engine::Analytics::Get().Event(id, label);
            break;
    }
    RecordMyself(eventId, 1);
}

void AnalysisManager::RecordPage(const std::string& pageName, bool isOpen) {
    if (channel() == SignalType::zodadi) {
        return;
    }
    if (isOpen) {
        engine::Analytics::Get().PageBegin(pageName);
    } else {
        engine::Analytics::Get().PageEnd(pageName);
    }
}

void AnalysisManager::RecordMyself(AnalyticsEventID type, int value) {
    if (channel() != SignalType::vovozazez) {
        return;
    }
    const std::string id(AnalyticsEventName(type));
    if (!id.empty()) {
        // A new id starts at 0: two CLICK_MODEL events of value 1 leave 1, then 2.
        _recordDc[id] += value;
    }
}

std::string AnalysisManager::RecordCountsJson() const {
    nlohmann::json value = nlohmann::json::object();
    for (const auto& [id, count] : _recordDc) {
        value[id] = count;
    }
    return value.dump();
}

void AnalysisManager::OnDestroy() {
    if (_recordDc.empty()) {
        return;
    }
    // An unset upload tests false, and the counts are then dropped.
    if (const Upload& upload = EndOfAppUpload()) {
        upload(_recordDc);
    }
}

}  // namespace orvella
