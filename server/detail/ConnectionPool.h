// A fixed pool of connections shared by the two drivers.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "server/SqlDatabase.h"

namespace orvella::detail {

// Threads take a connection from the idle list and block while it is empty. `_mutex` guards the
// list. Each lease is handed a reference to the pool, so the pool must outlive it.
class PooledDatabase : public SqlDatabase {
public:
    Lease Acquire() override {
        std::unique_lock lock(_mutex);
        _available.wait(lock, [this] { return !_idle.empty(); });
        auto connection = std::move(_idle.back());
        _idle.pop_back();
        return Lease(*this, std::move(connection));
    }

protected:
    // Wakes no waiter, so fill the pool before threads call Acquire.
    void Add(std::unique_ptr<SqlConnection> connection) {
        std::lock_guard lock(_mutex);
        _idle.push_back(std::move(connection));
    }
    void Release(std::unique_ptr<SqlConnection> connection) override {
        {
            std::lock_guard lock(_mutex);
            _idle.push_back(std::move(connection));
        }
        // One returned connection can serve one waiter; notifying after unlocking lets it take the
        // mutex at once.
        _available.notify_one();
    }

private:
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<SqlConnection>> _idle;
};

}  // namespace orvella::detail
