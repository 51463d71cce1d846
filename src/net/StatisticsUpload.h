// The end-of-app upload of the in-memory event counts (kept only on the vovozazez channel): one
// request "statistics/saveData" with "value" = a JSON object event id -> count and "token". The
// reply is ignored; a failed upload is lost.
#pragma once

#include <map>
#include <string>

#include "src/net/SignalType.h"

namespace orvella {

class WebRequest;

// Sends the counts when the channel keeps them and there is something to send; answers whether
// a request went out.
bool UploadStatistics(WebRequest& web, SignalType channel,
                      const std::map<std::string, int>& recordDc, const std::string& token);

}  // namespace orvella
