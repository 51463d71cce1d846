// The distribution channel lives with the configuration that selects it (src/config); this
// header keeps the net module's include path for it.
#pragma once

#include "src/config/SignalType.h"
