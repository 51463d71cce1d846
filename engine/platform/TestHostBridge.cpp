/*
 * Answers host calls and permission requests from memory: tests program results and grants first,
 * run the code, then read back what was recorded.
 */
#include "engine/platform/TestHostBridge.h"

namespace engine {

HostValue TestHostBridge::CallStatic(const HostCall& call) {
    _calls.push_back(call);
    const auto it = _results.find(call.className + "." + call.method);
    // An unprogrammed call gets a default HostValue, yet it is already recorded above, so CallsTo
    // still finds it.
    return it != _results.end() ? it->second : HostValue{};
}

bool TestHostBridge::HasPermission(const std::string& permission) {
    return _granted.count(permission) != 0;
}

void TestHostBridge::RequestPermission(const std::string& permission) {
    // Recorded whether or not it is granted, and repeats are kept.
    _requests.push_back(permission);
    if (bGrantOnRequest) {
        _granted.insert(permission);
    }
}

void TestHostBridge::SetResult(const std::string& className, const std::string& method,
                               HostValue value) {
    _results[className + "." + method] = std::move(value);
}

std::vector<HostCall> TestHostBridge::CallsTo(const std::string& className,
                                              const std::string& method) const {
    std::vector<HostCall> out;
    for (const HostCall& c : _calls) {
        if (c.className == className && c.method == method) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace engine
