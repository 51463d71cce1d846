/*
 * Turns boxed host values into text and numbers, formats a host call for logs, and keeps the
 * pointer to the bridge in use. Current() reads that pointer on each call and falls back to a
 * built-in desktop bridge while it is null. SetCurrent stores the pointer and nothing more, so a
 * bridge must outlive its time as the current one.
 */
#include "engine/platform/HostBridge.h"

#include <charconv>
#include <sstream>

#include "engine/platform/DesktopHostBridge.h"

namespace engine {
namespace {

// A function-local static is ready at first use, whatever the start-up order of other files.
// Returning a reference lets SetCurrent assign through it.
HostBridge*& CurrentBridge() {
    static HostBridge* current = nullptr;
    return current;
}

}  // namespace

std::string HostValueText(const HostValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            // Stream formatting keeps six significant digits and drops trailing zeros: 0.5 gives
            // "0.5", 1234567.0 gives "1.23457e+06".
            std::ostringstream out;
            out << d;
            return out.str();
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

double HostValueNumber(const HostValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const auto* s = std::get_if<std::string>(&value)) {
        double out = 0.0;
        const auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text has to be a number: "12.5" gives 12.5, while "12px" stops early and gives
        // 0.
        return ec == std::errc() && ptr == s->data() + s->size() ? out : 0.0;
    }
    return 0.0;
}

std::string DescribeHostCall(const HostCall& call) {
    std::string out = call.className + "." + call.method + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) out += ", ";
        out += HostValueText(call.args[i]);
    }
    return out + ")";
}

HostBridge& HostBridge::Current() {
    if (HostBridge* b = CurrentBridge()) {
        return *b;
    }
    static DesktopHostBridge desktop;
    return desktop;
}

void HostBridge::SetCurrent(HostBridge* bridge) { CurrentBridge() = bridge; }

}  // namespace engine
