/*
 * Checks which log levels reach a sink and that switched-off debug lines cost no formatting. The
 * fixture adds a stream sink to the shared static log before each test and undoes its changes
 * afterwards. Each line goes through the sink's pattern into a string that the tests compare
 * whole.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

namespace {

// Counts how often it is formatted, to show that a silent debug line costs no formatting.
struct Counted {
    int* formats;
};

}  // namespace

template <>
struct fmt::formatter<Counted> : fmt::formatter<int> {
    // The count is raised through the pointer, since the argument itself is const. The new count
    // is also the printed text, so a first formatting gives "value 1".
    auto format(const Counted& c, format_context& ctx) const {
        ++*c.formats;
        return fmt::formatter<int>::format(*c.formats, ctx);
    }
};

namespace engine {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        _sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(_out);
        _sink->set_pattern("%l|%v");
        Log::AddSink(_sink);
        _debugWas = Log::IsDebugEnabled();
    }
    void TearDown() override {
        // The sink writes to _out by reference, so it must leave the log before the fixture's
        // stream is destroyed.
        Log::RemoveSink(_sink);
        Log::SetDebugEnabled(_debugWas);
    }

    std::ostringstream _out;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> _sink;
    bool _debugWas = false;
};

TEST_F(LogTest, LevelsReachAddedSinks) {
    Log::Info("CORE: {} objects", 3);
    Log::Warn("IMAGE: could not decode {}", "a.png");
    Log::Error("NET: failed");
    EXPECT_EQ(_out.str(),
              "info|CORE: 3 objects\nwarning|IMAGE: could not decode a.png\n"
              "error|NET: failed\n");

    // TearDown removes this sink a second time, so removal has to accept a sink that is already
    // gone.
    Log::RemoveSink(_sink);
    Log::Info("CORE: after removal");
    EXPECT_EQ(_out.str().find("after removal"), std::string::npos);
}

TEST_F(LogTest, DebugLogIsSilentWhenSwitchedOffAndDoesNotFormat) {
    int formats = 0;
    Log::SetDebugEnabled(false);
    Log::Debug("CORE: value {}", Counted{&formats});
    EXPECT_EQ(formats, 0);
    EXPECT_EQ(_out.str(), "");

    Log::SetDebugEnabled(true);
    Log::Debug("CORE: value {}", Counted{&formats});
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(_out.str(), "debug|CORE: value 1\n");
}

}  // namespace
}  // namespace engine
