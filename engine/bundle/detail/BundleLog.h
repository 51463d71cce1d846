#pragma once
// Log lines of the bundle module, tagged "[bundle]".

#include <spdlog/spdlog.h>

#define BUNDLE_LOG_WARN(...) ::spdlog::warn("[bundle] " __VA_ARGS__)
#define BUNDLE_LOG_ERROR(...) ::spdlog::error("[bundle] " __VA_ARGS__)
