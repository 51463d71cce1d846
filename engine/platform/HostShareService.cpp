/*
 * Turns each share request into one static call on the host class, and the boxed answer into one
 * ShareResult. Both entry points reject an empty path or link before the bridge is touched, then
 * go through Answer, which runs the callback before it returns.
 */
#include "engine/platform/HostShareService.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

HostShareService::HostShareService(std::string hostClass, HostBridge* bridge)
    : _hostClass(std::move(hostClass)), _bridge(bridge) {}

void HostShareService::SharePicture(const std::string& path, const ShareContent& content,
                                    Done done) {
    if (path.empty()) {
        done({ShareResult::Status::Failed, "no picture"});
        return;
    }
    // All three arguments are plain strings, so swapping title and text would compile and only
    // show up on the host's side.
    Answer({_hostClass, "sharePicture", {path, content.title, content.text}}, done);
}

void HostShareService::ShareLink(const std::string& url, const std::string& thumbnailUrl,
                                 const ShareContent& content, Done done) {
    if (url.empty()) {
        done({ShareResult::Status::Failed, "no link"});
        return;
    }
    Answer({_hostClass, "shareLink", {url, thumbnailUrl, content.title, content.text}}, done);
}

void HostShareService::Answer(const HostCall& call, const Done& done) const {
    HostBridge& bridge = _bridge != nullptr ? *_bridge : HostBridge::Current();
    const HostValue answer = bridge.CallStatic(call);
    // Only a bool counts as an answer; nothing, a number or a text falls through to the warning
    // and a failure.
    if (const bool* opened = std::get_if<bool>(&answer)) {
        if (*opened) {
            done({ShareResult::Status::Shared, "share sheet", false});
        } else {
            done({ShareResult::Status::Failed, "the host could not share this"});
        }
        return;
    }
    Log::Warn("SHARE: the host gave no answer to {}", DescribeHostCall(call));
    done({ShareResult::Status::Failed, "sharing is not available on this device"});
}

}  // namespace engine
