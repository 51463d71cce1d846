// CrashReporter: the crash-reporting SDK layer. Once started with the app's crash-reporter id
// and its exception handler enabled, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// or an uncaught C++ exception writes one report into the report folder before the process
// ends with the signal's default action, so the system still sees the crash:
//
//   <folder>/crash-<unix seconds>-<pid>.txt
//     Orvella crash report
//     app id: 0123456789
//     version: 2.3.1
//     reason: signal 11 (SIGSEGV)
//     stack:
//     <one frame per line, from backtrace_symbols_fd>
//
// The handler runs on its own stack (a stack overflow still reports) and uses only
// async-signal-safe calls: everything it writes apart from the reason and the stack is formatted
// at Start(). Nothing personal goes into a report: no device id, user, token or settings.
//
// Start/Stop on the main thread; the handler runs on whichever thread crashed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class CrashReporter {
public:
    static constexpr std::string_view REPORT_PREFIX = "crash-";

    // An app id is 10 lower-case hexadecimal characters.
    static bool IsValidAppId(std::string_view appId);

    // Starts the reporter; false (logged) for an invalid app id or a folder that cannot be
    // made. `version` goes into every report.
    static bool Start(std::string_view appId, const std::filesystem::path& reportFolder,
                      std::string_view version);
    // Installs (true) or removes (false) the signal and terminate handlers; only after Start.
    static bool EnableExceptionHandler(bool enable);
    // Removes the handlers and forgets the settings (tests, shut-down).
    static void Stop();

    static bool IsStarted();
    static bool IsHandlerEnabled();
    static const std::filesystem::path& ReportFolder();

    // Writes a report now with `reason` (the handlers' path, for a non-fatal use and tests);
    // answers the file written, empty when it could not be.
    static std::string WriteReport(std::string_view reason);
};

}  // namespace engine
