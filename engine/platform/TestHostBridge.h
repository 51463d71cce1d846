// TestHostBridge: a HostBridge for tests. It records every call, answers from a table of
// programmed results per "class.method" (nothing when unprogrammed), and grants permissions as
// told.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/HostBridge.h"

namespace engine {

class TestHostBridge final : public HostBridge {
public:
    HostValue CallStatic(const HostCall& call) override;
    bool HasPermission(const std::string& permission) override;
    void RequestPermission(const std::string& permission) override;

    void SetResult(const std::string& className, const std::string& method, HostValue value);
    // Permissions requested are granted when this is true (the default).
    bool bGrantOnRequest = true;
    void Grant(const std::string& permission) { _granted.insert(permission); }

    const std::vector<HostCall>& Calls() const { return _calls; }
    // Calls of one class and method, in order.
    std::vector<HostCall> CallsTo(const std::string& className, const std::string& method) const;
    const std::vector<std::string>& Requests() const { return _requests; }

private:
    std::vector<HostCall> _calls;
    std::map<std::string, HostValue> _results;
    std::set<std::string> _granted;
    std::vector<std::string> _requests;
};

}  // namespace engine
