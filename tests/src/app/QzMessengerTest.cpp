/*
 * Checks a process-wide messenger that keeps typed handlers under event names. Tests register
 * QzHandler objects under string or enum names, broadcast to those names, and compare the strings
 * that the handlers append to _calls, so an expected vector pins both which handlers ran and in
 * what order. What a broadcast can't show, such as whether a name still exists, is read through
 * QzMessengerInternal.
 */
#include "src/app/QzMessenger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvella {

enum class TestEvent { Opened, Closed };
// Gives the messenger the text for an enum name, so TestEvent::Opened and the string "Opened" lead
// to the same entry. It is declared after the messenger's header, so templates there reach it by
// argument-dependent lookup: keep it in the namespace of TestEvent.
constexpr std::string_view QzEventName(TestEvent e) {
    return e == TestEvent::Opened ? "Opened" : "Closed";
}

namespace {

class QzMessengerTest : public ::testing::Test {
protected:
    // The registry is static and the handlers capture the fixture, so an entry left behind would
    // later call into a destroyed object.
    void SetUp() override { QzMessengerInternal::Reset(); }
    void TearDown() override { QzMessengerInternal::Reset(); }
    std::vector<std::string> _calls;
};

TEST_F(QzMessengerTest, EveryArityReachesItsHandlersInOrder) {
    QzHandler<> zero([&] { _calls.push_back("0"); });
    QzHandler<int> one([&](int a) { _calls.push_back("1:" + std::to_string(a)); });
    QzHandler<int, std::string> two(
        [&](int a, std::string b) { _calls.push_back("2:" + std::to_string(a) + b); });
    // The float is cast to int before printing: 1, 2.0f and "y" give "3:12y", where std::to_string
    // on the float would add decimals.
    QzHandler<int, float, std::string> three([&](int a, float b, std::string c) {
        _calls.push_back("3:" + std::to_string(a) + std::to_string(static_cast<int>(b)) + c);
    });
    // Shares the name "o" with one, so a broadcast of 7 must give "1:7" and then "1b:7", the order
    // of registration.
    QzHandler<int> oneAgain([&](int a) { _calls.push_back("1b:" + std::to_string(a)); });

    QzMessenger::AddListener(zero, "z");
    QzMessenger::AddListener(one, "o");
    QzMessenger::AddListener(oneAgain, "o");
    QzMessenger::AddListener(two, "t");
    QzMessenger::AddListener(three, "th");

    QzMessenger::Broadcast("z");
    QzMessenger::Broadcast<int>("o", 7);
    // The types are spelled out because deduction would turn "x" into const char*, which is not
    // the std::string the handler was declared with.
    QzMessenger::Broadcast<int, std::string>("t", 1, "x");
    QzMessenger::Broadcast<int, float, std::string>("th", 1, 2.0f, "y",
                                                    QzMessengerMode::DONT_REQUIRE_LISTENER);
    EXPECT_EQ(_calls, (std::vector<std::string>{"0", "1:7", "1b:7", "2:1x", "3:12y"}));
}

// The first handler under a name fixes its argument types. Adding, removing or broadcasting with
// other types must leave that list as it was.
TEST_F(QzMessengerTest, TypeMismatchIsIgnoredBothWays) {
    QzHandler<> zero([&] { _calls.push_back("zero"); });
    QzHandler<int> one([&](int) { _calls.push_back("one"); });
    QzHandler<long> other([&](long) { _calls.push_back("long"); });

    QzMessenger::AddListener(zero, "e");
    QzMessenger::AddListener(one, "e");  // ignored: "e" holds no-argument handlers
    EXPECT_EQ(QzMessengerInternal::HandlerCount("e"), 1u);

    QzMessenger::Broadcast<int>("e", 1);  // invokes nothing
    EXPECT_TRUE(_calls.empty());

    QzMessenger::RemoveListener(one, "e");  // wrong type: ignored
    EXPECT_EQ(QzMessengerInternal::HandlerCount("e"), 1u);

    QzMessenger::AddListener(one, "n");
    QzMessenger::Broadcast<long>("n", 1L);  // int and long are different handler types
    EXPECT_TRUE(_calls.empty());

    QzMessenger::Broadcast("e");
    EXPECT_EQ(_calls, (std::vector<std::string>{"zero"}));
}

TEST_F(QzMessengerTest, RemovingTheLastHandlerRemovesTheName) {
    QzHandler<int> one([&](int) { _calls.push_back("one"); });
    // A copy keeps the identity of its source, so removing copy below takes out one. The handler
    // built in the RemoveListener call has the same type but its own identity, so the count stays
    // 1.
    QzHandler<int> copy = one;  // the same handler
    QzMessenger::AddListener(one, "n");
    ASSERT_TRUE(QzMessengerInternal::Contains("n"));

    QzMessenger::RemoveListener(QzHandler<int>([](int) {}), "n");  // another handler
    EXPECT_EQ(QzMessengerInternal::HandlerCount("n"), 1u);

    QzMessenger::RemoveListener(copy, "n");
    EXPECT_FALSE(QzMessengerInternal::Contains("n"));
    // With the name gone, even REQUIRE_LISTENER has to return quietly; an exception would fail the
    // test.
    QzMessenger::Broadcast<int>("n", 1, QzMessengerMode::REQUIRE_LISTENER);
    QzMessenger::Broadcast<int>("n", 1, QzMessengerMode::DONT_REQUIRE_LISTENER);
    EXPECT_TRUE(_calls.empty());

    // Once empty, the name accepts a handler of any type.
    QzHandler<> zero([&] { _calls.push_back("zero"); });
    QzMessenger::AddListener(zero, "n");
    QzMessenger::Broadcast("n");
    EXPECT_EQ(_calls, (std::vector<std::string>{"zero"}));
}

TEST_F(QzMessengerTest, ManyNamesEnumNamesAndRemoveAll) {
    QzHandler<std::string> h([&](std::string s) { _calls.push_back(s); });
    QzMessenger::AddListener(h, {"a", "b"});
    QzMessenger::AddListener(h, std::vector<std::string>{"c"});
    QzMessenger::AddListener(h, {TestEvent::Opened, TestEvent::Closed});

    QzMessenger::Broadcast<std::string>("a", "A");
    QzMessenger::Broadcast<std::string>("c", "C");
    QzMessenger::Broadcast<std::string>(TestEvent::Closed, "closed");
    // Reaches the handler registered with TestEvent::Opened, since enum names are stored as text.
    QzMessenger::Broadcast<std::string>("Opened", "opened by name");
    EXPECT_EQ(_calls, (std::vector<std::string>{"A", "C", "closed", "opened by name"}));

    QzMessenger::RemoveListener(h, {TestEvent::Opened});
    EXPECT_FALSE(QzMessengerInternal::Contains("Opened"));
    QzMessenger::RemoveListener(h, {"a", "b"});
    EXPECT_FALSE(QzMessengerInternal::Contains("a"));

    // "c" already holds h from the vector call above; RemoveAllByType drops the name however many
    // entries this makes.
    QzMessenger::AddListener(h, "c");
    QzMessenger::RemoveAllByType("c");
    EXPECT_FALSE(QzMessengerInternal::Contains("c"));
    QzMessenger::RemoveAllByType("never-there");  // no effect, no error
}

TEST_F(QzMessengerTest, DestoryKeepsOnlyPermanentNames) {
    QzHandler<> h([&] { _calls.push_back("kept"); });
    QzMessenger::AddListener(h, "keep");
    QzMessenger::AddListener(h, "drop");
    QzMessengerInternal::MarkAsPermanent("keep");
    // Marking a name twice must have no further effect.
    QzMessengerInternal::MarkAsPermanent("keep");

    QzMessenger::Destory();
    EXPECT_FALSE(QzMessengerInternal::Contains("drop"));
    QzMessenger::Broadcast("drop");
    QzMessenger::Broadcast("keep");
    EXPECT_EQ(_calls, (std::vector<std::string>{"kept"}));
}

TEST_F(QzMessengerTest, HandlersMayChangeTheRegistryWhileABroadcastRuns) {
    QzHandler<> second([&] { _calls.push_back("second"); });
    QzHandler<> late([&] { _calls.push_back("late"); });
    QzHandler<> first;
    // Assigned after its declaration because the lambda captures first by reference and has to
    // remove that very handler.
    first = QzHandler<>([&] {
        _calls.push_back("first");
        // The list changes from first, second to second, late while the broadcast is still
        // running, so late must wait for the next broadcast.
        QzMessenger::RemoveListener(first, "e");
        QzMessenger::AddListener(late, "e");
    });
    QzMessenger::AddListener(first, "e");
    QzMessenger::AddListener(second, "e");

    QzMessenger::Broadcast("e");  // runs the handlers registered when it started
    EXPECT_EQ(_calls, (std::vector<std::string>{"first", "second"}));
    _calls.clear();
    QzMessenger::Broadcast("e");
    EXPECT_EQ(_calls, (std::vector<std::string>{"second", "late"}));
}

}  // namespace
}  // namespace orvella
