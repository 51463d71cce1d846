/*
 * Writes a small text report when the process dies of a fatal signal or an uncaught exception, or
 * when a caller asks for one. Start checks its input and formats the fixed text into one shared
 * State; EnableExceptionHandler then points five signals and std::terminate at the two handlers
 * and keeps what was installed before. Both handlers and WriteReport end in WriteReportFile, which
 * joins the prepared text with a reason and a backtrace. Start has to succeed first, since
 * enabling and writing are refused without it.
 */
#include "engine/sdk/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::array<int, 5> FATAL_SIGNALS = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Deeper stacks are cut to the innermost 64 frames, so the array in WriteReportFile has a fixed
// size on the handler's stack.
constexpr int MAX_FRAMES = 64;

struct State {
    bool started = false;
    bool handlerEnabled = false;
    std::filesystem::path folder;
    // Prepared at Start so that the handler only copies bytes.
    std::string folderText;  // ends with '/'
    std::string header;      // the lines before "reason:"
    // Slot i holds the old action of FATAL_SIGNALS[i]; the enable and disable loops both rely on
    // that pairing.
    std::array<struct sigaction, FATAL_SIGNALS.size()> previous{};
    std::terminate_handler previousTerminate = nullptr;
    // The kernel holds a pointer into this memory while the handler is enabled, so it must not be
    // resized or freed in that time.
    std::vector<char> altStack;
    stack_t previousAltStack{};
};

// EnableExceptionHandler passes through here before it installs anything, so the static is already
// built when a handler asks for it.
State& S() {
    static State state;
    return state;
}

// Set while a report is written, so that a crash inside the handler does not recurse.
volatile sig_atomic_t g_bReporting = 0;

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// Async-signal-safe helpers: fixed buffers, no allocation.
struct Buffer {
    char data[512];
    std::size_t size = 0;
    void Add(const char* text, std::size_t n) {
        // One byte stays reserved for the terminator: at most 511 characters fit and the rest is
        // dropped without notice.
        for (std::size_t i = 0; i < n && size + 1 < sizeof(data); ++i) {
            data[size++] = text[i];
        }
        data[size] = '\0';
    }
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void AddNumber(long long value) {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic gives the right magnitude even for the smallest long
        // long, where -value would overflow.
        unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
        // Digits come out lowest first and are added in reverse: 305 is stored as '5', '0', '3'
        // and written "305". The do loop lets 0 produce one digit.
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 22);
        if (negative) {
            digits[n++] = '-';
        }
        while (n > 0) {
            Add(&digits[--n], 1);
        }
    }
};

// write() may take only part of the data, so the loop goes on from where it stopped. An error ends
// it early and leaves a shorter report.
void WriteAll(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) {
            return;
        }
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Writes the report file; answers its path in `path` (async-signal-safe).
bool WriteReportFile(const char* reason, Buffer& path) {
    State& s = S();
    // For folder "/data/r/", time 1700000000 and pid 42 the path becomes
    // "/data/r/crash-1700000000-42.txt".
    path.size = 0;
    path.Add(s.folderText.c_str(), s.folderText.size());
    path.Add(CrashReporter::REPORT_PREFIX.data(), CrashReporter::REPORT_PREFIX.size());
    path.AddNumber(static_cast<long long>(::time(nullptr)));
    path.Add("-");
    path.AddNumber(static_cast<long long>(::getpid()));
    path.Add(".txt");
    // O_APPEND without O_TRUNC: two reports by one process within the same second share a name,
    // and the second follows the first in the file.
    const int fd = ::open(path.data, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    WriteAll(fd, s.header.data(), s.header.size());
    // The literal lengths are counted by hand, 8 bytes here and 8 for the stack heading; change
    // the number along with the text.
    WriteAll(fd, "reason: ", 8);
    WriteAll(fd, reason, std::strlen(reason));
    WriteAll(fd, "\nstack:\n", 8);
    void* frames[MAX_FRAMES];
    // The first frames are the reporter's own; the place of the crash comes after them.
    const int count = ::backtrace(frames, MAX_FRAMES);
    ::backtrace_symbols_fd(frames, count, fd);
    WriteAll(fd, "\n", 1);
    ::close(fd);
    // True means that the file was opened; the writes themselves are not checked.
    return true;
}

void OnFatalSignal(int sig, siginfo_t*, void*) {
    // The flag is never reset, so a second fatal signal skips the report and goes straight to the
    // default action.
    if (g_bReporting == 0) {
        g_bReporting = 1;
        Buffer reason;
        reason.Add("signal ");
        reason.AddNumber(sig);
        reason.Add(" (");
        reason.Add(SignalName(sig));
        reason.Add(")");
        Buffer path;
        WriteReportFile(reason.data, path);
    }
    // The default action ends the process with this signal, so the system sees the crash.
    struct sigaction dfl {};
    // The signal is blocked while its handler runs, so the raise below stays pending and ends the
    // process once this function returns.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void OnTerminate() {
    if (g_bReporting == 0) {
        g_bReporting = 1;
        Buffer path;
        WriteReportFile("uncaught exception (std::terminate)", path);
    }
    // abort() raises SIGABRT, whose handler now only passes it on.
    std::abort();
}

}  // namespace

bool CrashReporter::IsValidAppId(std::string_view appId) {
    if (appId.size() != 10) {
        return false;
    }
    for (char c : appId) {
        // The cast matters because isdigit is undefined for negative char values. "0123abcdef"
        // passes, "0123ABCDEF" does not.
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) {
            return false;
        }
    }
    return true;
}

bool CrashReporter::Start(std::string_view appId, const std::filesystem::path& reportFolder,
                          std::string_view version) {
    if (!IsValidAppId(appId)) {
        Log::Error("CRASH: app id must be 10 lower-case hexadecimal characters; reporter off");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(reportFolder, ec);
    // create_directories reports no error for a folder that already exists, and the second test
    // makes sure that the path really is a folder.
    if (ec || !std::filesystem::is_directory(reportFolder)) {
        Log::Error("CRASH: cannot make the report folder {}: {}", reportFolder.string(),
                   ec.message());
        return false;
    }
    // State is touched only after the checks have passed, so a failed Start leaves earlier
    // settings as they were.
    State& s = S();
    s.folder = reportFolder;
    s.folderText = reportFolder.string();
    // The handler joins folder and file name as plain bytes, so "/tmp/r" has to become "/tmp/r/"
    // here.
    if (s.folderText.empty() || s.folderText.back() != '/') {
        s.folderText.push_back('/');
    }
    s.header = "Orvella crash report\napp id: " + std::string(appId) +
               "\nversion: " + std::string(version) + "\n";
    // The first backtrace() may load the unwinder; do it here rather than in a crash.
    void* frames[2];
    (void)::backtrace(frames, 2);
    s.started = true;
    Log::Info("CRASH: reporter started, reports go to {}", s.folderText);
    return true;
}

bool CrashReporter::EnableExceptionHandler(bool enable) {
    State& s = S();
    if (!s.started) {
        return false;
    }
    // Enabling twice must do nothing: a second pass would save our own handlers as the previous
    // ones, and disabling could then no longer restore the real ones.
    if (enable == s.handlerEnabled) {
        return true;
    }
    if (enable) {
        // sigaltstack acts on the calling thread only, so enable and disable belong on the same
        // thread.
        s.altStack.assign(64 * 1024, 0);
        stack_t ss{};
        ss.ss_sp = s.altStack.data();
        ss.ss_size = s.altStack.size();
        ::sigaltstack(&ss, &s.previousAltStack);
        struct sigaction sa {};
        sa.sa_sigaction = &OnFatalSignal;
        // SA_ONSTACK is what moves the handler to the alternate stack; SA_SIGINFO selects the
        // three-argument form.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i) {
            ::sigaction(FATAL_SIGNALS[i], &sa, &s.previous[i]);
        }
        s.previousTerminate = std::set_terminate(&OnTerminate);
    } else {
        // The old actions go back first and the buffer is cleared last, so our handler is no
        // longer installed when its stack goes away.
        for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i) {
            ::sigaction(FATAL_SIGNALS[i], &s.previous[i], nullptr);
        }
        std::set_terminate(s.previousTerminate);
        ::sigaltstack(&s.previousAltStack, nullptr);
        s.altStack.clear();
    }
    s.handlerEnabled = enable;
    return true;
}

void CrashReporter::Stop() {
    // This must come before `started` is cleared, because EnableExceptionHandler refuses to act on
    // a stopped reporter.
    EnableExceptionHandler(false);
    State& s = S();
    s.started = false;
    s.folder.clear();
    s.folderText.clear();
    s.header.clear();
}

bool CrashReporter::IsStarted() { return S().started; }
bool CrashReporter::IsHandlerEnabled() { return S().handlerEnabled; }
const std::filesystem::path& CrashReporter::ReportFolder() { return S().folder; }

// Leaves g_bReporting alone, so it can be called repeatedly and a later crash still gets its
// report.
std::string CrashReporter::WriteReport(std::string_view reason) {
    if (!S().started) {
        return {};
    }
    Buffer path;
    // A string_view need not end in a NUL, which WriteReportFile needs for strlen.
    const std::string text(reason);
    return WriteReportFile(text.c_str(), path) ? std::string(path.data) : std::string();
}

}  // namespace engine
