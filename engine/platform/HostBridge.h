// HostBridge: what the host app around the engine offers — static methods of its named classes
// (called with boxed arguments, answering one boxed value), runtime permissions, and messages
// back to scene objects (delivered as host messages, engine/core/HostMessages.h).
//
// Backends: the desktop one (DesktopHostBridge: answers from this machine), a recording test
// double (TestHostBridge), and on Android one that calls the Java classes through JNI. Every call
// the app makes is listed with its class, method and arguments in one file of the app
// (src/platform/HostCalls.h), which is what an Android backend implements.
//
// Current() is the bridge the app uses; it is the desktop bridge unless one was set.
//
// Main thread only; backends may post host messages from other threads.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A boxed argument or result: nothing, a bool, a 64-bit integer, a double or a text.
using HostValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

struct HostCall {
    std::string className;
    std::string method;
    std::vector<HostValue> args;
};

// The text of a value ("" for nothing), for logs and backends that pass text.
std::string HostValueText(const HostValue& value);
// A value as a number (0 for nothing or a text that is not a number).
double HostValueNumber(const HostValue& value);
// "cls.method(arg, …)" for logs.
std::string DescribeHostCall(const HostCall& call);

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // Calls a static method of a host class. An unknown class or method is logged by the
    // backend and answers nothing (monostate).
    virtual HostValue CallStatic(const HostCall& call) = 0;

    virtual bool HasPermission(const std::string& permission) = 0;
    // Asks the user (or the system) for a permission; the answer shows in HasPermission.
    virtual void RequestPermission(const std::string& permission) = 0;

    // The bridge in use (not owned); the built-in desktop bridge unless set. nullptr restores
    // the desktop bridge.
    static HostBridge& Current();
    static void SetCurrent(HostBridge* bridge);
};

}  // namespace engine
