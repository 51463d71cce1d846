/*
 * Logs the exception being handled by rethrowing it to recover its type; outside a handler the
 * bare throw would terminate.
 */
#include "engine/core/Coroutine.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine::detail {

void LogCoroutineException() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("CORE: coroutine ended by an exception: {}", e.what());
    } catch (...) {
        Log::Error("CORE: coroutine ended by an unknown exception");
    }
}

}  // namespace engine::detail
