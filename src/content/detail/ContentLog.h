#pragma once
// Log lines of the content module, tagged "CONTENT:".

#include <spdlog/spdlog.h>

#define CONTENT_LOG_INFO(...) ::spdlog::info("CONTENT: " __VA_ARGS__)
#define CONTENT_LOG_WARN(...) ::spdlog::warn("CONTENT: " __VA_ARGS__)
#define CONTENT_LOG_ERROR(...) ::spdlog::error("CONTENT: " __VA_ARGS__)
