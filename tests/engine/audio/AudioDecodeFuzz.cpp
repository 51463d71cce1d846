// Sound files come from downloaded bundles: any bytes must decode or be refused, never crash,
// and one file gives at most one log line (a damaged bundle must not flood the log). The lines
// are counted, not shown: a million inputs would be a million lines on the console.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>

#include <spdlog/sinks/base_sink.h>

#include "engine/audio/AudioDecoding.h"
#include "engine/core/Log.h"

namespace {

class CountingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::atomic<int> lines{0};

protected:
    void sink_it_(const spdlog::details::log_msg&) override { ++lines; }
    void flush_() override {}
};

CountingSink& Lines() {
    static const std::shared_ptr<CountingSink> sink = [] {
        engine::Log::SetConsoleEnabled(false);
        auto counting = std::make_shared<CountingSink>();
        engine::Log::AddSink(counting);
        return counting;
    }();
    return *sink;
}

// Runs one decoder and stops the run when it wrote more than one line.
template <typename Decode>
void AtMostOneLine(Decode decode) {
    CountingSink& sink = Lines();
    sink.lines = 0;
    decode();
    if (sink.lines > 1) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    AtMostOneLine([&] { engine::DecodeWav(bytes, "fuzz"); });
    AtMostOneLine([&] { engine::DecodeOgg(bytes, "fuzz"); });
    return 0;
}
