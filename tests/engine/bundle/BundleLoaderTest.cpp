/*
 * Checks that bundles load in the background but that their callbacks wait for the caller. Each
 * test writes bundle files to its own temporary folder, starts loads and waits until none is
 * pending. Completions are then delivered by Pump, or handed to a poster function when one is set.
 * Failed loads also complete, with a null bundle.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/bundle/BundleLoader.h"
#include "tools/bundle-writer/BundleWriter.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class BundleLoaderTest : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests of one run do not share files.
    void SetUp() override {
        _dir =
            fs::temp_directory_path() /
            ("orvella_loader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (_dir / name).string();
        EXPECT_TRUE(orvella::WriteBytesToFile(path, bytes, nullptr));
        return path;
    }

    // Pumps until every load has completed (worker threads finish in their own time).
    void Drain(BundleLoader& loader) {
        while (loader.PendingCount() > 0) std::this_thread::yield();
        // No pending loads means the workers are done, not that the callbacks have run; they run
        // inside this call.
        loader.Pump();
    }

    fs::path _dir;
};

}  // namespace

TEST_F(BundleLoaderTest, CompletesOnlyInsidePump) {
    orvella::BundleWriter w("a.assetbundle");
    w.AddText("t", "text", nullptr);
    std::string path = Write("a.assetbundle", w.Build());

    BundleLoader loader(2);
    std::vector<std::string> got;
    loader.LoadAsync(path, "a.assetbundle", [&](std::shared_ptr<AssetBundle> b) {
        ASSERT_TRUE(b);
        got.push_back(b->LoadText("t")->Text());
    });
    // A file that does not exist must still call back, with null, or a caller would wait for it
    // without end.
    loader.LoadAsync((_dir / "missing.assetbundle").string(), "missing.assetbundle",
                     [&](std::shared_ptr<AssetBundle> b) { got.push_back(b ? "?" : "none"); });
    // This holds even if a worker has already finished, because nothing has been pumped yet.
    EXPECT_TRUE(got.empty());
    Drain(loader);
    // Two workers may finish in either order, so the results are sorted before comparing.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"none", "text"}));
}

TEST_F(BundleLoaderTest, TruncatedFileCompletesWithNone) {
    orvella::BundleWriter w("a.assetbundle");
    w.AddAsset("big", AssetKind::Audio, std::vector<uint8_t>(100000, 7), ".ogg", nullptr);
    std::vector<uint8_t> bytes = w.Build();
    // Cuts off the last 100 bytes, so the file starts like a valid bundle but ends too early.
    bytes.resize(bytes.size() - 100);
    std::string path = Write("cut.assetbundle", bytes);
    BundleLoader loader(1);
    int calls = 0;
    loader.LoadAsync(path, "cut.assetbundle", [&](std::shared_ptr<AssetBundle> b) {
        ++calls;
        EXPECT_FALSE(b);
    });
    Drain(loader);
    EXPECT_EQ(calls, 1);
}

TEST_F(BundleLoaderTest, PosterReceivesCompletionsAndDestructionDropsThem) {
    orvella::BundleWriter w("a.assetbundle");
    w.AddText("t", "x", nullptr);
    std::string path = Write("a.assetbundle", w.Build());
    // The mutex, the list and the counter live outside the block because the posted functions are
    // used after the loader is destroyed.
    std::mutex m;
    std::vector<std::function<void()>> posted;
    int calls = 0;
    {
        BundleLoader loader(1);
        loader.SetMainThreadPoster([&](std::function<void()> f) {
            std::lock_guard lock(m);
            posted.push_back(std::move(f));
        });
        loader.LoadAsync(path, "a.assetbundle", [&](std::shared_ptr<AssetBundle>) { ++calls; });
        while (loader.PendingCount() > 0) std::this_thread::yield();
        // With a poster set, the completion has gone to it and Pump has nothing left to run.
        EXPECT_EQ(loader.Pump(), 0);
        ASSERT_EQ(posted.size(), 1u);
        // Plays the part of the main thread by running the posted function by hand.
        posted[0]();
        EXPECT_EQ(calls, 1);
        loader.LoadAsync(path, "a.assetbundle", [&](std::shared_ptr<AssetBundle>) { ++calls; });
        while (loader.PendingCount() > 0) std::this_thread::yield();
    }
    ASSERT_EQ(posted.size(), 2u);
    posted[1]();  // the loader is gone: its completion must not run
    EXPECT_EQ(calls, 1);
}
