#include "src/platform/AppChannel.h"

#include <utility>

#include "engine/core/EngineServices.h"

namespace orvella {
namespace {
// The active engine's, like the controller that installs it.
struct ChannelReader {
    AppChannel::Reader installed;
};
AppChannel::Reader& reader() { return engine::Services().Get<ChannelReader>().installed; }
}  // namespace

void AppChannel::SetReader(Reader next) { reader() = std::move(next); }

SignalType AppChannel::Current() { return reader() ? reader()() : SignalType::tarv; }

}  // namespace orvella
