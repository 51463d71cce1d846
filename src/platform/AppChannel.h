// AppChannel: the channel the app runs as (the store or partner build), as the host-call and
// analytics layer reads it. The controller (GameManager, a layer above) owns the value and
// installs the reader when it wakes (one per engine); until then the controller's default, tarv,
// answers.
//
// Main thread only.
#pragma once

#include <functional>

#include "src/config/SignalType.h"

namespace orvella {

class AppChannel {
public:
    using Reader = std::function<SignalType()>;

    static void SetReader(Reader reader);
    static SignalType Current();
};

}  // namespace orvella
