#include "src/platform/AppChannel.h"

#include <utility>

namespace orvella {
namespace {
AppChannel::Reader& reader() {
    static AppChannel::Reader installed;
    return installed;
}
}  // namespace

void AppChannel::SetReader(Reader next) { reader() = std::move(next); }

SignalType AppChannel::Current() { return reader() ? reader()() : SignalType::tarv; }

}  // namespace orvella
