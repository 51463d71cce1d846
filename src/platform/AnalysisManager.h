// AnalysisManager: reports what the child does — windows opened and closed, courses, models,
// functions and AR entries used — by channel:
// - zodadi: events go to the channel's host class (AndroidManager); no pages, no SDK;
// - duzodAudio: events are not reported (pages are);
// - viriz: events go to the channel's host (AndroidManager::SendVirizEvent);
// - every other channel: events and pages go to the analytics SDK (engine/sdk).
// On the vovozazez channel every recorded event is also counted in memory (_recordDc); when the
// manager is destroyed at the end of the app the counts are handed to the end-of-app upload
// (SetEndOfAppUpload), as a JSON object event id -> count. Nothing is stored between runs.
//
// Analytics never blocks and never reports errors to the user.
//
// A scene-object single instance kept for the whole run (PersistentSingleton).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "src/app/PersistentSingleton.h"
#include "src/net/SignalType.h"
#include "src/platform/AnalyticsEventID.h"

namespace orvella {

class AnalysisManager : public PersistentSingleton<AnalysisManager> {
    ORVELLA_COMPONENT(AnalysisManager)

public:
    using Upload = std::function<void(const std::map<std::string, int>& recordDc)>;

    // The analytics service's app key (a setting: 24 lower-case hexadecimal characters).
    std::string AppKey;

    // Starts analytics: the SDK (unless zodadi) with AppKey and the channel's name, then counts
    // OPEN_APP once.
    void InAnalysisManager();
    void RecordEvent(AnalyticsEventID eventId, const std::string& label);
    void RecordPage(const std::string& pageName, bool isOpen);
    // Counts only on the vovozazez channel.
    void RecordMyself(AnalyticsEventID type, int value);

    const std::map<std::string, int>& RecordCounts() const { return _recordDc; }
    // The counts as the JSON text the upload sends ("{"OPEN_APP":1,…}").
    std::string RecordCountsJson() const;

    // Who sends the counts at the end of the app (the network layer sets it).
    static void SetEndOfAppUpload(Upload upload);

protected:
    void OnDestroy() override;

private:
    static SignalType channel();

    std::map<std::string, int> _recordDc;
};

}  // namespace orvella
