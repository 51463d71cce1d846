#pragma once
// Log lines of the content module, tagged "CONTENT:".

#include "engine/core/Log.h"

#define CONTENT_LOG_INFO(...) ::engine::Log::Info("CONTENT: " __VA_ARGS__)
#define CONTENT_LOG_WARN(...) ::engine::Log::Warn("CONTENT: " __VA_ARGS__)
#define CONTENT_LOG_ERROR(...) ::engine::Log::Error("CONTENT: " __VA_ARGS__)
