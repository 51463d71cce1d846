#include "src/content/BundleOnce.h"

#include <optional>

#include "tests/src/content/ContentFixture.h"

using namespace orvella;
using orvella::testing::ContentFixture;

namespace {

// How a test bundle stands when the waiters ask for it.
enum class Start { Closed, AlreadyLoaded, MissingFile, UnreadableLater };
// What happens to the owner while the load runs.
enum class Owner { Stays, Destroyed, Reset };

struct Case {
    const char* name;
    Start start;
    int waiters;
    Owner owner;
    // Per waiter: how often it ran, and whether it got a bundle.
    int expectedRuns;
    bool expectBundle;
    bool answeredBeforeRequestReturns;
};

const Case CASES[] = {
    {"AlreadyLoaded", Start::AlreadyLoaded, 2, Owner::Stays, 1, true, true},
    {"LoadingOneWaiter", Start::Closed, 1, Owner::Stays, 1, true, false},
    {"LoadingSeveralWaiters", Start::Closed, 4, Owner::Stays, 1, true, false},
    {"MissingFileFailsAtOnce", Start::MissingFile, 3, Owner::Stays, 1, false, true},
    {"UnreadableFileFailsLater", Start::UnreadableLater, 3, Owner::Stays, 1, false, false},
    {"OwnerDestroyedWhileLoading", Start::Closed, 3, Owner::Destroyed, 0, false, false},
    {"OwnerResetWhileLoading", Start::Closed, 3, Owner::Reset, 0, false, false},
};

class BundleOnceTest : public ContentFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(BundleOnceTest, EveryWaiterRunsOnceUnlessTheOwnerWentFirst) {
    const Case& c = GetParam();
    const char* NAME = "sounds/course";
    const bool fileThere = c.start == Start::Closed || c.start == Start::AlreadyLoaded;
    if (fileThere) {
        WriteBundle("sounds/course.assetbundle", {{"1", "clip"}});
    }
    // Debug mode does not look for the file first: a worker tries it and answers none later.
    _resources.DebugMode = c.start == Start::UnreadableLater;
    std::optional<BundleOnce> once(std::in_place, NAME, &_resources);
    if (c.start == Start::AlreadyLoaded) {
        once->Request([](const BundleOnce::BundlePtr&) {});
        RunUntilIdle();
        ASSERT_TRUE(once->Bundle());
    }

    std::vector<int> runs(static_cast<size_t>(c.waiters), 0);
    std::vector<int> order;
    std::vector<bool> gotBundle(static_cast<size_t>(c.waiters), false);
    for (int i = 0; i < c.waiters; ++i) {
        once->Request([&, i](const BundleOnce::BundlePtr& bundle) {
            ++runs[static_cast<size_t>(i)];
            order.push_back(i);
            gotBundle[static_cast<size_t>(i)] = bundle != nullptr;
        });
    }
    const int ranAtOnce = static_cast<int>(order.size());
    EXPECT_EQ(ranAtOnce, c.answeredBeforeRequestReturns ? c.waiters : 0);
    if (c.owner == Owner::Destroyed) once.reset();
    if (c.owner == Owner::Reset) once->Reset();
    RunUntilIdle();

    for (int i = 0; i < c.waiters; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[static_cast<size_t>(i)], c.expectedRuns);
        if (c.expectedRuns > 0) {
            EXPECT_EQ(gotBundle[static_cast<size_t>(i)], c.expectBundle);
        }
    }
    if (c.expectedRuns > 0) {
        std::vector<int> inRequestOrder(static_cast<size_t>(c.waiters));
        for (int i = 0; i < c.waiters; ++i) inRequestOrder[static_cast<size_t>(i)] = i;
        EXPECT_EQ(order, inRequestOrder);
    }
    if (once) {
        EXPECT_FALSE(once->IsLoading());
        EXPECT_EQ(once->Bundle() != nullptr, c.expectBundle);
    }
    // One load for all the waiters: the bundle is used once, not once a waiter (and that use is
    // the owner's to release, even when it went before the answer).
    EXPECT_EQ(_resources.RefCount(NAME), fileThere ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BundleOnceTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using BundleOnceRetryTest = ContentFixture;

TEST_F(BundleOnceRetryTest, AfterAFailureTheNextRequestLoadsAgain) {
    BundleOnce once("sounds/course", &_resources);
    int failures = 0;
    once.Request([&](const BundleOnce::BundlePtr& b) { failures += b ? 0 : 1; });
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(once.IsLoading());

    WriteBundle("sounds/course.assetbundle", {{"1", "clip"}});
    BundleOnce::BundlePtr got;
    once.Request([&](const BundleOnce::BundlePtr& b) { got = b; });
    EXPECT_TRUE(once.IsLoading());
    RunUntilIdle();
    EXPECT_TRUE(got);
    EXPECT_EQ(failures, 1);  // the first waiter heard of the failure only
}

TEST_F(BundleOnceRetryTest, AfterResetANewRequestLoadsAgainAndOnlyItsWaiterRuns) {
    WriteBundle("sounds/course.assetbundle", {{"1", "clip"}});
    BundleOnce once("sounds/course", &_resources);
    int before = 0, after = 0;
    once.Request([&](const BundleOnce::BundlePtr&) { ++before; });
    once.Reset();
    once.Request([&](const BundleOnce::BundlePtr& b) { after += b ? 1 : 100; });
    RunUntilIdle();
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
}

// A window that closes from a waiter (a failed atlas goes back) must not hear the rest.
TEST_F(BundleOnceRetryTest, WaitersAfterOneThatDestroysTheOwnerDoNotRun) {
    WriteBundle("sounds/course.assetbundle", {{"1", "clip"}});
    auto once = std::make_unique<BundleOnce>("sounds/course", &_resources);
    std::vector<std::string> ran;
    once->Request([&](const BundleOnce::BundlePtr&) { ran.push_back("first"); });
    once->Request([&](const BundleOnce::BundlePtr&) {
        ran.push_back("closes");
        once.reset();
    });
    once->Request([&](const BundleOnce::BundlePtr&) { ran.push_back("late"); });
    RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "closes"}));
}

TEST_F(BundleOnceRetryTest, WaitersAfterOneThatResetsDoNotRunAndOneAskingAgainRunsOnce) {
    WriteBundle("sounds/course.assetbundle", {{"1", "clip"}});
    BundleOnce once("sounds/course", &_resources);
    std::vector<std::string> ran;
    once.Request([&](const BundleOnce::BundlePtr&) {
        ran.push_back("first");
        // Loaded now: a request from inside a waiter runs at once, and only once.
        once.Request([&](const BundleOnce::BundlePtr&) { ran.push_back("nested"); });
    });
    once.Request([&](const BundleOnce::BundlePtr&) {
        ran.push_back("resets");
        once.Reset();
    });
    once.Request([&](const BundleOnce::BundlePtr&) { ran.push_back("late"); });
    RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "nested", "resets"}));
    EXPECT_FALSE(once.Bundle());
}

}  // namespace
