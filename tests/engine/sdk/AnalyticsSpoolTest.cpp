/*
 * Checks the spool, which keeps analytics records as JSON lines in a file of bounded size, and the
 * Analytics singleton that writes to it. The spool tests append records, damage the file by hand
 * and read it back. The last test starts the singleton, sends events and inspects the spool they
 * end up in.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/sdk/Analytics.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

TEST(AnalyticsSpool, StaysWithinItsBoundAndKeepsTheNewestRecords) {
    HeadlessHarness harness;
    AnalyticsSpool spool(harness.DataDir() / "a" / "records.jsonl", 4096);
    // At about 25 bytes a line, 500 records come to some 12 KB, three times the bound, so old ones
    // have to go. The size is checked after every append, as the bound must hold at all times.
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(spool.Append({{"n", i}, {"label", "恐龙"}}));
        ASSERT_LE(spool.SizeBytes(), spool.MaxBytes());
    }
    const auto records = spool.ReadAll();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["n"], 499);
    // Consecutive newest records, oldest dropped.
    const int first = records.front()["n"].get<int>();
    EXPECT_GT(first, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]["n"], first + static_cast<int>(i));
    }
}

TEST(AnalyticsSpool, OneLinePerRecordAndTornLinesAreSkipped) {
    HeadlessHarness harness;
    const auto file = harness.DataDir() / "records.jsonl";
    AnalyticsSpool spool(file, 4096);
    spool.Append({{"label", "第一行\n第二行"}});  // a newline inside a label stays one record
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next write. This piece has no newline; the next write ends the line and adds "[1]",
    // which is valid JSON but no record.
    std::ofstream(file, std::ios::app) << "{\"torn\":";
    std::ofstream(file, std::ios::app) << "\n[1]\n";
    spool.Append({{"n", 2}});
    const auto records = spool.ReadAll();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["label"], "第一行\n第二行");
    EXPECT_EQ(records[1]["n"], 2);
    // The text alone fills the 4096 bytes, so with its key the record can never fit and Append
    // refuses it.
    EXPECT_FALSE(spool.Append({{"big", std::string(4096, 'x')}}));
}

TEST(Analytics, RecordsOnlyWhileStartedAndNothingPersonal) {
    HeadlessHarness harness;
    harness.DataDir();  // the spool goes into the test's own data folder
    Analytics& analytics = Analytics::Get();
    analytics.Event("OPEN_APP", "");  // not started: dropped
    // An empty key is refused, and Start reports it by returning false.
    EXPECT_FALSE(analytics.Start("", "tarv"));
    ASSERT_TRUE(analytics.Start("0123456789abcdef01234567", "tarv"));
    analytics.Event("ENTER_COURSE", "恐龙");
    analytics.PageBegin("CoursePanel");
    const auto records = analytics.Spool()->ReadAll();
    // Only the event and the page after the successful Start are there; OPEN_APP came too early
    // and is not caught up later.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["id"], "ENTER_COURSE");
    EXPECT_EQ(records[0]["label"], "恐龙");
    EXPECT_EQ(records[0]["channel"], "tarv");
    // A closed list of allowed keys: any new field in a record fails here until it is added on
    // purpose.
    for (const auto& r : records) {
        for (const auto& [key, value] : r.items()) {
            EXPECT_TRUE(key == "kind" || key == "id" || key == "label" || key == "page" ||
                        key == "phase" || key == "channel" || key == "time")
                << key;
        }
    }
    EXPECT_EQ(analytics.Spool()->File(),
              std::filesystem::path(Application::PersistentDataPath()) / Analytics::DEFAULT_SPOOL);
    // The singleton outlives the test, so it has to be stopped or it would stay started for later
    // tests in the same process.
    analytics.Stop();
}

}  // namespace
}  // namespace engine
