/*
 * Awaits a bundle load from a coroutine on a headless engine, where the stepped frames alone
 * deliver the result because the test never calls the manager's update itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/testing/HeadlessHarness.h"
#include "src/content/ResourceManager.h"
#include "tools/bundle-writer/BundleWriter.h"

using namespace orvella;
namespace fs = std::filesystem;

namespace {
struct Runner : engine::Component {};
}  // namespace

TEST(ResourceManagerEngine, CoroutineAwaitsALoadDeliveredByTheFrameLoop) {
    // The process id keeps concurrent runs out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("orvella_rm_engine_" + std::to_string(::getpid()));
    fs::remove_all(root);
    BundleWriter w("a.assetbundle");
    w.AddText("t", "hello", nullptr);
    ASSERT_TRUE(w.WriteFile((root / "sounds/course.assetbundle").string(), nullptr));

    engine::HeadlessHarness h;
    ResourceManager resources(1);
    resources.SetLocalRoot(root.string());
    resources.AttachTo(h.GetEngine());
    auto* runner = h.CreateWith<Runner>("runner");
    std::string text;
    int64_t startFrame = -1, doneFrame = -1;
    // Kept in a named local: the coroutine reaches its captures through this lambda after
    // suspending, so a temporary would dangle.
    auto routine = [&]() -> engine::Coroutine {
        startFrame = h.GetEngine().GetTime().FrameCount();
        // Mixed case on purpose: the file and the count checked below use the lower-case name.
        std::shared_ptr<engine::AssetBundle> bundle =
            co_await resources.LoadOperation("Sounds/Course");
        // Set even for a null bundle, so a failed load ends the wait and shows up as empty text.
        doneFrame = h.GetEngine().GetTime().FrameCount();
        if (bundle) text = bundle->LoadText("t")->Text();
    };
    h.Step();
    runner->StartCoroutine(routine());
    EXPECT_TRUE(h.RunUntilDone([&] { return doneFrame >= 0; }));
    EXPECT_EQ(text, "hello");
    EXPECT_GT(doneFrame, startFrame);  // a closed bundle arrives on a later frame
    EXPECT_EQ(resources.RefCount("sounds/course"), 1);
    resources.UnloadAll();
    fs::remove_all(root);
}
