#include "engine/platform/ShareService.h"

namespace engine {

// Out of line so the interface has a home in the host bridge's library (the backends link it).
ShareService::~ShareService() = default;

}  // namespace engine
