// Singleton<T>: the single instance of a plain (non-scene) manager, made with T's parameterless
// constructor on first Instance() and kept for the whole run.
//
//   class ConfigManager : public Singleton<ConfigManager> {
//       friend class Singleton<ConfigManager>;
//       ConfigManager() = default;
//   };
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/MainThread.h"

namespace orvella {

template <typename T>
class Singleton {
public:
    static T& Instance() {
        ORVELLA_ASSERT(engine::IsMainThread(), "a manager reached off the main thread");
        if (!_instance) {
            _instance.reset(new T());
        }
        return *_instance;
    }

    static bool HasInstance() { return static_cast<bool>(_instance); }

    // Drops the instance so the next Instance() makes a fresh one. For tests only: the app's
    // plain managers live for the whole run.
    static void ResetInstanceForTests() { _instance.reset(); }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::unique_ptr<T> _instance;
};

}  // namespace orvella
