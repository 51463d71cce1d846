/*
 * Packs the event counts into a single form field and hands them to WebRequest.
 */
#include "src/net/StatisticsUpload.h"

#include <nlohmann/json.hpp>

#include "src/net/Constant.h"
#include "src/net/WebRequest.h"

namespace orvella {

bool UploadStatistics(WebRequest& web, SignalType channel,
                      const std::map<std::string, int>& recordDc, const std::string& token) {
    if (channel != SignalType::vovozazez || recordDc.empty()) {
        return false;
    }
    nlohmann::json counts = nlohmann::json::object();
    for (const auto& [id, count] : recordDc) {
        counts[id] = count;
    }
    // Form fields are plain strings, so the object travels as its JSON text: a count of 2 for id
    // "a" becomes {"a":2}.
    FieldMap fields{{"value", counts.dump()}, {"token", token}};
    web.HttpRequest(fields, Constant::HTTP_SYNC_USER_ANALYSIS,
                    [](const std::string&, const nlohmann::json&) {});
    return true;
}

}  // namespace orvella
