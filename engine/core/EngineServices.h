// EngineServices: the one home of the engine's services — input state, tweens, the component
// registry, the UI event systems, the resource cache, audio, render settings … Each is made on
// first use, one per engine, and destroyed with the engine (after its scene, so OnDestroy still
// reaches them; in the reverse order of their making). A module reaches its own through the
// active engine:
//
//     TweenManager& TweenManager::Instance() { return engine::Services().Get<TweenManager>(); }
//
// A new engine starts with none, so nothing one test leaves behind reaches the next. Code that
// runs outside any engine (a tool, a parser's test) gets a store of its own that lasts for the
// process.
//
// Main thread only.
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class EngineServices {
public:
    EngineServices() = default;
    ~EngineServices() { Clear(); }
    EngineServices(const EngineServices&) = delete;
    EngineServices& operator=(const EngineServices&) = delete;

    // The service of type T, made with T's default constructor on first use. T's constructor may
    // itself reach other services.
    template <typename T>
    T& Get() {
        if (T* found = Find<T>()) {
            return *found;
        }
        auto holder = std::make_unique<Holder<T>>();
        T& service = holder->service;
        _entries.push_back({std::type_index(typeid(T)), std::move(holder)});
        return service;
    }

    // The service of type T if it was made; nullptr otherwise.
    template <typename T>
    T* Find() const {
        const std::type_index type(typeid(T));
        for (const Entry& e : _entries) {
            if (e.type == type) {
                return &static_cast<Holder<T>*>(e.holder.get())->service;
            }
        }
        return nullptr;
    }

    // Destroys every service, the latest made first. A destructor that reaches a service already
    // gone makes a fresh one, which goes next.
    void Clear() {
        while (!_entries.empty()) {
            Entry last = std::move(_entries.back());
            _entries.pop_back();
            last.holder.reset();
        }
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <typename T>
    struct Holder final : HolderBase {
        T service;
    };
    struct Entry {
        std::type_index type;
        std::unique_ptr<HolderBase> holder;
    };
    std::vector<Entry> _entries;
};

// The services of Engine::Active(); without an active engine, the process's own store.
EngineServices& Services();

}  // namespace engine
