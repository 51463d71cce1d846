#include "src/content/BundleOnce.h"

#include <utility>

#include "engine/core/Assert.h"
#include "src/content/ResourceManager.h"

namespace orvella {

BundleOnce::BundleOnce(std::string name, ResourceManager* resources)
    : _name(std::move(name)), _resources(resources) {}

BundleOnce::~BundleOnce() { *_live = false; }

void BundleOnce::Request(Waiter waiter) {
    ORVELLA_ASSERT(static_cast<bool>(waiter), "BundleOnce::Request() without a waiter", return);
    if (_bundle) {
        // A copy: the waiter may Reset this object, or destroy it with its owner.
        const BundlePtr bundle = _bundle;
        waiter(bundle);
        return;
    }
    _waiters.push_back(std::move(waiter));
    if (_loading) {
        return;
    }
    _loading = true;
    const std::uint64_t load = ++_load;
    std::shared_ptr<bool> live = _live;
    ResourceManager& resources = _resources != nullptr ? *_resources : ResourceManager::Instance();
    // A missing file answers before Load returns, so everything above is in place already.
    resources.Load(_name, [this, load, live](std::shared_ptr<engine::AssetBundle> bundle) {
        if (*live) answer(load, live, std::move(bundle));
    });
}

void BundleOnce::answer(std::uint64_t load, std::shared_ptr<bool> live, BundlePtr bundle) {
    ORVELLA_ASSERT(_loading && load == _load, "BundleOnce: a bundle load answered twice", return);
    _loading = false;
    _bundle = bundle;
    // Taken out first: a waiter that asks again after a failure starts a new load with waiters
    // of its own, and none of these runs twice.
    std::vector<Waiter> waiters = std::move(_waiters);
    _waiters.clear();
    // Only locals from here on: a waiter may close or destroy the owner, and with it this object.
    for (Waiter& waiter : waiters) {
        if (!*live) {
            return;
        }
        waiter(bundle);
    }
}

void BundleOnce::Reset() {
    *_live = false;
    _live = std::make_shared<bool>(true);
    _bundle.reset();
    _loading = false;
    _waiters.clear();
}

}  // namespace orvella
