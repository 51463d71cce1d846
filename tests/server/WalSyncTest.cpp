// The group flush behind SQLite's full durability: a failed flush is an error for every writer it
// was meant to cover, and one flush covers every commit made before it began.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/SqlDatabase.h"
#include "server/detail/WalSync.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

TEST(WalSyncTest, AFailedFlushIsReportedToTheWriter) {
    TempDir dir;
    detail::WalSync sync((dir.path() / "missing.db-wal").string());
    const auto ticket = sync.Committed();
    EXPECT_THROW(sync.WaitDurable(ticket), StorageError);
}

TEST(WalSyncTest, OneFlushCoversEveryEarlierCommit) {
    TempDir dir;
    const auto wal = dir.path() / "store.db-wal";
    std::ofstream(wal) << "frames";
    detail::WalSync sync(wal.string());

    // Writers committing at once all come back durable.
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int i = 0; i < 16; ++i) {
        writers.emplace_back([&] {
            try {
                sync.WaitDurable(sync.Committed());
            } catch (const StorageError&) {
                ++failed;
            }
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failed, 0);

    // Two commits, one flush: the second waiter finds its commit covered and needs no file
    // (it is gone, so a second flush would fail).
    const auto first = sync.Committed();
    const auto second = sync.Committed();
    sync.WaitDurable(second);
    std::filesystem::remove(wal);
    EXPECT_NO_THROW(sync.WaitDurable(first));
    EXPECT_THROW(sync.WaitDurable(sync.Committed()), StorageError);
}

}  // namespace
}  // namespace orvella::testing
