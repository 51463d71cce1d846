/*
 * Pins down when a bundle load answers and how long the bundle stays open. Load on a closed bundle
 * answers on a later frame, on an open one inside the call; outside debug mode a missing file also
 * answers at once, with no bundle. A Load that gets its bundle counts one user, a dependent counts
 * one on its dependency, and a bundle closes when the last of them is gone, so each such Load
 * needs its own Unload.
 */
#include "tests/src/content/ContentFixture.h"

using namespace orvella;
using orvella::testing::ContentFixture;

using ResourceManagerTest = ContentFixture;

TEST_F(ResourceManagerTest, CountsUsersOverLoadLoadUnloadUnload) {
    WriteBundle("atlas/testpanel.assetbundle", {{"bg", "x"}});
    std::shared_ptr<engine::AssetBundle> first, second;
    _resources.Load("Atlas/testPanel", [&](auto b) { first = b; });
    EXPECT_FALSE(first);  // a closed bundle answers on a later frame
    RunUntilIdle();
    ASSERT_TRUE(first);
    _resources.Load("Atlas/testPanel", [&](auto b) { second = b; });
    EXPECT_EQ(second, first);  // an open bundle answers at once
    EXPECT_EQ(_resources.RefCount("Atlas/testPanel"), 2);

    auto asset = first->LoadText("bg");
    _resources.Unload("Atlas/testPanel");
    EXPECT_TRUE(_resources.IsOpen("atlas/testpanel.assetbundle"));
    // Two loads, one unload: one user is left, so the bundle and its assets stay.
    EXPECT_EQ(_resources.RefCount("Atlas/testPanel"), 1);
    EXPECT_TRUE(asset);
    // first still holds the AssetBundle object here; the count, not that pointer, decides when the
    // assets go.
    _resources.Unload("ATLAS/TESTPANEL");
    EXPECT_FALSE(_resources.IsOpen("Atlas/testPanel"));
    EXPECT_FALSE(asset);                   // assets die with their bundle
    _resources.Unload("Atlas/testPanel");  // not open: nothing happens
    EXPECT_EQ(_resources.RefCount("Atlas/testPanel"), 0);
}

TEST_F(ResourceManagerTest, NamesFoldCaseAndLoadWithoutCallbackDoesNothing) {
    WriteBundle("config/coursedata.assetbundle", {{"CourseData", "h\n"}});
    EXPECT_EQ(ResourceManager::BundleFileName("config/CourseData"),
              "config/coursedata.assetbundle");
    // With nobody to answer, the bundle is not even opened, so no count is left that would need an
    // Unload.
    _resources.Load("config/CourseData", {});
    EXPECT_FALSE(_resources.IsOpening("config/CourseData"));
    RunUntilIdle();
    EXPECT_FALSE(_resources.IsOpen("config/CourseData"));

    int calls = 0;
    // A bundle adds 1 and none adds 100, so a sum of 2 means that both got one.
    _resources.Load("config/CourseData", [&](auto b) { calls += b ? 1 : 100; });
    _resources.Load("CONFIG/coursedata", [&](auto b) { calls += b ? 1 : 100; });
    RunUntilIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(_resources.OpenCount(), 1u);
    EXPECT_EQ(_resources.RefCount("config/coursedata"), 2);
}

TEST_F(ResourceManagerTest, MissingFileAnswersNoneAtOnceWithTheErrorLine) {
    bool called = false;
    _resources.Load("course/Nope/config", [&](auto b) {
        called = true;
        EXPECT_FALSE(b);
    });
    EXPECT_TRUE(called);
    EXPECT_NE(Log().find("该资源不存在:course/nope/config.assetbundle"), std::string::npos);
    EXPECT_FALSE(_resources.HasPendingLoads());

    called = false;
    // A name that climbs out of the root also gets none inside the call.
    _resources.Load("../../etc/passwd", [&](auto b) {
        called = true;
        EXPECT_FALSE(b);
    });
    EXPECT_TRUE(called);
}

TEST_F(ResourceManagerTest, DebugModeReadsTheStreamingFolderAndTriesAbsentFiles) {
    WriteBundle("sounds/course.assetbundle", {{"1", "clip"}}, _root / "streaming");
    _resources.DebugMode = true;
    std::vector<std::string> got;
    _resources.Load("sounds/course", [&](auto b) { got.push_back(b ? "bundle" : "none"); });
    // Outside debug mode this absent file would be answered inside Load.
    _resources.Load("sounds/absent", [&](auto b) { got.push_back(b ? "bundle" : "none"); });
    EXPECT_TRUE(got.empty());  // both are attempted, answers come later
    RunUntilIdle();
    // The two answers may come in either order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"bundle", "none"}));
    EXPECT_FALSE(_resources.IsOpen("sounds/absent"));
}

TEST_F(ResourceManagerTest, OverlappingLoadsShareOneReadAndCountEachUser) {
    WriteBundle("a.assetbundle", {{"t", "x"}});
    std::vector<std::shared_ptr<engine::AssetBundle>> got;
    _resources.Load("a", [&](auto b) { got.push_back(b); });
    // Joins the read begun above, since no frame has run in between; the name differs only in
    // case.
    _resources.Load("A", [&](auto b) { got.push_back(b); });
    EXPECT_TRUE(_resources.IsOpening("a"));
    RunUntilIdle();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0]);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(_resources.RefCount("a"), 2);
}

TEST_F(ResourceManagerTest, DependenciesStayOpenWhileADependentIsOpen) {
    WriteBundle("model1.assetbundle", {{"m", "1"}});
    WriteBundle("model2.assetbundle", {{"m", "2"}});
    WriteBundle("materials.assetbundle", {{"mat", "shared"}});
    WriteBundle("textures.assetbundle", {{"tex", "pixels"}});
    WriteManifest({{"model1.assetbundle", {"materials.assetbundle"}},
                   {"model2.assetbundle", {"materials.assetbundle"}},
                   {"materials.assetbundle", {"textures.assetbundle"}},
                   {"textures.assetbundle", {}}});
    bool bDepsOpenAtCallback = false;
    _resources.Load("model1", [&](auto b) {
        ASSERT_TRUE(b);
        bDepsOpenAtCallback = _resources.IsOpen("materials") && _resources.IsOpen("textures");
    });
    _resources.Load("model2", [&](auto) {});
    RunUntilIdle();
    EXPECT_TRUE(bDepsOpenAtCallback);
    // Both models hold materials, which makes 2; only materials itself holds textures, so that is
    // 1 and not 2.
    EXPECT_EQ(_resources.RefCount("materials"), 2);
    EXPECT_EQ(_resources.RefCount("textures"), 1);

    // A user of the dependency itself.
    _resources.Load("textures", [](auto) {});
    _resources.Unload("model1");
    EXPECT_TRUE(_resources.IsOpen("materials"));
    // The last dependent goes, so materials closes and lets go of textures, which stays open for
    // its direct user alone.
    _resources.Unload("model2");
    EXPECT_FALSE(_resources.IsOpen("materials"));
    EXPECT_TRUE(_resources.IsOpen("textures"));
    _resources.Unload("textures");
    EXPECT_EQ(_resources.OpenCount(), 0u);
}

TEST_F(ResourceManagerTest, ADependencyCycleNeitherHangsNorLeaks) {
    WriteBundle("a.assetbundle", {{"t", "a"}});
    WriteBundle("b.assetbundle", {{"t", "b"}});
    WriteManifest({{"a.assetbundle", {"b.assetbundle"}}, {"b.assetbundle", {"a.assetbundle"}}});
    bool called = false;
    _resources.Load("a", [&](auto b) { called = b != nullptr; });
    RunUntilIdle();
    EXPECT_TRUE(called);
    // a and b name each other. If each kept counting the other as a user, neither would reach zero
    // after this one Unload.
    _resources.Unload("a");
    EXPECT_EQ(_resources.OpenCount(), 0u);
}

TEST_F(ResourceManagerTest, UnloadWhileOpeningClosesOnArrival) {
    WriteBundle("a.assetbundle", {{"t", "a"}});
    WriteBundle("dep.assetbundle", {{"t", "d"}});
    WriteManifest({{"a.assetbundle", {"dep.assetbundle"}}, {"dep.assetbundle", {}}});
    int calls = 0;
    _resources.Load("a", [&](auto b) {
        ++calls;
        EXPECT_TRUE(b);
    });
    _resources.Unload("a");  // the window closed before its bundle came
    // The load is not cancelled: its callback still gets the bundle once, and then a and dep both
    // close.
    RunUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(_resources.OpenCount(), 0u);
}

TEST_F(ResourceManagerTest, ACorruptBundleAnswersNoneAndIsRetriedLater) {
    // The start of a ZIP header and nothing useful after it: the file exists, so the load is tried
    // and fails in the reading.
    ASSERT_TRUE(
        WriteBytesToFile((_root / "bad.assetbundle").string(), {'P', 'K', 3, 4, 0, 0}, nullptr));
    int nones = 0;
    _resources.Load("bad", [&](auto b) { nones += b ? 0 : 1; });
    RunUntilIdle();
    EXPECT_EQ(nones, 1);
    EXPECT_FALSE(_resources.IsOpen("bad"));
    // The failure is not remembered: once the file is good, the same name loads.
    WriteBundle("bad.assetbundle", {{"t", "fixed"}});
    std::shared_ptr<engine::AssetBundle> got;
    _resources.Load("bad", [&](auto b) { got = b; });
    RunUntilIdle();
    EXPECT_TRUE(got);
}
