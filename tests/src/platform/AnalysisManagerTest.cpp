/*
 * Checks where analytics events and page views end up on different channels: in the SDK's spool,
 * in a host call, or in counts the manager keeps. start() picks the channel and initialises
 * AnalysisManager; the tests then read the spool, the bridge's recorded calls or the counts. The
 * current bridge, the SDK and the end-of-app upload are global state that TearDown() resets, while
 * the channel is left as it is, so each fixture test sets its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/TestHostBridge.h"
#include "engine/sdk/Analytics.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/app/GameManager.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {
namespace {

class AnalysisManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HostBridge::SetCurrent(&bridge);
        harness.DataDir();
    }
    // The bridge is a fixture member and the upload lambdas capture test locals by reference.
    // Clearing both here keeps the harness, which is destroyed later, from reaching them through
    // the globals.
    void TearDown() override {
        engine::HostBridge::SetCurrent(nullptr);
        engine::Analytics::Get().Stop();
        AnalysisManager::SetEndOfAppUpload({});
    }
    // The channel and the key are set before InAnalysisManager() runs, so that the initialisation
    // already sees them.
    AnalysisManager& start(SignalType channel) {
        GameManager::Instance().Signal = channel;
        AnalysisManager& a = AnalysisManager::Instance();
        a.AppKey = "0123456789abcdef01234567";
        a.InAnalysisManager();
        return a;
    }
    // A missing spool reads as no records, so channels that never start the SDK need no special
    // case.
    std::vector<nlohmann::json> spooled() {
        engine::AnalyticsSpool* spool = engine::Analytics::Get().Spool();
        return spool != nullptr ? spool->ReadAll() : std::vector<nlohmann::json>{};
    }

    engine::HeadlessHarness harness;
    engine::TestHostBridge bridge;
};

TEST_F(AnalysisManagerTest, EventsGoWhereTheChannelSays) {
    struct Case {
        SignalType channel;
        const char* hostClass;  // the host class that gets the event, or nullptr
        const char* hostMethod;
        bool sdk;  // the analytics SDK records it
    };
    const Case cases[] = {
        {SignalType::tarv, nullptr, nullptr, true},
        {SignalType::zodadi, "cc.tarv.orvella.ZodaDiActivity", "recordEvent", false},
        {SignalType::viriz, "cc.tarv.orvella.VirizActivity", "sentEvent", false},
        {SignalType::duzodAudio, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SignalTypeName(c.channel)));
        // Each case gets a fresh bridge, a stopped SDK and an emptied analytics folder; otherwise
        // a record left by tarv, the first case, could pass for one made by a later channel.
        engine::TestHostBridge fresh;
        engine::HostBridge::SetCurrent(&fresh);
        engine::Analytics::Get().Stop();
        std::filesystem::remove_all(harness.DataDir() / "analytics");

        start(c.channel).RecordEvent(AnalyticsEventID::ENTER_COURSE, "恐龙");
        if (c.hostClass != nullptr) {
            const auto calls = fresh.CallsTo(c.hostClass, c.hostMethod);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(engine::HostValueText(calls[0].args[0]), "ENTER_COURSE");
            EXPECT_EQ(engine::HostValueText(calls[0].args[1]), "恐龙");
        } else {
            EXPECT_TRUE(fresh.Calls().empty());
        }
        const auto records = spooled();
        // Looks at the newest record only. The empty() test comes first because back() on an empty
        // vector is undefined.
        const bool inSdk = !records.empty() && records.back()["id"] == "ENTER_COURSE";
        EXPECT_EQ(inSdk, c.sdk);
    }
}

TEST_F(AnalysisManagerTest, PagesReachTheSdkExceptOnZodadi) {
    start(SignalType::tarv).RecordPage("CoursePanel", true);
    AnalysisManager::Instance().RecordPage("CoursePanel", false);
    auto records = spooled();
    // Exactly two: starting the manager on this channel adds no record of its own to the spool.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["page"], "CoursePanel");
    EXPECT_EQ(records[0]["phase"], "begin");
    EXPECT_EQ(records[1]["phase"], "end");
    EXPECT_EQ(records[0]["channel"], "tarv");

    // The SDK is still running from the tarv half. Stopping it means that IsStarted() below can be
    // true only if the zodadi start turned it on.
    engine::Analytics::Get().Stop();
    GameManager::Instance().Signal = SignalType::zodadi;
    AnalysisManager::Instance().InAnalysisManager();
    AnalysisManager::Instance().RecordPage("CoursePanel", true);
    EXPECT_FALSE(engine::Analytics::Get().IsStarted());  // zodadi never starts the SDK
    EXPECT_TRUE(bridge.Calls().empty());
}

TEST_F(AnalysisManagerTest, VovozazezCountsAndHandsTheCountsToTheEndOfAppUpload) {
    std::map<std::string, int> uploaded;
    AnalysisManager::SetEndOfAppUpload([&](const std::map<std::string, int>& c) { uploaded = c; });
    AnalysisManager& a = start(SignalType::vovozazez);
    a.RecordEvent(AnalyticsEventID::OPEN_COURSE_PANEL, "");
    a.RecordEvent(AnalyticsEventID::OPEN_COURSE_PANEL, "");
    a.RecordEvent(AnalyticsEventID::ENTER_COURSE, "动物");
    // The test itself records no OPEN_APP; that count of 1 comes from starting the manager. The
    // two OPEN_COURSE_PANEL events add up to 2.
    EXPECT_EQ(nlohmann::json::parse(a.RecordCountsJson()),
              (nlohmann::json{{"OPEN_APP", 1}, {"OPEN_COURSE_PANEL", 2}, {"ENTER_COURSE", 1}}));
    // The object is destroyed within this call, so the upload has run before the next line; a must
    // not be used afterwards.
    harness.GetScene().DestroyImmediate(&a.GetSceneObject());
    EXPECT_EQ(uploaded, (std::map<std::string, int>{
                            {"OPEN_APP", 1}, {"OPEN_COURSE_PANEL", 2}, {"ENTER_COURSE", 1}}));
}

TEST_F(AnalysisManagerTest, OtherChannelsUploadNothingAtTheEnd) {
    bool uploaded = false;
    AnalysisManager::SetEndOfAppUpload([&](const auto&) { uploaded = true; });
    AnalysisManager& a = start(SignalType::tarv);
    a.RecordEvent(AnalyticsEventID::OPEN_COURSE_PANEL, "");
    // The event was recorded, yet nothing is counted on this channel, which leaves nothing to hand
    // over at the end.
    EXPECT_TRUE(a.RecordCounts().empty());
    harness.GetScene().DestroyImmediate(&a.GetSceneObject());
    EXPECT_FALSE(uploaded);
}

TEST(AnalyticsEventID, NamesAreTheIdsSentAndReservedValuesHaveNone) {
    EXPECT_EQ(AnalyticsEventName(AnalyticsEventID::OPEN_APP), "OPEN_APP");
    // The name is the id that gets sent, so its spelling is part of the contract: changing it
    // would start a different event.
    EXPECT_EQ(AnalyticsEventName(AnalyticsEventID::PLAY_STROY), "PLAY_STROY");
    // Pins the numbering, so that adding or removing a value earlier in the enum cannot shift the
    // later ones unnoticed.
    EXPECT_EQ(static_cast<int>(AnalyticsEventID::SHOW_STRUCTURE), 22);
    EXPECT_EQ(AnalyticsEventName(static_cast<AnalyticsEventID>(4)), "");
    EXPECT_EQ(AnalyticsEventFromName("REC_AR_MODEL"), AnalyticsEventID::REC_AR_MODEL);
    EXPECT_FALSE(AnalyticsEventFromName("reserved").has_value());
}

}  // namespace
}  // namespace orvella
