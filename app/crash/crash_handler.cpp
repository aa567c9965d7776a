#include "app/crash/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "app/crash/crash_report.h"
#include "app/crash/module_versions.h"
#include "app/crash/report_line.h"
#include "text/format.h"
#include "platform/signal_stack.h"
#include "platform/user_dirs.h"

extern char** environ;

namespace crash {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAvailable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kAvailable = false;
#else
constexpr bool kAvailable = true;
#endif
#else
constexpr bool kAvailable = true;
#endif

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMaxFrames = 128;

// Everything the handler reads, made in ordinary code before any failure.
struct HandlerState {
    char reportPath[1024] = {};
    char banner[128] = {};
    char noticeProgram[1024] = {};
    char noticeArgument[1100] = {};
    char notice[1400] = {};
    bool haveDisplay = false;
    struct sigaction previous[kSignalCount] = {};
    std::terminate_handler previousTerminate = nullptr;
    bool installed = false;
};

HandlerState g_state;
std::mutex g_installMutex;  // ordinary code only: install, options, versions
// The file-version lines; replaced whole, never freed (the handler may be reading).
std::atomic<const char*> g_versions{""};
std::atomic<int> g_reporting{0};
// The text of the exception that reached the terminate handler.
char g_exceptionText[600];
std::atomic<bool> g_haveException{false};
void* g_frames[kMaxFrames];

void Notify() {
    if (g_state.haveDisplay && g_state.noticeProgram[0]) {
        const pid_t child = ::_Fork();
        if (child == 0) {
            ::setsid();
            char* argv[] = {g_state.noticeProgram, g_state.noticeArgument, nullptr};
            ::execve(g_state.noticeProgram, argv, environ);
            // The notice program is gone: the line on stderr instead.
        } else if (child > 0) {
            return;  // the message box outlives this process; nobody waits for it
        }
        WriteAll(STDERR_FILENO, g_state.notice, TextLength(g_state.notice));
        WriteAll(STDERR_FILENO, "\n", 1);
        if (child == 0) ::_exit(127);
        return;
    }
    WriteAll(STDERR_FILENO, g_state.notice, TextLength(g_state.notice));
    WriteAll(STDERR_FILENO, "\n", 1);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    // A second thread failing meanwhile waits for the first to end the process.
    if (g_reporting.exchange(1) != 0) {
        for (;;) ::pause();
    }

    const int fd = ::open(g_state.reportPath, O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);  // a report may quote addresses with logins
        CrashFacts facts;
        facts.signal = signal;
        facts.siCode = info ? info->si_code : 0;
        facts.accessAddress = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
        facts.context = static_cast<const ucontext_t*>(context);
        facts.frames = g_frames;
        facts.frameCount = ::backtrace(g_frames, kMaxFrames);
        if (signal == SIGABRT && g_haveException.load()) facts.exceptionText = g_exceptionText;
        ReportTexts texts{g_state.banner, g_versions.load()};
        WriteReport(fd, texts, facts);
        ::close(fd);
        Notify();
    }

    // The system's own end of the process: the default action of this signal.
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // pending until this handler returns (a fault repeats anyway)
}

void OnTerminate() {
    std::string text = "unknown exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "exception of unknown type";
        }
    } else {
        text = "std::terminate called without an exception";
    }
    text = MaskUrlPasswords(text);
    CopyText(g_exceptionText, sizeof g_exceptionText, text.data(), text.size());
    g_haveException = true;
    std::abort();
}

}  // namespace

bool CrashHandlerAvailable() { return kAvailable; }

std::string CrashNoticeText(const std::string& reportPath) {
    char text[sizeof g_state.notice];
    FormatNotice(text, sizeof text, reportPath.c_str());
    return text;
}

std::string MaskUrlPasswords(std::string text) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t scheme = text.find("://", from);
        if (scheme == std::string::npos) return text;
        const std::size_t start = scheme + 3;
        std::size_t end = start;
        while (end < text.size() && !std::strchr("/?# \t\r\n\"'<>", text[end])) ++end;
        const std::size_t at = text.rfind('@', end == start ? start : end - 1);
        if (at != std::string::npos && at >= start && at < end) {
            const std::size_t colon = text.find(':', start);
            if (colon != std::string::npos && colon < at) {
                text.replace(colon + 1, at - colon - 1, "********");
                end = end - (at - colon - 1) + 8;
            }
        }
        from = end;
    }
}

void SetLibraryVersion(const std::string& name, const std::string& version) {
    std::lock_guard<std::mutex> lock(g_installMutex);
    SetExtraLibraryVersion(name, version);
    g_versions = MakeVersionLines();  // the old text stays: the handler may hold it
}

std::string CrashReportPath() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    return g_state.reportPath;
}

void InstallCrashHandler(const CrashHandlerOptions& options) {
    std::lock_guard<std::mutex> lock(g_installMutex);
    const std::string path = options.reportPath.empty() ? platform::DataDir() + "/Halvo.RPT" : options.reportPath;
    CopyText(g_state.reportPath, sizeof g_state.reportPath, path.data(), path.size());
    const std::string banner = VersionText();
    CopyText(g_state.banner, sizeof g_state.banner, banner.data(), banner.size());
    CopyText(g_state.noticeProgram, sizeof g_state.noticeProgram, options.noticeProgram.data(),
             options.noticeProgram.size());
    const std::string argument = "--crash-notice=" + path;
    CopyText(g_state.noticeArgument, sizeof g_state.noticeArgument, argument.data(), argument.size());
    FormatNotice(g_state.notice, sizeof g_state.notice, g_state.reportPath);
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    g_state.haveDisplay = (display && *display) || (wayland && *wayland);
    g_versions = MakeVersionLines();

    if (!kAvailable || g_state.installed) return;

    // The first stack walk loads the unwinder, which allocates: not in the handler.
    void* warm[2];
    ::backtrace(warm, 2);
    static platform::SignalStackScope mainStack;

    struct sigaction action{};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &g_state.previous[i]);
    g_state.previousTerminate = std::set_terminate(OnTerminate);
    g_state.installed = true;
}

void UninstallCrashHandler() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (!g_state.installed) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
    std::set_terminate(g_state.previousTerminate);
    g_state.installed = false;
}

}  // namespace crash
