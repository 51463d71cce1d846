#pragma once
// Log lines of the bundle module, tagged "BUNDLE:".

#include <spdlog/spdlog.h>

#define BUNDLE_LOG_WARN(...) ::spdlog::warn("BUNDLE: " __VA_ARGS__)
#define BUNDLE_LOG_ERROR(...) ::spdlog::error("BUNDLE: " __VA_ARGS__)
