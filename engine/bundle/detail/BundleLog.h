#pragma once
// Log lines of the bundle module, tagged "BUNDLE:".

#include "engine/core/Log.h"

#define BUNDLE_LOG_WARN(...) ::engine::Log::Warn("BUNDLE: " __VA_ARGS__)
#define BUNDLE_LOG_ERROR(...) ::engine::Log::Error("BUNDLE: " __VA_ARGS__)
