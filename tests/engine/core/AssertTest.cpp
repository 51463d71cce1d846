// The engine's contracts stop a checking build at the fault (death tests, in AssertMode::Abort)
// and let a product build go on with the call site's recovery (AssertMode::LogAndRecover). Each
// test sets the mode it checks, so both halves run in every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Operation.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/testing/LogCapture.h"

namespace {

using engine::AssertMode;
using engine::ScopedAssertMode;

// Death tests fork a process that runs the test again from the start, so the engine's threads
// and statics of the parent cannot confuse the child.
class AssertDeathTest : public ::testing::Test {
protected:
    // Must run before the first EXPECT_DEATH, which reads the style. GoogleTest restores its flags
    // after each test, so the setting does not leak into others.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // A fixture member, so the re-run child process sets the mode too, before it reaches the fatal
    // statement.
    ScopedAssertMode _mode{AssertMode::Abort};
};

// The counterpart for misuse that must be survived: tests check both the state left behind and the
// exact number of failures counted.
class AssertRecoveryTest : public ::testing::Test {
protected:
    // Failures counted from this test's start.
    std::uint64_t Failures() const { return engine::AssertFailureCount() - _before; }

    ScopedAssertMode _mode{AssertMode::LogAndRecover};
    // Taken when the fixture is built, so failures from earlier tests in the same process are left
    // out.
    std::uint64_t _before = engine::AssertFailureCount();
};

// Joins before returning, so the lambdas may capture locals by reference and the caller can read
// the results without a race.
void OnWorker(const std::function<void()>& fn) { std::thread(fn).join(); }

// ---- Ref ----------------------------------------------------------------------------------

TEST_F(AssertDeathTest, AnEmptyOrExpiredRefDereferenced) {
    engine::Ref<engine::SceneObject> empty;
    EXPECT_DEATH((void)empty->Name(), "empty or expired Ref dereferenced");

    engine::HeadlessHarness h;
    engine::Ref<engine::SceneObject> gone = h.GetEngine().GetScene().CreateObject("gone");
    // The frame stepped after Destroy() lets the removal finish, so the Ref is expired and not
    // merely empty. This half goes through operator*, the one above through operator->.
    gone->Destroy();
    h.Step();
    EXPECT_DEATH((void)(*gone).Name(), "empty or expired Ref dereferenced");
}

TEST_F(AssertRecoveryTest, AnEmptyRefDereferencedGivesNullAsARawPointerWould) {
    engine::Ref<engine::SceneObject> empty;
    // Calls the operator by name, because empty->Name() would go on to call a member through the
    // null pointer.
    EXPECT_EQ(empty.operator->(), nullptr);
    EXPECT_EQ(Failures(), 1u);
}

// ---- Operation ----------------------------------------------------------------------------

TEST_F(AssertDeathTest, AnOperationCompletedTwiceOrReadEarly) {
    engine::Operation<int> twice;
    twice.Complete(1);
    // The first completion is legal and stays outside the macro, so a death can come only from the
    // second.
    EXPECT_DEATH(twice.Complete(2), "Operation completed twice");

    engine::Operation<> plain;
    plain.Complete();
    EXPECT_DEATH(plain.Complete(), "Operation completed twice");

    engine::Operation<std::string> early;
    // The expected message is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH((void)early.Result(), "Operation::Result\\(\\) read before completion");
}

TEST_F(AssertRecoveryTest, ASecondCompletionIsIgnoredAndAnEarlyResultReadsAsDefault) {
    engine::Operation<int> op;
    int calls = 0;
    op.OnComplete([&](const int&) { ++calls; });
    op.Complete(1);
    op.Complete(2);
    // The first value stands and the callback is not run again for the second.
    EXPECT_EQ(op.Result(), 1);
    EXPECT_EQ(calls, 1);

    engine::Operation<std::string> early;
    // The early read returns an empty string and leaves the operation pending. With the repeated
    // Complete above, that makes two failures.
    EXPECT_EQ(early.Result(), "");
    EXPECT_FALSE(early.IsDone());
    EXPECT_EQ(Failures(), 2u);
}

// ---- Engine::Frame ------------------------------------------------------------------------

TEST_F(AssertDeathTest, FrameReEnteredFromAPhaseHook) {
    engine::HeadlessHarness h;
    engine::Engine& e = h.GetEngine();
    // The hook runs inside a frame, so its own Frame() call is nested; the death happens within
    // Step().
    e.AddPhaseHook(engine::FramePhase::PreUpdate, [&e] { e.Frame(0.016); });
    EXPECT_DEATH(h.Step(), "Frame\\(\\) called from inside a frame");
}

TEST_F(AssertRecoveryTest, AReEnteredFrameIsIgnored) {
    engine::HeadlessHarness h;
    engine::Engine& e = h.GetEngine();
    const auto before = e.GetTime().FrameCount();
    e.AddPhaseHook(engine::FramePhase::PreUpdate, [&e] { e.Frame(0.016); });
    h.Step(3);
    // Each of the three steps runs the hook once, and each nested call is refused: the count rises
    // by 3, not 6, with three failures. A nested frame that did run would call the hook again,
    // without end.
    EXPECT_EQ(e.GetTime().FrameCount(), before + 3);
    EXPECT_EQ(Failures(), 3u);
}

// ---- Main thread --------------------------------------------------------------------------

TEST_F(AssertDeathTest, MainThreadCallsFromAWorker) {
    engine::HeadlessHarness h;
    engine::Operation<int> op;
    // The abort happens on the worker thread but ends the whole child process, which is what
    // EXPECT_DEATH looks for.
    EXPECT_DEATH(OnWorker([&] { op.Complete(1); }),
                 "Operation::Complete\\(\\) off the main thread");
    EXPECT_DEATH(OnWorker([&] { h.GetEngine().Frame(0.016); }), "Frame\\(\\) off the main thread");
    EXPECT_DEATH(OnWorker([] { engine::Input::InjectKeyDown(engine::KeyCode::Space); }),
                 "input injected off the main thread");
    // Both CreateObject and Destroy run on the worker here, so the pattern names neither and
    // accepts whichever check fires.
    EXPECT_DEATH(OnWorker([&] { h.GetEngine().GetScene().CreateObject("x")->Destroy(); }),
                 "off the main thread");
}

TEST_F(AssertRecoveryTest, AWorkersCallIsRefusedAndTheMainThreadCarriesOn) {
    engine::HeadlessHarness h;
    engine::Operation<int> op;
    OnWorker([&] { op.Complete(1); });
    // The refused call must leave the operation pending; otherwise the next Complete would count
    // as a second completion and be ignored.
    EXPECT_FALSE(op.IsDone());
    op.Complete(2);  // the main thread's completion is the one that counts
    EXPECT_EQ(op.Result(), 2);

    const auto before = h.GetEngine().GetTime().FrameCount();
    OnWorker([&] { h.GetEngine().Frame(0.016); });
    EXPECT_EQ(h.GetEngine().GetTime().FrameCount(), before);
    // One for the worker's Complete and one for its Frame; the main thread's Complete adds none.
    EXPECT_EQ(Failures(), 2u);
}

// ---- Product builds -----------------------------------------------------------------------

TEST_F(AssertRecoveryTest, APlaceThatFailsAgainIsLoggedOnce) {
    engine::LogCapture log;
    engine::Operation<int> op;
    op.Complete(1);
    // The operation is already complete, so all three calls fail. Each is counted, while the log
    // gets at most one line for the place.
    for (int i = 0; i < 3; ++i) op.Complete(i);
    EXPECT_EQ(Failures(), 3u);
    // Once per place and process: an earlier test may have logged this place already.
    EXPECT_LE(log.Count("ASSERT: Operation completed twice"), 1u);
}

TEST(AssertMacro, TheRecoveryMayBeAnyStatementAndATrueConditionCostsNothingElse) {
    ScopedAssertMode mode(AssertMode::LogAndRecover);
    int recovered = 0;
    for (int i = 0; i < 4; ++i) {
        // The recovery is two statements, ending in a continue for the loop around it. It runs for
        // i = 1 and i = 3, which gives the 2 checked below.
        ORVELLA_ASSERT(i % 2 == 0, "odd", ++recovered; continue);
    }
    EXPECT_EQ(recovered, 2);
    const auto before = engine::AssertFailureCount();
    // Also shows that the recovery argument may be left out.
    ORVELLA_ASSERT(true, "never");
    EXPECT_EQ(engine::AssertFailureCount(), before);
}

}  // namespace
