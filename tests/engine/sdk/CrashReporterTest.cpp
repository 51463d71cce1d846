/*
 * Drives the static CrashReporter against a throwaway folder and reads back the crash files it
 * leaves there. The crashes happen in the child process that EXPECT_EXIT creates, so the parent
 * survives to inspect the folder both share. Start has to succeed before EnableExceptionHandler
 * does anything, and TearDown stops the reporter because its state would otherwise carry over into
 * the next test.
 */
#include "engine/sdk/CrashReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

class CrashReporterTest : public ::testing::Test {
protected:
    void TearDown() override { CrashReporter::Stop(); }

    // Collects the text of the files named "crash-..."; a missing folder counts as no reports,
    // since directory_iterator would throw on it.
    std::vector<std::string> Reports() {
        std::vector<std::string> texts;
        if (!std::filesystem::exists(folder)) {
            return texts;
        }
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test.
            if (e.path().filename().string().rfind("crash-", 0) == 0) {
                std::ifstream in(e.path());
                std::stringstream ss;
                ss << in.rdbuf();
                texts.push_back(ss.str());
            }
        }
        return texts;
    }

    HeadlessHarness harness;
    // Must stay below harness: members initialise in declaration order and this one calls
    // harness.DataDir().
    std::filesystem::path folder = harness.DataDir() / "crashes";
};

TEST_F(CrashReporterTest, AppIdMustBeTenLowerCaseHexCharacters) {
    for (const char* bad : {"", "0123456789a", "012345678", "ABCDEF0123", "01234567zz"}) {
        EXPECT_FALSE(CrashReporter::Start(bad, folder, "2.3.1")) << bad;
    }
    EXPECT_FALSE(CrashReporter::IsStarted());
    EXPECT_FALSE(CrashReporter::EnableExceptionHandler(true)) << "not started";
    EXPECT_TRUE(CrashReporter::Start("0a1b2c3d4e", folder, "2.3.1"));
}

TEST_F(CrashReporterTest, FatalSignalWritesAReportAndStillEndsWithTheSignal) {
    ASSERT_TRUE(CrashReporter::Start("0a1b2c3d4e", folder, "2.3.1"));
    EXPECT_EXIT(
        {
            CrashReporter::EnableExceptionHandler(true);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& r = reports[0];
    EXPECT_NE(r.find("app id: 0a1b2c3d4e"), std::string::npos) << r;
    EXPECT_NE(r.find("version: 2.3.1"), std::string::npos) << r;
    EXPECT_NE(r.find("reason: signal 11 (SIGSEGV)"), std::string::npos) << r;
    // At least a few frames follow the "stack:" line.
    const auto stack = r.find("stack:\n");
    ASSERT_NE(stack, std::string::npos);
    // The newline of "stack:" itself is counted too, so 3 means at least two further lines.
    EXPECT_GE(std::count(r.begin() + static_cast<long>(stack), r.end(), '\n'), 3) << r;
}

TEST_F(CrashReporterTest, UncaughtExceptionIsReported) {
    ASSERT_TRUE(CrashReporter::Start("0a1b2c3d4e", folder, "2.3.1"));
    // The throw happens on a second thread because gtest would catch one leaving the statement
    // itself. An exception that leaves a thread's function ends in std::terminate and abort, hence
    // SIGABRT.
    EXPECT_EXIT(
        {
            CrashReporter::EnableExceptionHandler(true);
            std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("reason: uncaught exception"), std::string::npos) << reports[0];
}

TEST_F(CrashReporterTest, DisablingRestoresThePreviousHandler) {
    ASSERT_TRUE(CrashReporter::Start("0a1b2c3d4e", folder, "2.3.1"));
    // Static so that the captureless lambda, which must convert to a plain function pointer, can
    // reach it.
    static volatile sig_atomic_t seen = 0;
    struct sigaction mine {};
    mine.sa_handler = [](int) { seen = 1; };
    sigemptyset(&mine.sa_mask);
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGFPE, &mine, &old), 0);
    EXPECT_TRUE(CrashReporter::EnableExceptionHandler(true));
    EXPECT_TRUE(CrashReporter::EnableExceptionHandler(false));
    std::raise(SIGFPE);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(Reports().empty());
    // Signal handlers are process-wide, so the one found at the start is put back for later tests.
    sigaction(SIGFPE, &old, nullptr);
}

}  // namespace
}  // namespace engine
