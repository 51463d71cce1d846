// BundleOnce: one asset bundle that its owner loads once, on first need, for every piece of code
// that waits for it. A window's sounds, say, are asked for by the first name it reads; a second
// reading asked for while the sounds still load waits for the same load rather than starting
// another, and every later one gets the bundle at once.
//
// Contract:
// - Every waiter runs exactly once: with the bundle, or with none when the load failed (each
//   waiter of that load hears of the failure once, and the next Request tries again).
// - A waiter runs before Request returns when the bundle is loaded (or the load fails at once),
//   otherwise on the frame ResourceManager delivers the bundle, in request order.
// - No waiter runs after Reset() or after this object is gone, not even the rest of a batch that
//   is being run when it happens. A waiter of a member may therefore use its owner.
//
// Each load is one use of the bundle in ResourceManager; the owner releases it (a window lists
// the name in LoadAbList).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AssetBundle;
}  // namespace engine

namespace orvella {

class ResourceManager;

class BundleOnce {
public:
    using BundlePtr = std::shared_ptr<engine::AssetBundle>;
    using Waiter = std::function<void(const BundlePtr&)>;

    // `resources` none: ResourceManager::Instance(), looked up at the first load.
    explicit BundleOnce(std::string name, ResourceManager* resources = nullptr);
    ~BundleOnce();
    BundleOnce(const BundleOnce&) = delete;
    BundleOnce& operator=(const BundleOnce&) = delete;

    void Request(Waiter waiter);
    // Forgets the bundle and the waiters that have not run: they never will (the owner closes).
    void Reset();

    const std::string& Name() const { return _name; }
    // None until a load succeeded.
    const BundlePtr& Bundle() const { return _bundle; }
    bool IsLoading() const { return _loading; }

private:
    void answer(std::uint64_t load, std::shared_ptr<bool> live, BundlePtr bundle);

    std::string _name;
    ResourceManager* _resources;
    BundlePtr _bundle;
    bool _loading = false;
    std::uint64_t _load = 0;  // the number of the load in flight, to tell a late second answer
    std::vector<Waiter> _waiters;
    // True while this object and its current waiters live; Reset and the destructor set it false
    // and a load's answer reads it before it touches anything.
    std::shared_ptr<bool> _live = std::make_shared<bool>(true);
};

}  // namespace orvella
