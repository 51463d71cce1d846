// SQLite's write-ahead log while the server runs: it is copied into the database file, and it
// stays bounded under sustained writes, also with readers always busy.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/Store.h"
#include "server/detail/WalCheckpointer.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// Waits for `done`, bounded by the wall clock.
template <typename F>
bool WaitFor(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class WalCheckpointTest : public ::testing::Test {
protected:
    std::unique_ptr<Store> Open(int connections) {
        auto store = OpenSqlStore(OpenSqliteDatabase(file, connections, false));
        LoginClient device;
        device.deviceId = "wal-test";
        user = store->TouristLogin(device, 1).id;
        return store;
    }
    TempDir dir;
    const std::string file = (dir.path() / "orvella.db").string();
    std::int64_t user = 0;
};

TEST_F(WalCheckpointTest, TheLogIsCopiedIntoTheDatabaseWhileTheStoreIsOpen) {
    auto store = Open(2);
    const std::int64_t before = FileSize(file);
    for (int i = 0; i < 200; ++i) store->SaveGrade(user, "course-" + std::to_string(i), i % 100, i);
    // The grades reach the database file (not only the log) with no further write.
    EXPECT_TRUE(WaitFor([&] { return FileSize(file) > before + 16 * 1024; }))
        << "database file " << FileSize(file) << " bytes, log " << FileSize(file + "-wal");
}

TEST_F(WalCheckpointTest, TheLogStaysBoundedUnderSustainedGradeSavesWithBusyReaders) {
    auto store = Open(8);
    constexpr int WRITERS = 4, SAVES_PER_WRITER = 4000;
    std::atomic<bool> writing{true};
    std::atomic<std::int64_t> largestLog{0};
    auto note = [&] {
        const std::int64_t size = FileSize(file + "-wal");
        std::int64_t seen = largestLog.load();
        while (size > seen && !largestLog.compare_exchange_weak(seen, size)) {
        }
    };
    // Readers that always hold a snapshot somewhere keep a passive checkpoint from catching up.
    std::vector<std::thread> threads;
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            while (writing) store->LatestGrades(user);
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < SAVES_PER_WRITER; ++i) {
                store->SaveGrade(user, "c" + std::to_string(w) + "-" + std::to_string(i % 500),
                                 i % 101, i);
                if (i % 25 == 0) note();
            }
        });
    }
    for (auto& t : writers) t.join();
    note();
    writing = false;
    for (auto& t : threads) t.join();

    // A frame is a 4 KiB page and its 24-byte header; a writer cuts the log at HARD_FRAMES, so
    // twice that leaves room for a cut that had to wait for a running checkpoint.
    const std::int64_t bound = std::int64_t{2} * detail::WalCheckpointer::HARD_FRAMES * (4096 + 24);
    std::cout << WRITERS * SAVES_PER_WRITER << " grade saves: largest log " << largestLog.load()
              << " bytes, database file " << FileSize(file) << " bytes\n";
    EXPECT_LE(largestLog.load(), bound);
    EXPECT_EQ(store->CountGrades(user), WRITERS * SAVES_PER_WRITER);
    // Once the writes stop the log comes down to the restart size.
    EXPECT_TRUE(WaitFor([&] {
        store->SaveGrade(user, "settle", 1, 1);
        return FileSize(file + "-wal") <= detail::WalCheckpointer::JOURNAL_SIZE_LIMIT;
    })) << FileSize(file + "-wal");
}

}  // namespace
}  // namespace orvella::testing
